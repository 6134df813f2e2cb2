// The widgets of a table column kept only for the rows in view.
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTableWidget>
#include <QtTest>

#include "widgets/CViewRowWidgets.h"

class TestViewRowWidgets : public QObject
{
    Q_OBJECT

    // 1,000 rows 25 px high in a 300 px table; column 1's widget is a button named after its row's
    // text in column 0.
    struct Setup
    {
        QTableWidget table;
        CViewRowWidgets *cells;
        int made = 0;
        Setup()
        {
            table.setColumnCount(2);
            table.verticalHeader()->setDefaultSectionSize(25);
            table.verticalHeader()->setMinimumSectionSize(25);
            table.setRowCount(1000);
            for (int r = 0; r < table.rowCount(); ++r)
                table.setItem(r, 0, new QTableWidgetItem(QStringLiteral("%1").arg(r, 4, 10, QLatin1Char('0'))));
            // A row without its text yet gets no widget.
            cells = new CViewRowWidgets(&table, 1, [this](int row) -> QWidget * {
                const QTableWidgetItem *item = table.item(row, 0);
                made += item ? 1 : 0;
                return item ? new QPushButton(item->text()) : nullptr;
            });
            table.resize(400, 300);
            table.show();
        }
        int InView() const { return table.viewport()->height() / 25 + 2; }
        int Widgets() const { return table.viewport()->findChildren<QPushButton *>().size(); }
        QString TextAt(int row) const
        {
            auto *button = qobject_cast<QPushButton *>(table.cellWidget(row, 1));
            return button ? button->text() : QString();
        }
        // Every row in view has its own row's widget.
        bool RowsInViewMatch() const
        {
            const int first = table.rowAt(0), last = table.rowAt(table.viewport()->height() - 1);
            for (int row = first; row <= last; ++row)
                if (TextAt(row) != table.item(row, 0)->text())
                    return false;
            return first >= 0;
        }
    };

private slots:
    void keyboardScrollMakesAndDrops()
    {
        Setup s;
        QVERIFY(QTest::qWaitForWindowActive(&s.table));
        QVERIFY(s.RowsInViewMatch());
        QTRY_VERIFY(s.Widgets() <= s.InView());
        s.table.setCurrentCell(0, 0);
        s.table.setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(s.TextAt(999), QStringLiteral("0999"));
        QVERIFY(!s.table.cellWidget(0, 1));
        QVERIFY(s.RowsInViewMatch());
        QTRY_VERIFY(s.Widgets() <= s.InView());
        QCOMPARE(s.cells->rowOf(s.table.cellWidget(999, 1)), 999);
        QCOMPARE(s.cells->rowOf(&s.table), -1);
        // Only what came into view was made.
        QVERIFY2(s.made <= 4 * s.InView(), qPrintable(QString::number(s.made)));
    }

    void scrollBarAndResize()
    {
        Setup s;
        QVERIFY(QTest::qWaitForWindowExposed(&s.table));
        s.table.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QVERIFY(s.RowsInViewMatch());
        s.table.resize(400, 600);
        QTRY_VERIFY(s.RowsInViewMatch());
        QVERIFY(s.table.rowAt(s.table.viewport()->height() - 1) > 20);
    }

    // Sorting moves the widgets with their rows; the rows that come into view get their own.
    void sortAndRemoveKeepRowsTheirOwn()
    {
        Setup s;
        QVERIFY(QTest::qWaitForWindowExposed(&s.table));
        s.table.sortItems(0, Qt::DescendingOrder);
        QCOMPARE(s.table.item(0, 0)->text(), QStringLiteral("0999"));
        QVERIFY(s.RowsInViewMatch());
        s.table.removeRow(0);
        QVERIFY(s.RowsInViewMatch());
        s.table.insertRow(0);
        QVERIFY(!s.table.cellWidget(0, 1));
        s.table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("new")));
        QVERIFY(s.cells->ensure(0));
        QVERIFY(s.RowsInViewMatch());
        QVERIFY(!s.cells->ensure(900));
        QTRY_VERIFY(s.Widgets() <= s.InView());
    }

    // Given a way to reuse them, the widgets in view are shown again for the rows in view after a
    // model reset, each showing its new row, rather than made anew; those no row takes go.
    void resetReusesTheWidgetsInView()
    {
        const auto texts = [](const char *prefix, int count) {
            QStringList out;
            for (int row = 0; row < count; ++row)
                out << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(row, 4, 10, QLatin1Char('0'));
            return out;
        };
        QStringListModel model(texts("a", 1000));
        QTableView table;
        table.setModel(&model);
        table.verticalHeader()->setDefaultSectionSize(25);
        table.verticalHeader()->setMinimumSectionSize(25);
        int made = 0, reused = 0;
        auto *cells = new CViewRowWidgets(
            &table, 0,
            [&](int row) -> QWidget * {
                ++made;
                return new QPushButton(model.index(row).data().toString());
            },
            [&](QWidget *widget, int row) {
                ++reused;
                static_cast<QPushButton *>(widget)->setText(model.index(row).data().toString());
                return true;
            });
        table.resize(400, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const auto shown = [&table] {
            QStringList out;
            const int last = table.rowAt(table.viewport()->height() - 1);
            for (int row = table.rowAt(0); row <= (last < 0 ? table.model()->rowCount() - 1 : last); ++row) {
                auto *button = qobject_cast<QPushButton *>(table.indexWidget(table.model()->index(row, 0)));
                out << (button && button->isVisible() ? button->text() : QString());
            }
            return out;
        };
        const QStringList before = shown();
        QVERIFY(before.size() > 5);
        QCOMPARE(before, texts("a", before.size()));
        QList<QPointer<QWidget>> widgets;
        for (int row = 0; row < before.size(); ++row)
            widgets << table.indexWidget(model.index(row));
        const int madeBefore = made;

        model.setStringList(texts("b", 2000));
        QCOMPARE(shown(), texts("b", before.size()));
        QCOMPARE(made, madeBefore);
        QCOMPARE(reused, before.size());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget> &widget : widgets)
            QVERIFY(widget);
        QCOMPARE(cells->rowOf(table.indexWidget(model.index(3))), 3);
        QCOMPARE(table.viewport()->findChildren<QPushButton *>().size(), before.size());

        // Fewer rows than widgets: the rows left show theirs, the others go.
        model.setStringList(texts("c", 2));
        QCOMPARE(shown(), texts("c", 2));
        QTRY_COMPARE(table.viewport()->findChildren<QPushButton *>().size(), 2);
    }

    // The widget holding the focus is kept while it is scrolled away, so the keyboard stays on it.
    void focusedWidgetStays()
    {
        Setup s;
        QVERIFY(QTest::qWaitForWindowActive(&s.table));
        QWidget *first = s.table.cellWidget(0, 1);
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), first);
        s.table.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QVERIFY(s.table.cellWidget(999, 1));
        QCOMPARE(s.table.cellWidget(0, 1), first);
        QCOMPARE(QApplication::focusWidget(), first);
    }
};

QTEST_MAIN(TestViewRowWidgets)
#include "TestViewRowWidgets.moc"

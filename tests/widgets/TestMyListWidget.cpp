// The check-box list: one box per text, the ticked rows' texts written into the combo box as
// "A,B," and their values read back.
#include <QtTest>

#include "widgets/MyListWidget.h"

#include <QCheckBox>
#include <QComboBox>

namespace {
// Boxes set in order: (row, Qt::CheckState value).
using Steps = QList<QPair<int, int>>;

// qobject_cast yields null when the row's widget is not a check box.
QCheckBox *Box(MyListWidget &list, int row)
{
    return qobject_cast<QCheckBox *>(list.itemWidget(list.item(row)));
}
} // namespace

// Each test builds a list bound to its own QComboBox; ticking a box writes the ticked rows' texts
// into that combo, and selectedValues returns the ticked rows' values.
class TestMyListWidget : public QObject
{
    Q_OBJECT

private slots:
    void rowsOfTheTexts()
    {
        QComboBox combo;
        // Three texts but only two values, so the third row carries no value.
        MyListWidget list(nullptr, {"A", "B", "C"}, {10, 20}, &combo);
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
        for (int row = 0; row < 3; ++row) {
            QCheckBox *box = Box(list, row);
            QVERIFY(box);
            QCOMPARE(box->text(), QString(QChar('A' + row)));
            QVERIFY(!box->isChecked());
            // Every row is selectable, user-checkable and enabled, with no other flags.
            QCOMPARE(list.item(row)->flags(), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        }
        QCOMPARE(list.item(1)->data(Qt::UserRole + 1), QVariant(20));
        // A row beyond the values stands for no value.
        QVERIFY(!list.item(2)->data(Qt::UserRole + 1).isValid());
        QList<QVariant> out{QVariant("kept")};
        // selectedValues returns 3 in every test, whatever is ticked.
        QCOMPARE(list.selectedValues(out), 3);
        // With nothing ticked the list passed in is left as it was, so "kept" remains.
        QCOMPARE(out, QList<QVariant>{QVariant("kept")});
    }

    // The combo's text and the values read back after the boxes are set.
    void tickedRows_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QVariant>>("values");
        // C is ticked before B, yet the text follows row order: "B,C,".
        QTest::newRow("B and C") << Steps{{2, 2}, {1, 2}} << "B,C," << QList<QVariant>{"b", "c"};
        QTest::newRow("all, then B off") << Steps{{0, 2}, {1, 2}, {2, 2}, {1, 0}} << "A,C,"
                                         << QList<QVariant>{"a", "c"};
        // Unticking the last ticked box leaves the combo's text empty.
        QTest::newRow("none left") << Steps{{0, 2}, {0, 0}} << "" << QList<QVariant>{};
        QTest::newRow("partly ticked counts as not ticked") << Steps{{0, 2}, {1, 1}} << "A," << QList<QVariant>{"a"};
    }
    void tickedRows()
    {
        QFETCH(Steps, steps);
        QFETCH(QString, text);
        QFETCH(QList<QVariant>, values);
        QComboBox combo;
        combo.setEditable(true);
        MyListWidget list(nullptr, {"A", "B", "C"}, {"a", "b", "c"}, &combo);
        for (const auto &step : steps) {
            // Tristate is switched on for every box set, so a row can hold the partly ticked
            // state.
            Box(list, step.first)->setTristate(true);
            Box(list, step.first)->setCheckState(Qt::CheckState(step.second));
        }
        QCOMPARE(combo.currentText(), text);
        QList<QVariant> out;
        QCOMPARE(list.selectedValues(out), 3);
        QCOMPARE(out, values);
    }

    void comboGoneFirst()
    {
        auto *combo = new QComboBox;
        // The combo is deleted before any box is ticked; ticking afterwards must still record the
        // value.
        MyListWidget list(nullptr, {"A"}, {1}, combo);
        delete combo;
        Box(list, 0)->setChecked(true);
        QList<QVariant> out;
        list.selectedValues(out);
        // The ticked row's value is read back even though the combo is gone.
        QCOMPARE(out, QList<QVariant>{1});
    }
};

// QTEST_MAIN creates the application the widgets need and runs each private slot in turn.
QTEST_MAIN(TestMyListWidget)
#include "TestMyListWidget.moc"

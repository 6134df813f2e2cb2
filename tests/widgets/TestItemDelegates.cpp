#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "WidgetSkin.h"
#include "widgets/CEditDelegate.h"
#include "widgets/CLineDelegate.h"
#include "widgets/CmbStreamDelegate.h"
#include "widgets/ComboboxDelegate.h"

// The item delegates: what their editors offer and write back, and the edit button's clicks.
class TestItemDelegates : public QObject
{
    Q_OBJECT

    QStandardItemModel m_model{1, 1};
    QModelIndex cell() const { return m_model.index(0, 0); }

private slots:
    void initTestCase() { QVERIFY(WidgetSkin::Setup(2)); }
    void init() { m_model.setData(cell(), QStringLiteral("old"), Qt::EditRole); }

    void streamComboStoresTextAndValue()
    {
        CmbStreamDelegate delegate;
        QWidget parent;
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), cell()));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->iconSize(), QSize(1, 24));
        m_model.setData(cell(), QStringLiteral("Main Stream"), Qt::EditRole);
        delegate.setEditorData(combo, cell());
        QCOMPARE(combo->currentIndex(), 0);
        combo->setCurrentIndex(1);
        delegate.setModelData(combo, &m_model, cell());
        QCOMPARE(cell().data(Qt::EditRole).toString(), QStringLiteral("Sub Stream"));
        QCOMPARE(cell().data(Qt::UserRole).toInt(), 2);
    }

    void numberComboWithAndWithoutNone()
    {
        ComboboxDelegate delegate;
        QWidget parent;
        std::unique_ptr<QWidget> plain(delegate.createEditor(&parent, QStyleOptionViewItem(), cell()));
        auto *combo = static_cast<QComboBox *>(plain.get());
        QCOMPARE(combo->count(), 128);
        QCOMPARE(combo->itemText(0), QStringLiteral("1"));
        // A text that is no entry selects nothing.
        delegate.setEditorData(combo, cell());
        QCOMPARE(combo->currentIndex(), -1);
        delegate.withNone = true;
        std::unique_ptr<QWidget> withNone(delegate.createEditor(&parent, QStyleOptionViewItem(), cell()));
        combo = static_cast<QComboBox *>(withNone.get());
        QCOMPARE(combo->count(), 129);
        QCOMPARE(combo->itemText(0), QStringLiteral("None"));
        QCOMPARE(combo->itemText(128), QStringLiteral("128"));
        combo->setCurrentIndex(5);
        delegate.setModelData(combo, &m_model, cell());
        QCOMPARE(cell().data(Qt::EditRole).toString(), QStringLiteral("5"));
    }

    void lineTakesSixteenCharactersAndKeepsTheOldOnEmpty()
    {
        CLineDelegate delegate;
        QWidget parent;
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), cell()));
        auto *line = static_cast<QLineEdit *>(editor.get());
        delegate.setEditorData(line, cell());
        QCOMPARE(line->text(), QStringLiteral("old"));
        line->clear();
        QTest::keyClicks(line, QStringLiteral("abcdefghijklmnopq"));
        QCOMPARE(line->text(), QStringLiteral("abcdefghijklmnop"));
        delegate.setModelData(line, &m_model, cell());
        QCOMPARE(cell().data().toString(), QStringLiteral("abcdefghijklmnop"));
        line->clear();
        delegate.setModelData(line, &m_model, cell());
        QCOMPARE(cell().data().toString(), QStringLiteral("abcdefghijklmnop"));
        QStyleOptionViewItem option;
        option.rect = QRect(10, 20, 200, 24);
        delegate.updateEditorGeometry(line, option, cell());
        QCOMPARE(line->geometry(), QRect(40, 20, 170, 24));
    }

    void editButtonReportsItsOwnClicks_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("edits");
        QTest::addColumn<int>("clicks");
        // Cell (0, 0, 100, 30); its button (84, 7, 16, 16).
        QTest::newRow("on the button") << QPoint(90, 15) << 1 << 0;
        QTest::newRow("in the cell") << QPoint(40, 15) << 0 << 1;
        QTest::newRow("in the border") << QPoint(1, 1) << 0 << 0;
    }
    void editButtonReportsItsOwnClicks()
    {
        QFETCH(QPoint, at);
        QFETCH(int, edits);
        QFETCH(int, clicks);
        CEditDelegate delegate;
        QSignalSpy edit(&delegate, &CEditDelegate::edit);
        QSignalSpy click(&delegate, &CEditDelegate::click);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 30);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QVERIFY(!delegate.editorEvent(&release, &m_model, option, cell()));
        QCOMPARE(edit.count(), edits);
        QCOMPARE(click.count(), clicks);
    }
};

QTEST_MAIN(TestItemDelegates)
#include "TestItemDelegates.moc"

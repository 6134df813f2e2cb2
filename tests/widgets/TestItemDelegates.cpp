/*
 * Checks five item delegates against a one-cell QStandardItemModel. Each test builds a delegate
 * and asks it for an editor under a throwaway parent. It moves the cell's data into the editor
 * with setEditorData, changes the editor, writes back with setModelData, and compares what lands
 * in the cell's EditRole and UserRole. The skin is set up once before any test, and init puts
 * "old" into the cell before each one. The last test sends synthetic mouse releases to
 * CEditDelegate::editorEvent and counts the edit and click signals it emits.
 */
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
#include "widgets/TimeDelegate.h"

// The item delegates: what their editors offer and write back, and the edit button's clicks.
class TestItemDelegates : public QObject
{
    Q_OBJECT

    QStandardItemModel m_model{1, 1};
    // The only cell any test reads or writes; init resets its text before every test and every
    // data row.
    QModelIndex cell() const { return m_model.index(0, 0); }

private slots:
    // Runs once before the first test; if Setup returns false the run stops here and no delegate
    // test runs.
    void initTestCase() { QVERIFY(WidgetSkin::Setup(2)); }
    // Gives each test and data row a known starting text, which the line delegate's setEditorData
    // check depends on.
    void init() { m_model.setData(cell(), QStringLiteral("old"), Qt::EditRole); }

    void streamComboStoresTextAndValue()
    {
        CmbStreamDelegate delegate;
        QWidget parent;
        // The unique_ptr is declared after parent, so it deletes the editor first; a deleted
        // QObject leaves its parent's child list, so the parent never deletes it a second time.
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), cell()));
        // qobject_cast yields null for an editor that isn't a QComboBox, and QVERIFY stops the
        // test before it is used.
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->iconSize(), QSize(1, 24));
        // "Main Stream" matches entry 0, so setEditorData selects index 0.
        m_model.setData(cell(), QStringLiteral("Main Stream"), Qt::EditRole);
        delegate.setEditorData(combo, cell());
        QCOMPARE(combo->currentIndex(), 0);
        combo->setCurrentIndex(1);
        // Entry 1 writes its text to EditRole and a separate value, 2, to UserRole.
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
        // Without withNone the entries run from "1" to "128".
        QCOMPARE(combo->count(), 128);
        QCOMPARE(combo->itemText(0), QStringLiteral("1"));
        // A text that is no entry selects nothing.
        delegate.setEditorData(combo, cell());
        // "old" from init matches no entry, so nothing is selected.
        QCOMPARE(combo->currentIndex(), -1);
        // The flag is set before the second createEditor, whose combo is the one checked below.
        delegate.withNone = true;
        std::unique_ptr<QWidget> withNone(delegate.createEditor(&parent, QStyleOptionViewItem(), cell()));
        combo = static_cast<QComboBox *>(withNone.get());
        QCOMPARE(combo->count(), 129);
        QCOMPARE(combo->itemText(0), QStringLiteral("None"));
        QCOMPARE(combo->itemText(128), QStringLiteral("128"));
        // With "None" at index 0 every number moves down one place, so index 5 holds "5" and that
        // text is stored.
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
        // Seventeen letters were typed but the editor holds sixteen, so the "q" is dropped.
        QCOMPARE(line->text(), QStringLiteral("abcdefghijklmnop"));
        delegate.setModelData(line, &m_model, cell());
        QCOMPARE(cell().data().toString(), QStringLiteral("abcdefghijklmnop"));
        line->clear();
        // An emptied editor leaves the cell as it was: the sixteen letters stay stored.
        delegate.setModelData(line, &m_model, cell());
        QCOMPARE(cell().data().toString(), QStringLiteral("abcdefghijklmnop"));
        QStyleOptionViewItem option;
        option.rect = QRect(10, 20, 200, 24);
        delegate.updateEditorGeometry(line, option, cell());
        // The editor is moved 30 pixels right and made 30 narrower: (10, 20, 200, 24) becomes (40,
        // 20, 170, 24).
        QCOMPARE(line->geometry(), QRect(40, 20, 170, 24));
    }

    // Whole seconds from 5 to 43200 are accepted as typed; anything else is refused, and what is
    // left below 5 (or empty) is stored as 5.
    void timeTakesFiveTo43200Seconds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("acceptable");
        QTest::addColumn<QString>("stored");
        QTest::newRow("5") << "5" << true << "5";
        QTest::newRow("10") << "10" << true << "10";
        QTest::newRow("300") << "300" << true << "300";
        QTest::newRow("9999") << "9999" << true << "9999";
        QTest::newRow("39999") << "39999" << true << "39999";
        QTest::newRow("42999") << "42999" << true << "42999";
        QTest::newRow("43199") << "43199" << true << "43199";
        QTest::newRow("43200") << "43200" << true << "43200";
        // Just past the upper bound is refused, and with no stored value the row ends after the
        // validator check.
        QTest::newRow("43201") << "43201" << false << "";
        QTest::newRow("50000") << "50000" << false << "";
        // Below 5 is refused while typing, yet setModelData stores 5 for it.
        QTest::newRow("4") << "4" << false << "5";
        QTest::newRow("0") << "0" << false << "5";
        // A leading zero and a sign are refused even though the numbers would be in range.
        QTest::newRow("leading zero") << "010" << false << "";
        QTest::newRow("sign") << "-10" << false << "";
        QTest::newRow("empty") << "" << false << "5";
    }
    void timeTakesFiveTo43200Seconds()
    {
        QFETCH(QString, typed);
        QFETCH(bool, acceptable);
        QFETCH(QString, stored);
        TimeDelegate delegate;
        QWidget parent;
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), cell()));
        auto *line = qobject_cast<QLineEdit *>(editor.get());
        // The acceptability check goes straight to the editor's validator, apart from anything
        // setModelData does.
        QVERIFY(line && line->validator());
        QString text = typed;
        // validate takes the text and cursor position by reference and may change them, so copies
        // are passed.
        int pos = 0;
        QCOMPARE(line->validator()->validate(text, pos) == QValidator::Acceptable, acceptable);
        // Resetting to "20" makes setEditorData's result the same in every row, whatever the
        // previous row stored.
        m_model.setData(cell(), QStringLiteral("20"), Qt::EditRole);
        delegate.setEditorData(line, cell());
        QCOMPARE(line->text(), QStringLiteral("20"));
        if (stored.isEmpty())
            return;
        // setText goes around the validator, so setModelData itself must turn "4", "0" and "" into
        // 5.
        line->setText(typed);
        delegate.setModelData(line, &m_model, cell());
        QCOMPARE(cell().data(Qt::EditRole).toString(), stored);
    }

    void editButtonReportsItsOwnClicks_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("edits");
        QTest::addColumn<int>("clicks");
        // Cell (0, 0, 100, 30); its button (84, 7, 16, 16).
        QTest::newRow("on the button") << QPoint(90, 15) << 1 << 0;
        // A point inside the cell but off the button emits click and not edit.
        QTest::newRow("in the cell") << QPoint(40, 15) << 0 << 1;
        // Inside the cell rectangle but neither signal fires for a point this close to the corner.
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
        // Only a release is sent, with no press before it; the counts below come from that one
        // event.
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // editorEvent returns false in every row, including the rows where a signal is emitted.
        QVERIFY(!delegate.editorEvent(&release, &m_model, option, cell()));
        QCOMPARE(edit.count(), edits);
        QCOMPARE(click.count(), clicks);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the private slots in order.
QTEST_MAIN(TestItemDelegates)
#include "TestItemDelegates.moc"

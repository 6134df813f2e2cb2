/*
 * Tests CSearchEdit on a QTreeWidget handed over with setTreeWidget. Before each test, init()
 * deletes the last edit and tree and builds them afresh under the shared m_parent, with a small
 * tree whose items are kept in m_items under their text or a path key. Typing filters by
 * contained, case-sensitive text and shows each match with its ancestors and its subtree, while
 * the search button filters by equal text. visible() reads back the sorted keys of the shown
 * items, and allExpanded() checks that each shown item with children is expanded.
 */
#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "WidgetSkin.h"
#include "widgets/CSearchEdit.h"

// The search line filters its tree by contained text (typing) and by equal text (the button).
class TestSearchEdit : public QObject
{
    Q_OBJECT

    // Site -> Camera 1 -> (CH1, CH2); Site -> camera 2; Office -> Camera 10 -> CH1
    QWidget m_parent;
    CSearchEdit *m_edit = nullptr;
    QTreeWidget *m_tree = nullptr;
    // Keyed by text, or by a path key where texts repeat, as the two CH1 items do, since
    // QMap::insert would otherwise replace the first entry.
    QMap<QString, QTreeWidgetItem *> m_items;

    QTreeWidgetItem *add(QTreeWidgetItem *parent, const QString &text, const QString &key = QString())
    {
        // A null parent makes a top-level item of m_tree.
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, text);
        m_items.insert(key.isEmpty() ? text : key, item);
        return item;
    }

    QStringList visible() const
    {
        QStringList out;
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
            if (!it.value()->isHidden())
                out << it.key();
        out.sort();
        return out;
    }

    bool allExpanded() const
    {
        // The view expands what it shows.
        for (QTreeWidgetItem *item : m_items)
            if (!item->isHidden() && item->childCount() && !item->isExpanded())
                return false;
        return true;
    }

private slots:
    void initTestCase() { QVERIFY(WidgetSkin::Setup(2)); }

    // Runs before each test. The previous edit and tree are deleted and rebuilt so that no filter
    // carries over; on the first run both pointers are null and delete does nothing.
    void init()
    {
        m_items.clear();
        delete m_edit;
        delete m_tree;
        m_edit = new CSearchEdit(&m_parent);
        m_tree = new QTreeWidget(&m_parent);
        m_edit->setTreeWidget(m_tree);
        QTreeWidgetItem *site = add(nullptr, "Site");
        QTreeWidgetItem *cam1 = add(site, "Camera 1");
        add(cam1, "CH1", "cam1/CH1");
        add(cam1, "CH2", "cam1/CH2");
        add(site, "camera 2");
        QTreeWidgetItem *office = add(nullptr, "Office");
        QTreeWidgetItem *cam10 = add(office, "Camera 10");
        add(cam10, "CH1", "cam10/CH1");
    }

    void typingShowsMatchesWithAncestorsAndSubtrees_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // Matching is case-sensitive: "Cam" reaches Camera 1 and Camera 10 but not camera 2. Each
        // match brings its whole subtree (the CH items) and its ancestor (Site, Office).
        QTest::newRow("case-sensitive part")
            << "Cam" << QStringList{"Camera 1", "Camera 10", "Office", "Site", "cam1/CH1", "cam1/CH2", "cam10/CH1"};
        QTest::newRow("group name") << "Site" << QStringList{"Camera 1", "Site", "cam1/CH1", "cam1/CH2", "camera 2"};
        // A leaf match shows only its ancestors: CH2 brings Camera 1 and Site, while its sibling
        // CH1 stays hidden.
        QTest::newRow("child text") << "CH2" << QStringList{"cam1/CH2", "Camera 1", "Site"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void typingShowsMatchesWithAncestorsAndSubtrees()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        shown.sort();
        m_edit->setText(text);
        QCOMPARE(visible(), shown);
        QVERIFY(allExpanded());
    }

    void clearingShowsEverythingExpanded()
    {
        m_edit->setText("Office");
        m_edit->clear();
        QCOMPARE(visible().size(), m_items.size());
        QVERIFY(allExpanded());
    }

    void buttonShowsOnlyEqualTexts()
    {
        m_edit->setText("Camera 1"); // typing shows Camera 1 and Camera 10
        QVERIFY(!m_items["Camera 10"]->isHidden());
        // The button keeps only texts equal to "Camera 1", so Camera 10 and with it Office are
        // hidden again.
        m_edit->searchButton()->click();
        QCOMPARE(visible(), (QStringList{"Camera 1", "Site", "cam1/CH1", "cam1/CH2"}));

        // init() rebuilds the tree. With signals blocked, setText filters nothing, so the button
        // alone searches for "Camera", which equals no item and hides all.
        init();
        m_edit->blockSignals(true);
        m_edit->setText("Camera");
        m_edit->blockSignals(false);
        m_edit->searchButton()->click();
        QVERIFY(visible().isEmpty());
    }

    // Return typed in the line keeps what typing filtered (an exact name shows the names that
    // contain it too; the button alone searches by equal text), and never reaches the default button
    // of the dialog that holds the line.
    void returnKeepsTheFilterAndPressesNoDialogButton()
    {
        // A local dialog with a default OK button, rather than m_parent, so that a stray Return
        // would show up as a click on OK.
        QDialog dialog;
        auto *edit = new CSearchEdit(&dialog);
        auto *tree = new QTreeWidget(&dialog);
        edit->setTreeWidget(tree);
        for (const char *text : {"Camera 1", "Camera 10"})
            new QTreeWidgetItem(tree, QStringList{QLatin1String(text)});
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->move(0, 200);
        ok->setDefault(true);
        QSignalSpy pressed(ok, &QPushButton::clicked);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Camera 1"));
        QVERIFY(!tree->topLevelItem(1)->isHidden());
        // Return must not switch to the equal-text search (Camera 10 stays shown), must not click
        // OK and must not close the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!tree->topLevelItem(0)->isHidden());
        QVERIFY(!tree->topLevelItem(1)->isHidden());
        QCOMPARE(pressed.count(), 0);
        QVERIFY(dialog.isVisible());
    }

    void buttonOnAnEmptyLineChangesNothing()
    {
        // With an empty line, the button leaves each item's hidden state as it was, including one
        // hidden by hand.
        m_items["Office"]->setHidden(true);
        m_edit->searchButton()->click();
        QVERIFY(m_items["Office"]->isHidden());
        QVERIFY(!m_items["Site"]->isHidden());
    }

    void itemsAddedAfterASearchWaitForTheNextChange()
    {
        m_edit->setText("Office");
        // An item added after filtering is not hidden until the text changes again; "Offic" then
        // filters it out.
        QTreeWidgetItem *late = add(nullptr, "Late");
        QVERIFY(!late->isHidden());
        m_edit->setText("Offic");
        QVERIFY(late->isHidden());
    }

    void buttonSitsAtTheRightEnd()
    {
        m_parent.resize(300, 100);
        m_parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_parent));
        m_edit->setGeometry(10, 20, 200, 23);
        // The button sits square to the edit's height at its right end: x = 10 + 200 - 23 = 187, y
        // = 20 + 2 = 22, size 18 × 18 px. A right text margin of 18 keeps typed text from running
        // under it.
        QCOMPARE(m_edit->searchButton()->geometry(), QRect(10 + 200 - 23, 22, 18, 18));
        QCOMPARE(m_edit->textMargins().right(), 18);
        QVERIFY(m_edit->searchButton()->styleSheet().contains(CAppContext::GetInstance()->m_strResourceDir
                                                              + "/User/Search.png"));
        QCOMPARE(m_edit->placeholderText(), QStringLiteral("Input Search Criteria"));
    }
};

QTEST_MAIN(TestSearchEdit)
#include "TestSearchEdit.moc"

// The search lines above the program's trees, in the program as its start builds it, on the device
// simulator: on every page that has one, the operator types into the line and presses Return, and
// the tree keeps showing what the typing filtered (the names that contain the text), for a part of
// a name, a whole name that is also part of another, and an empty line.
#include <QtTest>

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/ProgramFixture.h"
#include "model/RoleInfoRecord.h"
#include "model/UserRights.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLUserInfo.h"
#include "pages/liveview/CTaskEditDialog.h"
#include "pages/liveview/CTasksWidget.h"
#include "pages/liveview/CTourTaskWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CPUandRAM.h"
#include "widgets/CSearchEdit.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidgetItemIterator>

using namespace ProgramFixture;

namespace {
// Devices of the simulator, and users of the users page, by these names.
const QStringList kNames{QStringLiteral("gate"), QStringLiteral("gate-2"), QStringLiteral("yard")};

// Shown in the tree: neither the item nor one above it is hidden.
bool Shown(const QTreeWidgetItem *item)
{
    for (; item; item = item->parent())
        if (item->isHidden())
            return false;
    return true;
}

// Where each name of kNames stands in the tree after the search: "name:shown" or "name:hidden" for
// each item of that name, sorted; "name:missing" when the tree has none.
QStringList Rows(QTreeWidget *tree)
{
    QStringList rows;
    for (const QString &name : kNames) {
        int found = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == name) {
                rows << name + (Shown(*it) ? QStringLiteral(":shown") : QStringLiteral(":hidden"));
                ++found;
            }
        if (found == 0)
            rows << name + QStringLiteral(":missing");
    }
    rows.removeDuplicates();
    rows.sort();
    return rows;
}
} // namespace

class TestProgramSearchLines : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;

    // The page of that kind on show as the operator brings it: a click on its tab, or its start-page
    // tile on a new tab.
    QWidget *Show(tab_type type, const QString &tile)
    {
        QWidget *page = CGuiCenter::GetInstance()->PeekPage(type);
        if (!page || m_window->indexOf(page) < 0)
            page = PageOf(*m_window, type, tile);
        return ClickPageTab(*m_window, page) ? page : nullptr;
    }

    // Every search line the operator sees in `holder`: clicked into, its text replaced by `typed`
    // key by key, Return; each tree's rows are compared with `rows`.
    static void SearchEach(QWidget *holder, const QString &typed, const QStringList &rows)
    {
        QList<CSearchEdit *> lines;
        for (CSearchEdit *line : holder->findChildren<CSearchEdit *>())
            if (line->isVisible())
                lines << line;
        QVERIFY(!lines.isEmpty());
        for (CSearchEdit *line : lines) {
            // A tree of logged-in devices lists a device once its login's notice has reached it.
            QTRY_VERIFY_WITH_TIMEOUT(
                !Rows(line->treeWidget()).join(QLatin1Char(',')).contains(QLatin1String(":missing")), kWait);
            QTest::mouseClick(line, Qt::LeftButton);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(line));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QCOMPARE(line->text(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(Rows(line->treeWidget()), rows);
            QVERIFY(holder->isVisible());
        }
    }

private slots:
    void initTestCase()
    {
        // The resource gauge's warning would take the focus from the line the test types into.
        CPUandRAM::SetIntervals(3600 * 1000, 1000);
        QVERIFY(m_sim.start({Device(kNames[0], QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1),
                             Device(kNames[1], QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1),
                             Device(kNames[2], QStringLiteral("Ferrund"), QStringLiteral("NVR"), 2)}));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml"))));
        PrepareSkin(*qApp);
        RoleInfoRecord staff;
        staff.name = QStringLiteral("staff");
        staff.right = UserRights::StoredMenuMask(UserRights::kAllMenuRights, staff.name);
        QCOMPARE(XMLRoleInfo::AddRole(staff), 0);
        for (const QString &name : kNames) {
            UserInfoRecord user;
            user.name = name;
            user.pwd = UserRights::Encipher(QStringLiteral("Pass#1234"), name);
            user.roleID = XMLRoleInfo::GetRoleId(staff.name).toInt();
            user.right = UserRights::StoredMenuMask(UserRights::kAllMenuRights, name);
            QCOMPARE(XMLUserInfo::AddUser(user), 0);
        }
        // The pages without a start-page tile come back from the last run.
        QVERIFY(WriteLastPages({TAB_EVENTCFG, TAB_RECORDPLAN, TAB_EMAP}));
        QVERIFY(StartDemoProgram());
        m_window = OpenMainWindow(true);
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        CDataCenter *center = CDataCenter::GetInstance();
        const QList<int> ids = center->DeviceIds();
        QCOMPARE(ids.size(), kNames.size());
        for (int id : ids)
            QTRY_COMPARE_WITH_TIMEOUT(center->GetDeviceLoginState(id), 2, kWait);
    }

    void cleanupTestCase() { Finish(m_window); }

    void returnKeepsWhatTypingFiltered_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        const struct
        {
            const char *name;
            tab_type page;
            const char *tile;
        } pages[] = {
            {"Live View", TAB_LIVEVIEW, "LiveView"},
            {"Playback", TAB_PLAYBACK, "Playback"},
            {"Users", TAB_USER, "User"},
            {"Device CFG", TAB_DEVICECFG, "DevideCFG"},
            {"Event CFG", TAB_EVENTCFG, ""},
            {"Record Plan", TAB_RECORDPLAN, ""},
            {"E-Map", TAB_EMAP, ""},
            {"task editor", TAB_TOURTASK, "TourTask"},
        };
        for (const auto &p : pages) {
            const auto row = [&](const char *kind, const char *typed, const QStringList &rows) {
                QTest::addRow("%s, %s", p.name, kind)
                    << int(p.page) << QString::fromLatin1(p.tile) << QString::fromLatin1(typed) << rows;
            };
            row("part of names", "gat", {"gate-2:shown", "gate:shown", "yard:hidden"});
            row("a whole name in another", "gate", {"gate-2:shown", "gate:shown", "yard:hidden"});
            row("empty line", "", {"gate-2:shown", "gate:shown", "yard:shown"});
        }
    }
    void returnKeepsWhatTypingFiltered()
    {
        QFETCH(int, page);
        QFETCH(QString, tile);
        QFETCH(QString, typed);
        QFETCH(QStringList, rows);
        QWidget *shown = Show(tab_type(page), tile);
        QVERIFY(shown);
        if (page != TAB_TOURTASK) {
            SearchEach(shown, typed, rows);
            return;
        }
        // The task editor: Add Task of a plan, searched in, cancelled.
        auto *tours = qobject_cast<CTourTaskWidget *>(shown);
        QVERIFY(tours);
        if (tours->planList()->count() == 0)
            QTest::mouseClick(tours->findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
        QVERIFY(tours->planList()->count() > 0);
        tours->planList()->setCurrentRow(0);
        CTaskEditDialog *editor = tours->tasks()->editor();
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([&](QDialog *dialog) {
            // As the window system activates the dialog that shows.
            editor->show();
            QApplication::setActiveWindow(editor);
            if (QTest::qWaitForWindowActive(editor))
                SearchEach(editor, typed, rows);
            editor->hide();
            return dialog->result();
        });
        QTest::mouseClick(tours->tasks()->findChild<QPushButton *>(QStringLiteral("btnAddTask")), Qt::LeftButton);
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
    }
};

QTEST_MAIN(TestProgramSearchLines)
#include "TestProgramSearchLines.moc"

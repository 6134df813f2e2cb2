/*
 * Qt Test suite for the saved views of a live page: the views tree, the name dialog for groups and
 * views, and the save-view dialog, each run against a viewinfo.xml written into a fresh temporary
 * folder for every test. init points the application context at that folder and installs a
 * RecordingHost as the page host, so tests can read back which host calls were made; cleanup
 * removes the host again. Dialogs shown through CDialogSeam inside a Scope get scripted answers,
 * and the tests inspect what was shown afterwards. Helpers count how often the store is opened
 * with inotify, read the visible hint label, and make the folder refuse writes for the failure
 * cases.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <sys/inotify.h>
#include <unistd.h>

#include "TreeFixture.h"
#include "model/FileSizeLimit.h"
#include "model/ReadOnlyFolder.h"
#include "model/XMLViewInfo.h"
#include "pages/liveview/CLivePageHost.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/CSaveViewDialog.h"
#include "pages/liveview/CVideoGroupAddDialog.h"
#include "pages/liveview/CViewTreeWidget.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CDialogSeam.h"

using namespace TreeFixture;

namespace {
// While it lives, a data folder that cannot take a write: read-only, or on a full disk.
class UnwritableFolder
{
public:
    // The flag picks the condition: a ReadOnlyFolder on the given folder, or otherwise a
    // FileSizeLimit of 64, which does not use the folder argument.
    UnwritableFolder(const QString &folder, bool readOnly)
    {
        if (readOnly)
            m_locked = std::make_unique<ReadOnlyFolder>(folder);
        else
            m_full = std::make_unique<FileSizeLimit>(64);
    }
    // Ready is true whenever no ReadOnlyFolder is held, so the full-disk case counts as ready;
    // only the read-only case can report otherwise, and Why then gives its reason, or an empty
    // string in the full-disk case.
    bool Ready() const { return !m_locked || m_locked->Ready(); }
    QString Why() const { return m_locked ? m_locked->Why() : QString(); }

private:
    // The constructor sets exactly one of these two, and the condition ends when this object
    // leaves its scope, which the tests use to let a second write succeed.
    std::unique_ptr<ReadOnlyFolder> m_locked;
    std::unique_ptr<FileSizeLimit> m_full;
};

// The main window's part as the views tree and the dialogs use it.
class RecordingHost : public CLivePageHost
{
public:
    // Each recording override appends one string in call order; init clears the list, and tests
    // compare or filter it.
    QStringList calls;
    // These two overrides record nothing: no main window is offered, and messages posted to the
    // logic layer are dropped with a result of 0.
    QObject *MainWindow() override { return nullptr; }
    int PostLogicMsg(Inner_Msg_t *) override { return 0; }
    void updateView() override { calls << QStringLiteral("updateView"); }
    void SetWndTitle(int wnd, int, const QString &title) override
    {
        // The format is "title <wnd> <title>"; for example window 1000 with title "x" gives "title
        // 1000 x", which the view-opening test matches by prefix.
        calls << QStringLiteral("title %1 %2").arg(wnd).arg(title);
    }
    void startReconnectTimer() override { calls << QStringLiteral("reconnect"); }
};

// Goes through the language singleton so the expected text is whatever the dialogs show for the
// same key in the active language.
QString Tr(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key));
}

// How often the file is opened while `run` runs.
template <typename Run>
int OpensOf(const QString &path, Run run)
{
    // IN_NONBLOCK lets the read loop below end when the queue is empty instead of blocking; if
    // inotify cannot be set up, -1 is returned, which fails any comparison with a real count.
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Closes are watched too: identical events in a row would be merged into one.
    if (fd < 0 || inotify_add_watch(fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE) < 0)
        return -1;
    // run executes synchronously between adding the watch and reading, so every event it causes is
    // already queued when reading starts.
    run();
    int opens = 0;
    // The alignment lets the cast below read a properly aligned header, and one read can take many
    // events.
    alignas(inotify_event) char buffer[4096];
    // Reads until read returns 0 or -1; with a non-blocking descriptor an empty queue gives -1.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        // Each record is an inotify_event header followed by len bytes of name, so the step is
        // sizeof(inotify_event) + len; only IN_OPEN events are counted, and close events only keep
        // back-to-back opens from being merged.
        for (char *at = buffer; at < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            opens += (event->mask & IN_OPEN) ? 1 : 0;
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(fd);
    return opens;
}

// A hidden hint label yields an empty QString, so tests compare with QString() for "no hint".
// isVisibleTo works even when the dialog itself was never shown.
QString Hint(QWidget *dialog)
{
    auto *hint = dialog->findChild<QLabel *>(QStringLiteral("labHint"));
    return hint->isVisibleTo(dialog) ? hint->text() : QString();
}

// "viewinfo.xml" with groups "two" (id 2) and "ten" (id 10) and views below them.
const char *kTwoGroups =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><ViewInfo><MaxID value=\"12\" /><ViewGroud>"
    "<Groud id=\"2\" Name=\"two\" /><Groud id=\"10\" Name=\"ten\" /></ViewGroud><View>"
    "<monitor id=\"3\" Groudid=\"2\" ScreenNumber=\"16\" Name=\"night\">"
    "<Wnd WndNo=\"0\" RealPlayType=\"2\" DevID=\"10\" ChannelNo=\"0\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"7\" />"
    "<Wnd WndNo=\"1\" RealPlayType=\"1\" DevID=\"10\" ChannelNo=\"1\" PlayStatus=\"0\" ShowType=\"0\" NerverFocus=\"\" />"
    "<Wnd WndNo=\"80\" RealPlayType=\"1\" DevID=\"10\" ChannelNo=\"2\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"\" />"
    "<Wnd WndNo=\"5\" RealPlayType=\"1\" DevID=\"99\" ChannelNo=\"0\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"\" />"
    "<Wnd WndNo=\"2\" RealPlayType=\"1\" DevID=\"10\" ChannelNo=\"3\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"\" />"
    "<Wnd WndNo=\"4\" RealPlayType=\"1\" DevID=\"10\" ChannelNo=\"2\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"\" />"
    "</monitor><monitor id=\"11\" Groudid=\"10\" ScreenNumber=\"4\" Name=\"day\" /></View></ViewInfo>";
} // namespace

// The saved views of a live page: the views tree, the name dialog, the save view dialog, and the
// window records they prepare.
class TestSavedViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // A single host for the whole test object, installed anew by init before each test.
    RecordingHost m_host;

    // Overwrites the store with raw bytes. A failed QVERIFY here returns only from this helper:
    // the test is marked failed, but the caller goes on.
    void WriteViews(const QByteArray &text)
    {
        QFile file(XMLViewInfo::FilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Column-0 texts of the top-level items, in display order.
    static QStringList TopLevel(CViewTreeWidget &tree)
    {
        QStringList out;
        for (int i = 0; i < tree.treeWidget()->topLevelItemCount(); ++i)
            out << tree.treeWidget()->topLevelItem(i)->text(0);
        return out;
    }

private slots:
    // The inner block must run before SetupProcess; both the temporary folder and its
    // ReadOnlyFolder are destroyed when the block ends.
    void initTestCase()
    {
        {
            // The folder of the read-only tests is bound in a mount namespace of this test's own,
            // made while it has one thread.
            QTemporaryDir early;
            ReadOnlyFolder first(early.path());
        }
        QVERIFY(SetupProcess());
    }

    // Start gives each test a new temporary folder; assigning it to m_dir destroys the previous
    // test's one.
    void init()
    {
        m_dir = Start();
        QVERIFY(m_dir);
        CAppContext *context = CAppContext::GetInstance();
        // The data folder and the view-info path both point into this test's folder.
        context->m_strDataDir = m_dir->path();
        context->m_strViewInfoPath = m_dir->filePath(QStringLiteral("viewinfo.xml"));
        CLiveViewWidget::SetPageHost(&m_host);
        // The list is cleared after installing the host so each test sees only the calls it caused
        // itself.
        m_host.calls.clear();
    }
    void cleanup() { CLiveViewWidget::SetPageHost(nullptr); }

    // The rows bound the records: pages 0 to 3 and windows 0 to 74 exist, while page -1, page 4,
    // window -1 and window 75 do not.
    void windowRecordsAreRangeChecked_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("exists");
        QTest::newRow("first") << 0 << 0 << true;
        QTest::newRow("last") << 3 << 74 << true;
        QTest::newRow("page -1") << -1 << 0 << false;
        QTest::newRow("page 4") << 4 << 0 << false;
        QTest::newRow("window -1") << 0 << -1 << false;
        QTest::newRow("window 75") << 1 << 75 << false;
    }
    void windowRecordsAreRangeChecked()
    {
        QFETCH(int, page);
        QFETCH(int, index);
        QFETCH(bool, exists);
        // Outside the range GetPreviewWnd returns null, so a non-null result is what "exists"
        // means here.
        QCOMPARE(CAppContext::GetInstance()->GetPreviewWnd(page, index) != nullptr, exists);
    }

    // Groups are ordered by id as text: "10" sorts before "2", so "ten" comes first although 10 >
    // 2 as a number.
    void treeListsGroupsInIdTextOrder()
    {
        WriteViews(kTwoGroups);
        CViewTreeWidget tree(1);
        QCOMPARE(TopLevel(tree), (QStringList{"ten", "two"}));
        // Top-level row 1 is "two" (id 2); its view "night" keeps its id "3" as a string under
        // IdRole.
        QCOMPARE(tree.treeWidget()->topLevelItem(1)->child(0)->text(0), QStringLiteral("night"));
        QCOMPARE(tree.treeWidget()->topLevelItem(1)->child(0)->data(0, CViewTreeWidget::IdRole).toString(),
                 QStringLiteral("3"));
        // Nothing from the device tree is taken here.
        QCOMPARE(tree.treeWidget()->dragTag, QStringLiteral("1"));
    }

    // The view opens on the tree's own page: allowed windows get their records ready for the
    // reconnect timer, also those after a window without its preview right, which is not; a record
    // the page does not have, an unknown device and a window that was not playing are skipped.
    void openingAViewPreparesItsWindows()
    {
        // The view "night" in group 2 has 16 screens and six Wnd entries, each covering one of the
        // cases in the comment above.
        WriteViews(kTwoGroups);
        // Rights are granted per "device:channel"; 10:3 is left out, so WndNo 2 (channel 3) lacks
        // its preview right.
        UseRights({{"10:0", "1"}, {"10:1", "1"}, {"10:2", "1"}, {"99:0", "1"}});
        // The tree belongs to page 1, so the records come from page 1.
        CViewTreeWidget tree(1);
        QSignalSpy closed(&tree, &CViewTreeWidget::sig_closeAllWnd);
        QSignalSpy layout(&tree, &CViewTreeWidget::sig_setPageNum);
        // Selects "night", the first child of group "two".
        tree.treeWidget()->setCurrentItem(tree.treeWidget()->topLevelItem(1)->child(0));
        tree.OnNMDblclkTree(tree.treeWidget()->currentIndex());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(layout.size(), 1);
        // The view's ScreenNumber of 16 is passed on as the page layout.
        QCOMPARE(layout[0][0].toInt(), 16);

        CAppContext *context = CAppContext::GetInstance();
        const CPlayWndInfo *opened = context->GetPreviewWnd(1, 0);
        // These fields come from WndNo 0: channel 0, RealPlayType 2 as the stream type, and
        // NerverFocus 7 as the open parameter.
        QCOMPARE(opened->m_nDeviceId, int(Recorder));
        QCOMPARE(opened->m_nChannel, 0);
        QCOMPARE(opened->m_nStreamType, 2);
        QCOMPARE(opened->m_nWndKind, 1);
        QCOMPARE(opened->m_nOpenParam, 7);
        QVERIFY(opened->m_bReopen);
        // WndNo 4 follows WndNo 2, which lacks its right, and is still prepared.
        const CPlayWndInfo *after = context->GetPreviewWnd(1, 4);
        QVERIFY(after->m_bReopen);
        QCOMPARE(after->m_nChannel, 2);
        // Index 1 was not playing, 2 lacks its right, and 5 names device 99; WndNo 80 is absent
        // because a page has 75 windows.
        for (int index : {1, 2, 5})
            QVERIFY2(!context->GetPreviewWnd(1, index)->m_bReopen, qPrintable(QString::number(index)));
        QVERIFY(!context->GetPreviewWnd(0, 0)->m_bReopen); // another page's window
        const QStringList titles = m_host.calls.filter(QStringLiteral("title"));
        QCOMPARE(titles.size(), 2);
        // The window numbers passed for indices 0 and 4 are 1000 and 1004.
        QVERIFY(titles[0].startsWith(QStringLiteral("title 1000 ")));
        QVERIFY(titles[1].startsWith(QStringLiteral("title 1004 ")));
        // The reconnect timer is started after the records are prepared and their titles set.
        QCOMPARE(m_host.calls.last(), QStringLiteral("reconnect"));
    }

    // A group item only empties the page: sig_closeAllWnd fires, but no layout is sent and the
    // host gets no call.
    void doubleClickOnAGroupClosesTheWindowsOnly()
    {
        WriteViews(kTwoGroups);
        CViewTreeWidget tree(0);
        QSignalSpy closed(&tree, &CViewTreeWidget::sig_closeAllWnd);
        QSignalSpy layout(&tree, &CViewTreeWidget::sig_setPageNum);
        tree.treeWidget()->setCurrentItem(tree.treeWidget()->topLevelItem(0));
        tree.OnNMDblclkTree(tree.treeWidget()->currentIndex());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(layout.size(), 0);
        QVERIFY(m_host.calls.isEmpty());
    }

    // Row 1 is group "two" (id 2). With result 0 the question is declined and nothing changes;
    // with result 1 the group goes, but view 3 still lists under group id "2".
    void deletingAGroupAsksAndKeepsItsViews()
    {
        WriteViews(kTwoGroups);
        CViewTreeWidget tree(0);
        tree.treeWidget()->setCurrentItem(tree.treeWidget()->topLevelItem(1));
        QScopedPointer<QMenu> menu(tree.BuildMenu(tree.treeWidget()->currentIndex()));
        QCOMPARE(menu->actions().size(), 2);
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(0);
        tree.slot_DelGroup_click();
        QCOMPARE(TopLevel(tree), (QStringList{"ten", "two"}));
        CDialogSeam::answerResult(1);
        tree.slot_DelGroup_click();
        // takeShown returns every dialog shown in the scope; the last one is the question asked by
        // the second delete.
        QCOMPARE(CDialogSeam::takeShown().last().text, Tr("LiveView.Are you sure to delete the groud?"));
        // A single updateView: the declined delete made no host call.
        QCOMPARE(m_host.calls, QStringList{"updateView"});
        QMap<QString, QString> groups, views;
        XMLViewInfo::GetGroupList(groups);
        QCOMPARE(groups.keys(), QStringList{"10"});
        XMLViewInfo::GetViewList(views, "2");
        QCOMPARE(views.keys(), QStringList{"3"});
    }

    // A damaged store is kept aside and the operator told once; the tree starts empty.
    void damagedStoreIsReportedOnce()
    {
        // Cutting the text after 200 bytes leaves the XML unfinished, so the store cannot be
        // parsed.
        WriteViews(QByteArray(kTwoGroups).left(200));
        // Called before the tree is built so the single report below belongs to this test's file.
        XMLViewInfo::TakeKeptAside();
        CDialogSeam::Scope seam;
        CViewTreeWidget tree(0);
        QCOMPARE(tree.treeWidget()->topLevelItemCount(), 0);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        // The message ends with the kept-aside path, FilePath() followed by ".damaged".
        QVERIFY(shown[0].text.endsWith(XMLViewInfo::FilePath() + QStringLiteral(".damaged")));
        // Refreshing over the same damaged store shows no second message.
        tree.slot_updatetree();
        QVERIFY(CDialogSeam::takeShown().isEmpty());
    }

    // A refresh of the views tree reads the file once, whatever the number of groups.
    void aRefreshReadsTheStoreOnce()
    {
        WriteViews(kTwoGroups);
        CViewTreeWidget tree(0);
        // The tree is built first, so its own initial read falls outside the count; only the
        // refresh in the lambda is counted, and two groups still give one open.
        QCOMPARE(OpensOf(XMLViewInfo::FilePath(), [&tree] { tree.slot_updatetree(); }), 1);
        QCOMPARE(TopLevel(tree), (QStringList{"ten", "two"}));
        // "ten" holds "day" and "two" holds "night".
        QCOMPARE(tree.treeWidget()->topLevelItem(0)->child(0)->text(0), QStringLiteral("day"));
        QCOMPARE(tree.treeWidget()->topLevelItem(1)->child(0)->text(0), QStringLiteral("night"));
    }

    // The items share one icon of each kind: an icon made for every item read its picture from
    // the disk again, thousands of times for a large store.
    void itemsShareTheIconOfTheirKind()
    {
        // Adds view "noon" (id 12) to group 2 and raises MaxID to 13, giving three views in two
        // groups.
        QByteArray three(kTwoGroups);
        three.replace("<MaxID value=\"12\" />", "<MaxID value=\"13\" />");
        three.replace("</View>", "<monitor id=\"12\" Groudid=\"2\" ScreenNumber=\"4\" Name=\"noon\" /></View>");
        WriteViews(three);
        CViewTreeWidget tree(0);
        const QTreeWidget *items = tree.treeWidget();
        QSet<qint64> groupIcons, viewIcons;
        int views = 0;
        for (int g = 0; g < items->topLevelItemCount(); ++g) {
            const QTreeWidgetItem *group = items->topLevelItem(g);
            // QIcon cache keys match for icons sharing the same data, so one key per set means one
            // shared icon per kind, and the disjoint sets show group and view icons differ.
            groupIcons << group->icon(0).cacheKey();
            for (int v = 0; v < group->childCount(); ++v, ++views)
                viewIcons << group->child(v)->icon(0).cacheKey();
        }
        QCOMPARE(items->topLevelItemCount(), 2);
        QCOMPARE(views, 3);
        QCOMPARE(groupIcons.size(), 1);
        QCOMPARE(viewIcons.size(), 1);
        QVERIFY(!groupIcons.intersects(viewIcons));
    }

    // Two views of one id each show and go by their own id: the file is kept aside, the
    // operator told once, and a delete takes the view chosen, not its twin.
    void viewsOfOneIdShowAndGoApart()
    {
        // Both monitors now have id 3 and sit in group 2, so group "ten" has no views.
        QByteArray twins(kTwoGroups);
        twins.replace("<monitor id=\"11\" Groudid=\"10\"", "<monitor id=\"3\" Groudid=\"2\"");
        WriteViews(twins);
        XMLViewInfo::TakeKeptAside();
        CDialogSeam::Scope seam;
        CViewTreeWidget tree(0);
        QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.endsWith(XMLViewInfo::FilePath() + QStringLiteral(".damaged")));
        QTreeWidgetItem *group = tree.treeWidget()->topLevelItem(1);
        QCOMPARE(group->childCount(), 2);
        QCOMPARE(group->child(0)->text(0), QStringLiteral("day")); // "12" before "3"
        tree.treeWidget()->setCurrentItem(group->child(0));
        // Result 1 confirms the delete question that slot_DelView_click asks.
        CDialogSeam::answerResult(1);
        tree.slot_DelView_click();
        // The refresh rebuilds the tree from the file, so the count below shows the delete was
        // stored.
        tree.slot_updatetree();
        QCOMPARE(tree.treeWidget()->topLevelItem(1)->childCount(), 1);
        QCOMPARE(tree.treeWidget()->topLevelItem(1)->child(0)->text(0), QStringLiteral("night"));
        shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1); // the question only: the copy was told once
    }

    // With every id given out, a new view group is refused with a message and nothing written.
    void newGroupRefusedWhenEveryIdIsGivenOut()
    {
        // MaxID becomes 2147483647, the largest int, so no further id fits.
        const QByteArray full = QByteArray(kTwoGroups).replace("value=\"12\"", "value=\"2147483647\"");
        WriteViews(full);
        CViewTreeWidget tree(0);
        CDialogSeam::Scope seam;
        // A menu for an invalid index is the empty-area menu; its first action adds a group.
        QScopedPointer<QMenu> menu(tree.BuildMenu(QModelIndex()));
        menu->actions().first()->trigger();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        // The refusal is shown as a CInformation dialog.
        QCOMPARE(shown[0].className, QStringLiteral("CInformation"));
        QCOMPARE(shown[0].text, Tr("LiveView.Every view id has been given out."));
        QFile file(XMLViewInfo::FilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The store must match the bytes written above exactly: the refusal wrote nothing.
        QCOMPARE(file.readAll(), full);
    }

    void saveViewDialogWithoutAGroupRefuses()
    {
        // No store is written here, so the new folder has no groups, and the hint already shows
        // when the dialog is built.
        CSaveViewDialog dialog;
        QCOMPARE(Hint(&dialog), Tr("LiveView.Please create a view group!"));
        dialog.findChild<QLineEdit *>(QStringLiteral("lineName"))->setText(QStringLiteral("night"));
        // Even with a name typed, OK neither accepts nor picks a group.
        dialog.btnOk_click();
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(dialog.m_strGroupId.isEmpty());
        QCOMPARE(Hint(&dialog), Tr("LiveView.Please create a view group!"));
    }

    // The combo lists "ten" (id "10") first and "two" (id "2") second. "night" already exists in
    // group 2, yet choosing row 0 still refuses it, so names are checked across groups; a single
    // blank passes the empty check unchanged.
    void saveViewDialogChecksTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("groupRow");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("groupId");
        QTest::newRow("empty") << "" << 0 << "LiveView.Please input a view name!"
                               << "";
        QTest::newRow("taken in another group") << "night" << 0 << "LiveView.View name existed."
                                                << "";
        QTest::newRow("first listed group") << "Morning" << 0 << ""
                                            << "10";
        QTest::newRow("second group by id") << "Morning" << 1 << ""
                                            << "2";
        QTest::newRow("single blank") << " " << 0 << ""
                                      << "10";
    }
    void saveViewDialogChecksTheName()
    {
        QFETCH(QString, name);
        QFETCH(int, groupRow);
        QFETCH(QString, hint);
        QFETCH(QString, groupId);
        WriteViews(kTwoGroups);
        CSaveViewDialog dialog;
        auto *groups = dialog.findChild<QComboBox *>(QStringLiteral("cmbGroup"));
        QCOMPARE(groups->currentText(), QStringLiteral("ten"));
        groups->setCurrentIndex(groupRow);
        dialog.findChild<QLineEdit *>(QStringLiteral("lineName"))->setText(name);
        dialog.btnOk_click();
        // An empty expected hint means the label must be hidden.
        QCOMPARE(Hint(&dialog), hint.isEmpty() ? QString() : Tr(hint.toLatin1().constData()));
        QCOMPARE(dialog.result() == QDialog::Accepted, hint.isEmpty());
        QCOMPARE(dialog.m_strGroupId, groupId);
        // The typed name is kept only on acceptance; a refusal leaves m_strViewName empty.
        QCOMPARE(dialog.m_strViewName, hint.isEmpty() ? name : QString());
    }

    // An empty name and the existing "two" each give their hint; the two saves then store new
    // groups, each clearing the field and emitting sig_updateView. With MaxID 12 the new ids are
    // 12 and 13, and XML special characters and non-ASCII text read back unchanged.
    void nameDialogAddsViewGroups()
    {
        WriteViews(kTwoGroups);
        CVideoGroupAddDialog dialog;
        dialog.SetKind(CVideoGroupAddDialog::ViewGroup);
        QSignalSpy updates(&dialog, &CVideoGroupAddDialog::sig_updateView);
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("lineGroudName"));
        dialog.slot_btnAdd();
        QCOMPARE(Hint(&dialog), Tr("LiveView.Place input a Groud Name."));
        name->setText(QStringLiteral("two"));
        dialog.slot_btnAdd();
        QCOMPARE(Hint(&dialog), Tr("LiveView.Groud name existed."));
        for (const char *text : {"Hall <1> & \"2\"", "Nord–Süd"}) {
            name->setText(QString::fromUtf8(text));
            dialog.slot_btnSave();
            QVERIFY(name->text().isEmpty());
        }
        QCOMPARE(updates.size(), 2);
        QMap<QString, QString> groups;
        XMLViewInfo::GetGroupList(groups);
        QCOMPARE(groups.value("12"), QStringLiteral("Hall <1> & \"2\""));
        QCOMPARE(groups.value("13"), QStringLiteral("Nord–Süd"));
    }

    // m_nId 11 is view "day" in group 10. In rename mode the save-and-continue button is hidden
    // and OK shows the "LiveView.Add" text.
    void nameDialogRenamesAView()
    {
        WriteViews(kTwoGroups);
        CVideoGroupAddDialog dialog;
        dialog.SetKind(CVideoGroupAddDialog::View);
        dialog.SetRenameMode();
        dialog.m_nId = 11;
        QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("btnSaveContinue"))->isHidden());
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->text(), Tr("LiveView.Add"));
        dialog.findChild<QLineEdit *>(QStringLiteral("lineGroudName"))->setText(QStringLiteral("night"));
        dialog.slot_btnAdd();
        QMap<QString, QString> views;
        XMLViewInfo::GetViewList(views, "10");
        QCOMPARE(views.value("11"), QStringLiteral("night")); // a rename checks nothing
    }

    // A view that could not be written leaves the save-view dialog open with the failure said;
    // once the folder takes writes again, OK in the same dialog stores it.
    void aViewNotWrittenKeepsItsDialog_data()
    {
        // One row per way the folder refuses the write.
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("full disk") << false;
        QTest::newRow("read-only folder") << true;
    }
    void aViewNotWrittenKeepsItsDialog()
    {
        QFETCH(bool, readOnly);
        WriteViews(kTwoGroups);
        QString hint, why;
        bool leftOpen = false;
        CDialogSeam::Scope seam;
        // The callback stands in for running the dialog, and its return value becomes the dialog's
        // result. The first click happens while the folder refuses writes, and its hint and result
        // are recorded; the second comes after the scope has ended.
        CDialogSeam::answerWith([&](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("lineName"))->setText(QStringLiteral("evening"));
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("btnOk"));
            {
                UnwritableFolder unwritable(m_dir->path(), readOnly);
                if (!unwritable.Ready()) {
                    why = unwritable.Why();
                    // Returning 0 rejects the dialog; the skip itself happens after SaveView
                    // returns.
                    return 0;
                }
                ok->click();
                hint = Hint(dialog);
                leftOpen = dialog->result() != QDialog::Accepted;
            }
            ok->click();
            return dialog->result();
        });
        // A single window entry, window 1 on device 10, is handed to SaveView.
        LiveViewWindowEntry window;
        window.wndNo = 1;
        window.devId = 10;
        const bool saved = CSaveViewDialog::SaveView(4, {window});
        // QSKIP is called here rather than in the callback, where its return would leave only the
        // lambda.
        if (!why.isEmpty())
            QSKIP(qPrintable("the folder cannot be made read-only here: " + why));
        QCOMPARE(hint, Tr("LiveView.The change could not be saved."));
        QVERIFY(leftOpen);
        QVERIFY(saved);
        QMap<QString, QString> views;
        XMLViewInfo::GetViewList(views, "10");
        // QMap orders values by key as text: "day" is id 11 and "evening" takes the next id, 12,
        // in group 10, the combo's default.
        QCOMPARE(views.values(), QStringList({"day", "evening"}));
    }

    // The name dialog of the views tree: a group added or renamed, a view renamed, on a folder that
    // takes no write: the failure is said, the dialog stays with the name typed, nothing changes.
    void aNameNotWrittenKeepsItsDialog_data()
    {
        // Four actions, each on a full disk and on a read-only folder, give eight rows.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("readOnly");
        for (bool readOnly : {false, true}) {
            const QString where = readOnly ? QStringLiteral(", read-only folder") : QStringLiteral(", full disk");
            QTest::newRow(qPrintable("add a group" + where))
                << int(CVideoGroupAddDialog::ViewGroup) << false << "btnOk" << readOnly;
            QTest::newRow(qPrintable("add and go on" + where))
                << int(CVideoGroupAddDialog::ViewGroup) << false << "btnSaveContinue" << readOnly;
            QTest::newRow(qPrintable("rename a group" + where))
                << int(CVideoGroupAddDialog::ViewGroup) << true << "btnOk" << readOnly;
            QTest::newRow(qPrintable("rename a view" + where))
                << int(CVideoGroupAddDialog::View) << true << "btnOk" << readOnly;
        }
    }
    void aNameNotWrittenKeepsItsDialog()
    {
        QFETCH(int, kind);
        QFETCH(bool, rename);
        QFETCH(QString, button);
        QFETCH(bool, readOnly);
        WriteViews(kTwoGroups);
        // The bytes before the click, compared at the end to show nothing was written.
        const QByteArray before = [] {
            QFile file(XMLViewInfo::FilePath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        CVideoGroupAddDialog dialog;
        dialog.SetKind(kind);
        if (rename) {
            dialog.SetRenameMode();
            // Id 11 is view "day" and id 10 is group "ten".
            dialog.m_nId = kind == CVideoGroupAddDialog::View ? 11 : 10;
        }
        QSignalSpy updates(&dialog, &CVideoGroupAddDialog::sig_updateView);
        // The dialog is shown so the visibility check below means it stayed open, not that it was
        // never opened.
        dialog.show();
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("lineGroudName"));
        name->setText(QStringLiteral("renamed"));
        {
            UnwritableFolder unwritable(m_dir->path(), readOnly);
            if (!unwritable.Ready())
                QSKIP(qPrintable("the folder cannot be made read-only here: " + unwritable.Why()));
            // The click happens inside the scope, so the write is attempted while the folder
            // refuses it.
            dialog.findChild<QPushButton *>(button)->click();
        }
        QCOMPARE(Hint(&dialog), Tr("LiveView.The change could not be saved."));
        QVERIFY(dialog.isVisible());
        QCOMPARE(name->text(), QStringLiteral("renamed"));
        QCOMPARE(updates.size(), 0);
        QFile file(XMLViewInfo::FilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // A device group name must fit its record: 63 bytes of UTF-8 at most.
    void deviceGroupNamesFitTheirRecord()
    {
        CVideoGroupAddDialog dialog;
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("lineGroudName"));
        // U+00E9 takes two bytes in UTF-8: 31 of them make 62 bytes, plus 'a' makes 63, the limit;
        // one more character would make 64 and is refused, leaving the text as it was.
        const QString fits = QString(31, QChar(0x00e9)) + QLatin1Char('a'); // 63 bytes
        name->setText(fits);
        QCOMPARE(name->text(), fits);
        name->setText(fits + QLatin1Char('b'));
        QCOMPARE(name->text(), fits);
    }
};

// QTEST_MAIN creates the application and runs each private slot; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSavedViews)
#include "TestSavedViews.moc"

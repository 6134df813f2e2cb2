#pragma once
// The program on the device simulator as a newcomer starts it: the demo's data-folder maker does
// the set-up and lists the simulator's devices in "data.xml", the operator logs in with the demo
// password and the main window opens as the program opens it, on its start page.

#include "engine/CDevTalkMdl.h"
#include "engine/CLogicMdl.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/DemoInstallation.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CDeviceTreeWidget.h"

#include <QAbstractButton>
#include <QTabBar>
#include <QtTest>
#include <memory>

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin(const char *file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char *file, int line);
#endif

namespace ProgramFixture {

// The window records are GUI and pump state without a lock: a test peeks at them between the
// pump's writes, and the thread sanitizer is told to leave these reads (and only these) out.
template <typename Read>
auto Peek(Read read)
{
#if defined(__SANITIZE_THREAD__)
    struct Scope
    {
        Scope() { AnnotateIgnoreReadsBegin(__FILE__, __LINE__); }
        ~Scope() { AnnotateIgnoreReadsEnd(__FILE__, __LINE__); }
    } scope;
#endif
    return read();
}

const int kWait = 60000;

// One simulated device of `family` and `kind` named `name`, with the demo's user and a small picture.
inline QString Device(const QString &name, const QString &family, const QString &kind, int channels)
{
    return QStringLiteral("name=\"%1\" family=\"%2\" kind=\"%3\" channels=\"%4\" user=\"admin\" password=\"admin\" "
                          "width=\"352\" height=\"288\"")
        .arg(name, family, kind)
        .arg(channels);
}

// The main window as the program opens it, on its start page, or with `lastPages` on the pages of
// "LastPage.xml" (the restore then logs every device in).
inline std::unique_ptr<FatherTabWidget> OpenMainWindow(bool lastPages = false)
{
    std::unique_ptr<FatherTabWidget> window(new FatherTabWidget(nullptr, &StartRegistry()));
    window->setWindowTitle(QStringLiteral("Korvel VMS"));
    window->resize(1024, 768);
    if (lastPages)
        window->RestoreLastPage();
    else
        window->AddNewTab();
    window->show();
    return window;
}

inline bool DeviceLoggedIn(int deviceId)
{
    return CDataCenter::GetInstance()->GetDeviceLoginState(deviceId) == 2;
}

// The device the talk module holds a talk with; 0 when none.
inline int TalkingDevice()
{
    auto *router = dynamic_cast<CLogicMdl *>(CAppContext::GetInstance()->GetLogicMdl());
    return router && router->DevTalkMdl() ? router->DevTalkMdl()->TalkingDevice() : -1;
}

// The whole start: simulator, data folder (in skin 1 or 2), login, main window. Null when a step failed.
inline std::unique_ptr<FatherTabWidget> Start(DevsimTestProcess &sim, const QStringList &devices, int skin = 1)
{
    if (!sim.start(devices) || !ReadyDemoInstallation(sim.dir.filePath(QStringLiteral("catalogue.xml")), skin)
        || !StartDemoProgram())
        return nullptr;
    return OpenMainWindow();
}

// The item of the node of that kind (OrgTreeNode::Device, Group) and name in a live page's tree;
// null when there is none.
inline QTreeWidgetItem *NodeItem(COrganizationswnd *tree, int nodeType, const QString &name)
{
    for (QTreeWidgetItemIterator it(tree->Devicetree()); *it; ++it) {
        const OrgTreeNode *node = COrgTreeItem::NodeOf(*it);
        if (node && node->nodeType == nodeType && (*it)->text(0) == name)
            return *it;
    }
    return nullptr;
}

// The item of the device of that name in a live page's tree; null when there is none.
inline QTreeWidgetItem *DeviceItem(COrganizationswnd *tree, const QString &name)
{
    return NodeItem(tree, OrgTreeNode::Device, name);
}

// Live streams the simulator sends, all devices together; -1 when it cannot say.
// The page of a kind: the open one, or the one its start-page tile opens on a new tab.
inline QWidget *PageOf(FatherTabWidget &window, tab_type type, const QString &tile)
{
    if (QWidget *page = CGuiCenter::GetInstance()->PeekPage(type))
        return page;
    window.AddNewTab();
    if (auto *button = window.currentWidget()->findChild<QAbstractButton *>(tile))
        button->click();
    return CGuiCenter::GetInstance()->PeekPage(type);
}

// Brings `page` to the front as the operator does, by a click on its tab; false when it has none.
inline bool ClickPageTab(FatherTabWidget &window, QWidget *page)
{
    const int index = window.indexOf(page);
    if (index < 0)
        return false;
    QTabBar *bar = window.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    return window.currentWidget() == page;
}

inline int SimulatorStreams(const DevsimTestProcess &sim)
{
    std::vector<devsim::DevsimStreamStats> all;
    if (devsim::DevsimClient::streamStatsOnce(std::string(), &all, sim.servicePort) != 0)
        return -1;
    return int(all.size());
}

inline CPlayWndInfo *LiveRecord(int page, int window)
{
    return CAppContext::GetInstance()->GetPreviewWnd(page, window);
}

// Closes every live window that still plays, waits until each is closed, then the main window.
inline void Finish(std::unique_ptr<FatherTabWidget> &window)
{
    if (!window)
        return;
    CAppContext *context = CAppContext::GetInstance();
    QList<QPair<int, int>> open;
    for (int page = 0; page < 4; ++page)
        for (int i = 0; i < 75; ++i)
            if (CPlayWndInfo *wnd = LiveRecord(page, i))
                Peek([&] {
                    if (wnd->m_nPlayState == 1)
                        open << qMakePair(wnd->m_nDeviceId, wnd->m_nChannel);
                });
    for (const auto &channel : open)
        CRealPlayHandle::GetInstance()->CloseChannelWindows(channel.first, channel.second);
    for (const auto &channel : open)
        if (!QTest::qWaitFor(
                [&] { return Peek([&] { return !context->FindOpenPreviewWnd(channel.first, channel.second); }); },
                kWait))
            qWarning("channel %d:%d still open when the test closes", channel.first, channel.second);
    window->on_closeBtn_clicked(false, false);
    window.reset();
}

} // namespace ProgramFixture

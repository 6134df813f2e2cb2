#pragma once

#include "app/AppMetaTypes.h"
#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/ILogicRouter.h"
#include "engine/CLogicMdl.h"
#include "mainwindow/CDeviceTimeCheck.h"
#include "mainwindow/CLocalRecordStopper.h"
#include "mainwindow/CMainWindowMenu.h"
#include "mainwindow/CMainWindowTitle.h"
#include "mainwindow/CRecordProgram.h"
#include "mainwindow/CTabFamily.h"
#include "mainwindow/CTitleStrip.h"
#include "mainwindow/FatherTabWidget.h"
#include "mainwindow/ReleaseTrace.h"
#include "model/CDataCenter.h"
#include "model/UserRights.h"
#include "model/XMLDeviceInfo.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/events/CAlarmEventDialog.h"
#include "pages/liveview/CAlarmVideoDlg.h"
#include "pages/liveview/COrgTreeItem.h"
#include "video/CLogicBus.h"
#include "video/CPlaybackHandle.h"
#include "widgets/CHintDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVariantList>
#include <cstring>
#include <functional>
#include <mutex>

// A router that only keeps what the window posts, from any thread, in place of the logic layer
// (CAppContext::SetLogicRouterFactory(&KeepingRouter::Make)).
class KeepingRouter : public ILogicRouter
{
public:
    static ILogicRouter *Make() { return new KeepingRouter; }
    void SetGuiCallback(GuiMsgCallback, void *) override {}
    void PostGuiMessage(const Inner_Msg_t *msg) override
    {
        std::lock_guard<std::mutex> lock(mutex());
        posted() << *msg;
    }
    // The messages of one id posted since the last call, oldest first; the others are dropped too.
    static QList<Inner_Msg_t> Take(int msgId)
    {
        std::lock_guard<std::mutex> lock(mutex());
        QList<Inner_Msg_t> out;
        for (const Inner_Msg_t &m : posted())
            if (m.msgId == msgId)
                out << m;
        posted().clear();
        return out;
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QList<Inner_Msg_t> &posted()
    {
        static QList<Inner_Msg_t> list;
        return list;
    }
};

// A file of device `device` played in playback window `wnd` by the playback controller; its play id.
inline int PlayFile(int wnd, int device)
{
    Series_Play_Info_t info;
    info.lDevID = device;
    info.nWndNo = wnd;
    info.vecFiles.resize(1);
    std::memset(info.vecFiles.data(), 0, sizeof(VG_Record_File_Info));
    CPlaybackHandle::GetInstance()->StartFilePlayback(&info);
    return info.lPlayID;
}

// The test program's own tree: bin/ with the program, Organization/ beside it. A benchmark that runs
// from a copy of its tree names the copy in KORVEL_RUN_TREE.
inline QString WindowTree()
{
    const QString copy = qEnvironmentVariable("KORVEL_RUN_TREE");
    return copy.isEmpty() ? QStringLiteral(KORVEL_WINDOW_TREE) : copy;
}

inline QString WindowDataDir()
{
    return WindowTree() + QStringLiteral("/Organization");
}

// A fresh data folder with a "Config.ini" of the given skin and extra lines; call it before the
// first CAppContext::GetInstance().
inline bool PrepareDataDir(int skin, const QByteArray &extraIni = QByteArray())
{
    QDir dir(WindowDataDir());
    if (dir.exists() && !dir.removeRecursively())
        return false;
    if (!QDir().mkpath(WindowDataDir()))
        return false;
    QFile ini(WindowDataDir() + QStringLiteral("/Config.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = "[Login]\nFirst=false\n[style]\nstyle=" + QByteArray::number(skin) + "\n" + extraIni;
    return ini.write(text) == text.size();
}

// One of the objects the main window made for a concern of its own (its title strip, menu, record
// program, ...), or a dialog of its.
template <class T>
T *HandlerOf(const FatherTabWidget &window)
{
    return window.findChild<T *>(QString(), Qt::FindDirectChildrenOnly);
}

// The alarm pop-up the main window made: a window of its own, a child of the main window.
inline CAlarmEventDialog *AlarmPopup()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *popup = qobject_cast<CAlarmEventDialog *>(widget))
            return popup;
    return nullptr;
}

// A point on an element of the main window's title strip (CTitleStrip::Button: a caption button, an
// icon, or the tab row's add and list buttons) where a click reaches it; (-1, -1) when there is none.
inline QPoint TitleStripPoint(const FatherTabWidget &window, int button)
{
    const CTitleStrip strip = HandlerOf<CMainWindowTitle>(window)->Strip();
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < window.width(); ++x)
            if (strip.CaptionAt({x, y}) == button || strip.TabRowAt({x, y}) == button)
                return {x + 1, y + 1};
    return {-1, -1};
}

// What the operator's choice "Resume last page" (Basic/Init 2) brings back at the next start: the
// pages of the last run ("LastPage.xml" tab types, in tab order), `current` shown. The only road to
// the pages no tile of the start page opens. Call it once the data folder's "Config.ini" exists.
inline bool WriteLastPages(const QList<int> &tabTypes, int current = 0)
{
    {
        QSettings ini(WindowDataDir() + QStringLiteral("/Config.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Basic/Init"), 2);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<LastPage><Page No=\"-1\" Current=\""
        + QByteArray::number(current) + "\" X=\"0\" Y=\"0\">";
    for (int type : tabTypes)
        text += "<Tab tabType=\"" + QByteArray::number(type) + "\" />";
    text += "</Page></LastPage>\n";
    QFile last(WindowDataDir() + QStringLiteral("/LastPage.xml"));
    return last.open(QIODevice::WriteOnly | QIODevice::Truncate) && last.write(text) == text.size();
}

// A fresh "data.xml" in the data folder listing the given <Device .../> elements, with the next
// free id `nextId`; call it before the data center loads.
inline bool WriteDeviceList(const QByteArray &devices, int nextId)
{
    XMLDeviceInfo::CreateDefaultFile(WindowDataDir());
    QFile file(WindowDataDir() + QStringLiteral("/data.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray xml = file.readAll();
    file.close();
    xml.replace("<DeviceInfo />", "<DeviceInfo>" + devices + "</DeviceInfo>");
    xml.replace("<GlobalID ID=\"1\" />", "<GlobalID ID=\"" + QByteArray::number(nextId) + "\" />");
    return file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size() && xml.contains(devices);
}

// The toasts on the screen, by their texts.
inline QStringList Toasts()
{
    QStringList texts;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<CHintDialog *>(widget) && widget->isVisible())
            for (const QPushButton *button : widget->findChildren<QPushButton *>())
                texts << button->text();
    return texts;
}

// The groups (<Org .../> elements) put under the root group of the data folder's "data.xml".
inline bool WriteGroupsUnderRoot(const QByteArray &groups)
{
    QFile file(WindowDataDir() + QStringLiteral("/data.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray xml = file.readAll();
    file.close();
    const int root = xml.indexOf("<Org ID=\"0\"");
    const int end = xml.indexOf("/>", root);
    if (root < 0 || end < 0)
        return false;
    xml.replace(end, 2, ">" + groups + "</Org>");
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(xml) == xml.size();
}

// The item of a live page tree's node of that kind (OrgTreeNode), id and channel; null when none.
inline QTreeWidgetItem *FindNode(QTreeWidget *tree, int nodeType, int id, int channel = 0)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const OrgTreeNode *node = COrgTreeItem::NodeOf(*it);
        if (node && node->nodeType == nodeType && node->id == id && node->channel == channel)
            return *it;
    }
    return nullptr;
}

// The operator's click on the tab of that title; false when there is none.
inline bool ClickTab(QTabWidget *tabs, const QString &title)
{
    QTabBar *bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == title) {
            const QPoint at = bar->tabRect(i).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &release);
            return tabs->currentIndex() == i;
        }
    return false;
}

// The operator's double-click on a tree item: press, release and the double-click itself.
inline void DoubleClickItem(QTreeWidget *tree, QTreeWidgetItem *target)
{
    tree->scrollToItem(target);
    const QPoint at = tree->visualItemRect(target).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &release);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &twice);
}

// What the program does before its first window: the types of queued signals and the router the
// context will make.
inline void PrepareProgram()
{
    RegisterAppMetaTypes();
    CAppContext::SetLogicRouterFactory(&CLogicMdl::CreateRouter);
}

// A window test's start: the program prepared, a router that keeps what it is sent, the program
// kept running without windows, and a fresh data folder of skin 1.
inline bool PrepareKeepingWindowProgram()
{
    PrepareProgram();
    CAppContext::SetLogicRouterFactory(&KeepingRouter::Make);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    return PrepareDataDir(1);
}

// The device list of one two-channel camera, device 7 "Cam".
inline bool WriteTwoChannelCamera()
{
    return WriteDeviceList("<Device ID=\"7\" bIp=\"0\" DevName=\"Cam\" Adress=\"127.0.0.1\" Port=\"1\" "
                           "TotalChannel=\"2\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"1\" DevType=\"4\" "
                           "OrgID=\"0\" />",
                           8);
}

// What the login dialog does before it opens the main window: the user's name and channel rights,
// then the data center loads everything (the log database among it). The users of these tests may
// open every channel, and hold the menu rights given (none: those they had); the rights tests give
// their own.
inline void LogIn(const QString &user, int menuRights = 0)
{
    CDataCenter *center = CDataCenter::GetInstance();
    center->m_strCurrentUser = user;
    CAppContext::GetInstance()->m_strUserName = user;
    CAppContext::GetInstance()->m_mapChannelRights = UserRights::AdminChannelMap();
    // The login gives the built-in administrator every menu right; pages and dialogs check them.
    if (UserRights::IsAdmin(user))
        CAppContext::GetInstance()->m_nMenuRights = UserRights::kAllMenuRights;
    else if (menuRights != 0)
        CAppContext::GetInstance()->m_nMenuRights = menuRights;
    center->LoadAll();
}

// The screenshot programs' start in their tree: the language of "Config.ini", the types and router,
// the style sheet, and the built-in administrator logged in.
// What the program prepares before its first window: language, message types, router, style sheet.
inline CAppContext *PrepareSkin(QApplication &app)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    CInitLanguage *language = CInitLanguage::GetInstance();
    language->refreshLists(programDir);
    language->init(programDir + QStringLiteral("/../Organization/Config.ini"));
    PrepareProgram();
    CAppContext *context = CAppContext::GetInstance();
    app.setStyleSheet(AppStartup::LoadStyleSheet(context->m_strQssDir, context->m_strResourceDir));
    return context;
}

// The same, then the built-in administrator's login.
inline CAppContext *StartAsAdministrator(QApplication &app)
{
    CAppContext *context = PrepareSkin(app);
    LogIn(QStringLiteral("qirnu"));
    return context;
}

// What reached the controllers, pages and signals of the main window, from any thread.
class WindowRecorder
{
public:
    struct Seen
    {
        QString receiver;
        Inner_Msg_t request; // zero for notifications and signals
        Inner_Msg_t msg;     // the reply or notification
        QVariantList args;   // signal arguments, or the values a route was given
    };

    // Routes that record; `onLiveReply` runs in the pump thread after the record.
    LogicMsgRoutes Routes(const std::function<void(const Inner_Msg_t &, const Inner_Msg_t &)> &onLiveReply = nullptr)
    {
        LogicMsgRoutes r;
        r.liveReply = [this, onLiveReply](const Inner_Msg_t &request, const Inner_Msg_t &reply) {
            add({QStringLiteral("liveReply"), request, reply, {}});
            if (onLiveReply)
                onLiveReply(request, reply);
        };
        r.liveNotify = [this](const Inner_Msg_t &msg) { add({QStringLiteral("liveNotify"), {}, msg, {}}); };
        r.configureReply = [this](const Inner_Msg_t &request, const Inner_Msg_t &reply) {
            add({QStringLiteral("configureReply"), request, reply, {}});
        };
        r.alarmPush = [this](const Inner_Msg_t &msg) { add({QStringLiteral("alarmPush"), {}, msg, {}}); };
        r.remoteConfigGetAck = [this](int seq, int result) {
            add({QStringLiteral("remoteConfigGetAck"), {}, {}, {seq, result}});
        };
        r.remoteConfigSetAck = [this](int seq, int result) {
            add({QStringLiteral("remoteConfigSetAck"), {}, {}, {seq, result}});
        };
        r.playbackReply = [this](const Inner_Msg_t &request, const Inner_Msg_t &reply) {
            add({QStringLiteral("playbackReply"), request, reply, {}});
        };
        r.playbackNotify = [this](const Inner_Msg_t &msg) { add({QStringLiteral("playbackNotify"), {}, msg, {}}); };
        r.playbackWndMessage = [this](int wnd, const QString &text) {
            add({QStringLiteral("playbackWndMessage"), {}, {}, {wnd, text}});
        };
        return r;
    }

    // Records every signal of the window whose name begins with "sig_", with its arguments.
    void WatchSignals(FatherTabWidget *window)
    {
        const QMetaObject *meta = window->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && method.name().startsWith("sig_"))
                m_spies.append(new SignalWatch(window, method, this));
        }
    }
    void StopWatching()
    {
        qDeleteAll(m_spies);
        m_spies.clear();
    }
    ~WindowRecorder() { StopWatching(); }

    QList<Seen> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QList<Seen> all = m_seen;
        m_seen.clear();
        return all;
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen.size();
    }
    void add(const Seen &seen)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.append(seen);
    }

private:
    // A QSignalSpy would record too, but only in the thread that owns it; this one records
    // wherever the signal is emitted, with the signal's name.
    class SignalWatch : public QObject
    {
    public:
        SignalWatch(QObject *sender, const QMetaMethod &signal, WindowRecorder *recorder)
            : m_signal(signal), m_recorder(recorder)
        {
            // The one method past QObject's own is this watch's; qt_metacall receives it.
            QMetaObject::connect(sender, signal.methodIndex(), this, metaObject()->methodCount(), Qt::DirectConnection);
        }
        int qt_metacall(QMetaObject::Call call, int id, void **argv) override
        {
            id = QObject::qt_metacall(call, id, argv);
            if (id < 0 || call != QMetaObject::InvokeMetaMethod)
                return id;
            Seen seen;
            seen.receiver = QString::fromLatin1(m_signal.name());
            for (int i = 0; i < m_signal.parameterCount(); ++i) {
                const int type = m_signal.parameterType(i);
                seen.args << (type == QMetaType::UnknownType ? QVariant() : QVariant(type, argv[i + 1]));
            }
            m_recorder->add(seen);
            return -1;
        }

    private:
        QMetaMethod m_signal;
        WindowRecorder *m_recorder;
    };

    std::mutex m_mutex; // a standard mutex: visible to the thread sanitizer
    QList<Seen> m_seen;
    QList<SignalWatch *> m_spies;
};

#pragma once
// A logic bus for tests, as the program hands one to the controllers and pages: its router keeps a
// copy of every message posted to it, and hands each on to a real router when it is given one.

#include <QList>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "app/CAppContext.h"
#include "app/ILogicRouter.h"
#include "model/UserRights.h"
#include "video/CLogicBus.h"
#include "video/ILogicSink.h"

class RecordingRouter : public ILogicRouter
{
public:
    void SetGuiCallback(GuiMsgCallback callback, void *user) override
    {
        m_callback = callback;
        m_user = user;
        if (ILogicRouter *next = m_next.load())
            next->SetGuiCallback(callback, user);
    }
    void PostGuiMessage(const Inner_Msg_t *message) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_posted.push_back(*message);
        }
        if (onPost)
            onPost(*message);
        if (ILogicRouter *next = m_next.load())
            next->PostGuiMessage(message);
    }
    // A real router behind this one (null: none); it gets the bus's callback too. Set while nothing
    // posts.
    void SetNext(ILogicRouter *next)
    {
        m_next = next;
        if (next && m_callback)
            next->SetGuiCallback(m_callback, m_user);
    }
    std::vector<Inner_Msg_t> Posted() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posted;
    }
    // A message for the GUI, handed over as the router's thread does in the program.
    void Answer(const Inner_Msg_t &msg) const
    {
        Inner_Msg_Envelope_t envelope;
        envelope.msg = msg;
        m_callback(&envelope, m_user);
    }

    // Called in the posting thread for every message, after its sequence number was written; set
    // before anything posts.
    std::function<void(const Inner_Msg_t &)> onPost;

private:
    GuiMsgCallback m_callback = nullptr;
    void *m_user = nullptr;
    std::atomic<ILogicRouter *> m_next{nullptr};
    mutable std::mutex m_mutex;
    std::vector<Inner_Msg_t> m_posted;
};

// What the dispatcher hands the main window, dropped.
class NullLogicSink : public ILogicSink
{
public:
    void PtzAnswer(const Inner_Msg_t &, Inner_Msg_t &) override {}
    void NetConfigAnswer(int, const LOGININFO &, const VG_NET_CONFIGURE &) override {}
    void NetConfigOverNetAnswer(int, const LOGININFO &, const VG_CONFIG_NET_COMMON &) override {}
    void UpgradeAnswer(int) override {}
    void SearchAnswer(int, int, int) override {}
    void CloudAnswer(int, int) override {}
    void CloudDeviceState(int) override {}
    void OlvarLoginAnswer(int, int) override {}
    void DeviceUpdated(long) override {}
    void Volume(int, int, int) override {}
    void Colour(int, int, int, int, int, int) override {}
    void ReplayChange(int, bool) override {}
    void ReplayPosition(int, int, long) override {}
    void Tip(const QString &, bool, int) override {}
    void WindowMessage(int, int, const QString &) override {}
    void OperationLog(const Inner_Msg_t &) override {}
    void AlarmLog(const Inner_Msg_t &) override {}
};

// A bus with a recording router, which the bus lets go before either goes. The program's bus serves
// a logged-in user, whose channel rights it checks: unless the test logged someone in, the rig's
// user is the built-in administrator.
class RecordingBus
{
public:
    RecordingBus()
    {
        CAppContext *context = CAppContext::GetInstance();
        if (context->m_strUserName.isEmpty() && context->m_mapChannelRights.isEmpty())
            context->m_mapChannelRights = UserRights::AdminChannelMap();
        bus.SetRouter(&router);
    }
    ~RecordingBus() { bus.TakeRouter(); }
    RecordingBus(const RecordingBus &) = delete;
    RecordingBus &operator=(const RecordingBus &) = delete;

    std::vector<Inner_Msg_t> Posted() const { return router.Posted(); }

    NullLogicSink sink;
    RecordingRouter router;
    CLogicBus bus{&sink};
};

// A stand-in's way out: the bus it hands the controllers, whose posts it keeps in `posted` (in the
// posting thread, unguarded).
class KeptBusPosts
{
public:
    KeptBusPosts()
    {
        m_logic.router.onPost = [this](const Inner_Msg_t &msg) { posted << msg; };
    }
    KeptBusPosts(const KeptBusPosts &) = delete;
    KeptBusPosts &operator=(const KeptBusPosts &) = delete;

    CLogicBus *Bus() { return &m_logic.bus; }

    QList<Inner_Msg_t> posted;

protected:
    RecordingBus m_logic;
};

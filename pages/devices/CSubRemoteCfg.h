#pragma once

#include <QWidget>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

// Hosts the remote-configuration screens: their reads and writes become configuration requests
// to the engine, each waited for in a local event loop until its own reply (or its time-out)
// comes; relogin, upgrade and the preview's live stream go to the controllers. GUI thread, except
// the two reply entries (the main window's pump) and the upgrade progress (the adapter's thread).
class CSubRemoteCfg : public QWidget
{
    Q_OBJECT
public:
    explicit CSubRemoteCfg(QWidget *parent = nullptr);
    ~CSubRemoteCfg() override;

    void ShowConfigWindow(bool show);
    void SetDevice(int deviceId);
    int deviceId() const { return m_nDeviceId; }

    void OnGetConfigAck(int seq, int command, intptr_t buffer, int result);
    void OnSetConfigAck(int seq, int command, intptr_t buffer, int result);

    static int OnGetConfig(int command, int channel, int third, void *buffer, void *user, int sixth);
    static int OnSetConfig(int command, int channel, void *buffer, void *user, intptr_t fifth);
    static void OnUpgradeProgress(int loginHandle, int unused, int first, int second, void *user);

    // The host of the one configuration page, null while there is none; its replies come here.
    static CSubRemoteCfg *Instance();
    // How long a read or write waits for its reply before it answers -1; tests shorten it.
    static void SetWaitMs(int ms);

signals:
    void sig_exit();

public slots:
    void slot_UpgradeResult(int result);

private:
    int GetConfig(int command, int channel, int third, void *buffer, int sixth);
    int SetConfig(int command, int channel, void *buffer, intptr_t fifth);
    // The preview in the screens' window: the live stream of a channel of the host's device.
    void OpenPreview(int channel, QWidget *widget, intptr_t fifth);
    void ClosePreview();
    // Waits for the reply to request `seq`; its result, -1 on time-out or when nothing was sent.
    int WaitReply(int seq);
    void Answer(int seq, int result);

    int m_nDeviceId = 0;
    std::mutex m_waitMutex;
    std::map<int, int> m_answers; // replies in, by sequence, until their wait takes them
    std::set<int> m_waiting;      // sequences still waited for
    std::set<int> m_abandoned;    // sequences whose wait timed out
};

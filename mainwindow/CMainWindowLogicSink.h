#pragma once

#include "video/ILogicSink.h"

class CEventLogWriter;
class FatherTabWidget;

// The main window as the dispatcher's sink: each answer is one of its signals, tips, window
// messages and log rows its services. Called in the pump thread.
class CMainWindowLogicSink : public ILogicSink
{
public:
    explicit CMainWindowLogicSink(FatherTabWidget *window) : m_window(window) {}
    // The writer of the log rows, handed in once it exists, before the pump starts.
    void SetEventLog(CEventLogWriter *log) { m_eventLog = log; }

    void PtzAnswer(const Inner_Msg_t &request, Inner_Msg_t &reply) override;
    void NetConfigAnswer(int result, const LOGININFO &login, const VG_NET_CONFIGURE &config) override;
    void NetConfigOverNetAnswer(int result, const LOGININFO &login, const VG_CONFIG_NET_COMMON &config) override;
    void UpgradeAnswer(int result) override;
    void SearchAnswer(int result, int count, int adapter) override;
    void CloudAnswer(int id, int result) override;
    void CloudDeviceState(int state) override;
    void OlvarLoginAnswer(int loggedIn, int result) override;
    void DeviceUpdated(long devId) override;
    void Volume(int device, int channel, int level) override;
    void Colour(int device, int channel, int brightness, int contrast, int saturation, int hue) override;
    void ReplayChange(int value, bool on) override;
    void ReplayPosition(int value, int pos, long time) override;
    void Tip(const QString &text, bool show, int type) override;
    void WindowMessage(int wnd, int type, const QString &text) override;
    void OperationLog(const Inner_Msg_t &msg) override;
    void AlarmLog(const Inner_Msg_t &msg) override;
    void LogRecords(const std::vector<Inner_Msg_t> &msgs) override;

private:
    FatherTabWidget *m_window;
    CEventLogWriter *m_eventLog = nullptr;
};

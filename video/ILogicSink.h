#pragma once

#include "SDK/common/QuvoSdk.h"
#include "msg/AlarmMsgFields.h"
#include "msg/InnerMsg.h"

#include <QString>
#include <vector>

// What the dispatcher hands the main window of the replies and notifications no controller or page
// route takes: the answers its dialogs wait for, the live page's sound and colour, tips, log rows and
// window messages. Called in the pump thread.
class ILogicSink
{
public:
    virtual ~ILogicSink() = default;

    virtual void PtzAnswer(const Inner_Msg_t &request, Inner_Msg_t &reply) = 0;
    virtual void NetConfigAnswer(int result, const LOGININFO &login, const VG_NET_CONFIGURE &config) = 0;
    virtual void NetConfigOverNetAnswer(int result, const LOGININFO &login, const VG_CONFIG_NET_COMMON &config) = 0;
    virtual void UpgradeAnswer(int result) = 0;
    virtual void SearchAnswer(int result, int count, int adapter) = 0;
    virtual void CloudAnswer(int id, int result) = 0;
    virtual void CloudDeviceState(int state) = 0;
    virtual void OlvarLoginAnswer(int loggedIn, int result) = 0;
    virtual void DeviceUpdated(long devId) = 0;
    // A live channel's sound level and picture colours: whether they are the active window's is the
    // live page's state, which the sink reads on the GUI thread.
    virtual void Volume(int device, int channel, int level) = 0;
    virtual void Colour(int device, int channel, int brightness, int contrast, int saturation, int hue) = 0;
    virtual void ReplayChange(int value, bool on) = 0;
    virtual void ReplayPosition(int value, int pos, long time) = 0;
    virtual void Tip(const QString &text, bool show, int type) = 0;
    virtual void WindowMessage(int wnd, int type, const QString &text) = 0;
    // A log message: an operation's row or an alarm's.
    virtual void OperationLog(const Inner_Msg_t &msg) = 0;
    virtual void AlarmLog(const Inner_Msg_t &msg) = 0;
    // Log messages that came one after another, in their order: a sink may write them at once.
    virtual void LogRecords(const std::vector<Inner_Msg_t> &msgs)
    {
        for (const Inner_Msg_t &msg : msgs) {
            if (int(LogRecordNotify::logType(msg)) == LogRecordNotify::OperationLogType)
                OperationLog(msg);
            else
                AlarmLog(msg);
        }
    }
};

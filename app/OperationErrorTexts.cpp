/*
 * Turns result messages into translated texts for the operator. GetOperationErrorText chooses
 * first by msgId, then by result code; each id falls back to its own unknown-error text, and ids
 * it does not list give an empty string. Open results (id 3) go through OpenResultText, and
 * LiveWindowText overrides them for a window that is waiting for its device.
 */
#include "app/OperationErrorTexts.h"

#include "app/Tr.h"
#include "msg/InnerMsg.h"
#include "msg/LiveMsgFields.h"

QString GetOperationErrorText(const Inner_Msg_t &msg)
{
    switch (msg.msgId) {
    case 16:
        switch (msg.result) {
        case -8: return Tr("toolFuction.Capture error:No power!");
        case -7: return Tr("toolFuction.Capture error:The device is removed!");
        case -6: return Tr("toolFuction.Capture error:Login device failed!");
        case -2: return Tr("toolFuction.Capture error:Disk full!");
        default: return Tr("toolFuction.Capture error:Unknown error!");
        }
    case 403:
        switch (msg.result) {
        case -10: return Tr("toolFuction.The channel is opened!");
        case -9: return Tr("toolFuction.Open file failed!");
        case -8: return Tr("toolFuction.No power!");
        case -7: return Tr("toolFuction.The device is removed!");
        default: return Tr("toolFuction.Unknown error!");
        }
    case 9: return Tr("toolFuction.Playback or download error!");
    case 3: return GetOpenChannelErrorText(msg);
    // Only stream code -1 has its own text; every other code of id 6 reads as unknown.
    case 6: return StreamNotify::code(msg) == -1 ? Tr("toolFuction.Rtsp error!") : Tr("toolFuction.Unknown error!");
    default: return QString();
    }
}

QString GetOpenChannelErrorText(const Inner_Msg_t &msg)
{
    // Example: an id-3 message whose open result is -5 yields "Network time out".
    return OpenResultText(int(OpenResultNotify::result(msg)));
}

QString OpenResultText(int result)
{
    switch (result) {
    case 0: return Tr("toolFuction.Success!");
    case -3: return Tr("toolFuction.The device is not online!");
    case -5: return Tr("toolFuction.Network time out");
    case -7: return Tr("toolFuction.Can't find the device!");
    case -11: return Tr("toolFuction.Error Happens When Open Channel");
    case -12: return Tr("toolFuction.Connect Camera Failed!");
    case -13: return Tr("toolFuction.The digi channel has not connected!");
    case -14: return Tr("toolFuction.Camera Is Opened");
    default: return Tr("toolFuction.Unknown error!");
    }
}

QString DeviceOfflineText()
{
    return Tr("toolFuction.The device is not online!");
}

QString ReconnectingText()
{
    return Tr("LiveView.Connecting device now");
}

// A result of 0 is not overridden, so a waiting window still shows the success text. An id-6
// message becomes the offline text whatever its stream code.
QString LiveWindowText(const Inner_Msg_t &msg, bool awaitingDevice)
{
    if (awaitingDevice && msg.msgId == 3 && OpenResultNotify::result(msg) != 0)
        return ReconnectingText();
    if (awaitingDevice && msg.msgId == 6)
        return DeviceOfflineText();
    return GetOperationErrorText(msg);
}

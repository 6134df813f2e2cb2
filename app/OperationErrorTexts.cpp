#include "app/OperationErrorTexts.h"

#include "app/CInitLanguage.h"
#include "msg/InnerMsg.h"
#include "msg/LiveMsgFields.h"

namespace {
QString tr(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QString::fromUtf8(key));
}
} // namespace

QString GetOperationErrorText(const Inner_Msg_t &msg)
{
    switch (msg.msgId) {
    case 16:
        switch (msg.result) {
        case -8: return tr("toolFuction.Capture error:No power!");
        case -7: return tr("toolFuction.Capture error:The device is removed!");
        case -6: return tr("toolFuction.Capture error:Login device failed!");
        case -2: return tr("toolFuction.Capture error:Disk full!");
        default: return tr("toolFuction.Capture error:Unknown error!");
        }
    case 403:
        switch (msg.result) {
        case -10: return tr("toolFuction.The channel is opened!");
        case -9: return tr("toolFuction.Open file failed!");
        case -8: return tr("toolFuction.No power!");
        case -7: return tr("toolFuction.The device is removed!");
        default: return tr("toolFuction.Unknown error!");
        }
    case 9: return tr("toolFuction.Playback or download error!");
    case 3: return GetOpenChannelErrorText(msg);
    case 6: return StreamNotify::code(msg) == -1 ? tr("toolFuction.Rtsp error!") : tr("toolFuction.Unknown error!");
    default: return QString();
    }
}

QString GetOpenChannelErrorText(const Inner_Msg_t &msg)
{
    switch (OpenResultNotify::result(msg)) {
    case 0: return tr("toolFuction.Success!");
    case -3: return tr("toolFuction.The device is not online!");
    case -5: return tr("toolFuction.Network time out");
    case -7: return tr("toolFuction.Can't find the device!");
    case -11: return tr("toolFuction.Error Happens When Open Channel");
    case -12: return tr("toolFuction.Connect Camera Failed!");
    case -13: return tr("toolFuction.The digi channel has not connected!");
    case -14: return tr("toolFuction.Camera Is Opened");
    default: return tr("toolFuction.Unknown error!");
    }
}

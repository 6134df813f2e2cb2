// CRealPlayHandle: PTZ requests for the active live window of a page.
#include "video/CRealPlayHandle.h"

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "msg/LogicMsgIds.h"
#include "model/CDataCenter.h"

namespace {

bool IsMove(int command)
{
    return (command >= PTZ_UP && command <= PTZ_RIGHT) || (command >= PTZ_UP_LEFT && command <= PTZ_DOWN_RIGHT)
           || command == PTZ_CENTER_1 || command == PTZ_CENTER_2;
}

// The stop code when the start code's function runs on the channel.
int ToggledFunction(int command, int deviceId, int channel)
{
    const PtzState::Running *running = PtzState::RunningOf(command);
    if (!running || command != running->start)
        return command;
    PtzState state;
    if (CDataCenter::GetInstance()->GetPtzState(CDataCenter::ChannelKey(deviceId, channel), &state) == 0
        && state.mode == running->mode)
        return running->stop;
    return command;
}

} // namespace

void CRealPlayHandle::PtzControl(int page, int command, int flag, int speed)
{
    CAppContext *context = CAppContext::GetInstance();
    if (page < 0 || page >= 4)
        return;
    const int window = context->m_nActiveWnd[page];
    if (window < 0)
        return;
    const CPlayWndInfo *wnd = context->GetPreviewWnd(page, window);
    if (!wnd || wnd->m_nMode != 1)
        return;
    if (speed == 0)
        speed = context->m_nPtzSpeed[page];

    Inner_Msg_t msg;
    msg.param[0] = wnd->m_nChannel;
    msg.param[6] = wnd->m_nDeviceId;
    msg.param[1] = command;
    if (IsMove(command) || (command >= PTZ_ZOOM_IN && command <= PTZ_IRIS_CLOSE)) {
        msg.msgId = IsMove(command) ? MSG_PTZ_MOVE : MSG_PTZ_LENS;
        msg.param[2] = speed;
        msg.param[8] = flag;
    } else {
        msg.msgId = MSG_PTZ_FUNCTION;
        switch (command) {
        case PTZ_GOTO_PRESET:
            if (flag != 0)
                return; // only the press counts
            msg.param[2] = context->m_nPtzPreset;
            break;
        case PTZ_RUN_TOUR:
            msg.param[2] = context->m_nPtzTour;
            msg.param[8] = flag;
            break;
        case 15:
        case 16:
            msg.param[1] = flag == 0 ? PTZ_AUX_ON : PTZ_AUX_OFF;
            msg.param[2] = command == 15 ? context->m_nPtzAux : 2;
            break;
        case 40:
            msg.param[1] = ToggledFunction(command, wnd->m_nDeviceId, wnd->m_nChannel);
            break;
        case 44:
        case 48:
            msg.param[1] = ToggledFunction(command, wnd->m_nDeviceId, wnd->m_nChannel);
            msg.param[2] = 1;
            break;
        case 42: case 43: case 45: case 46: case 47: case 49: case PTZ_AUX_ON: case PTZ_AUX_OFF:
            msg.param[2] = 1;
            break;
        default:
            return;
        }
    }
    msg.kind = MSG_KIND_REQUEST;
    Post(msg);
}

void CRealPlayHandle::PostLogicMsg(Inner_Msg_t *msg)
{
    if (msg)
        Post(*msg);
}

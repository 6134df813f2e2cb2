// CRealPlayHandle: PTZ requests for the active live window of a page.
#include "video/CRealPlayHandle.h"

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "model/CDataCenter.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LogicMsgIds.h"

namespace {

// Directions, diagonals and the two centre codes count as moves.
bool IsMove(int command)
{
    return (command >= PTZ_UP && command <= PTZ_RIGHT) || (command >= PTZ_UP_LEFT && command <= PTZ_DOWN_RIGHT)
        || command == PTZ_CENTER_1 || command == PTZ_CENTER_2;
}

// The stop code when the start code's function runs on the channel.
int ToggledFunction(int command, int deviceId, int channel)
{
    // A command without a running entry, or that is not its entry's start code, is sent unchanged.
    const PtzState::Running *running = PtzState::RunningOf(command);
    if (!running || command != running->start)
        return command;
    PtzState state;
    // The stop code replaces the start only when the stored state is read (result 0) and its mode
    // is the one the function sets.
    if (CDataCenter::GetInstance()->GetPtzState(CDataCenter::ChannelKey(deviceId, channel), &state) == 0
        && state.mode == running->mode)
        return running->stop;
    return command;
}

} // namespace

void CRealPlayHandle::PtzControl(int page, int command, int flag, int speed)
{
    CAppContext *context = CAppContext::GetInstance();
    // Only pages 0 to 3 have an active window; a negative active index means none.
    if (page < 0 || page >= 4)
        return;
    const int window = context->m_nActiveWnd[page];
    if (window < 0)
        return;
    const CPlayWndInfo *wnd = context->GetPreviewWnd(page, window);
    // Mode 1 is a window playing live video.
    if (!wnd || wnd->m_nMode != 1)
        return;
    // A zero speed takes the page's own PTZ speed.
    if (speed == 0)
        speed = context->m_nPtzSpeed[page];

    Inner_Msg_t msg;
    PtzControl::channel(msg) = wnd->m_nChannel;
    PtzControl::device(msg) = wnd->m_nDeviceId;
    PtzControl::command(msg) = command;
    // Moves and lens commands carry the speed, and the flag as their stop bit.
    if (IsMove(command) || (command >= PTZ_ZOOM_IN && command <= PTZ_IRIS_CLOSE)) {
        msg.msgId = IsMove(command) ? MSG_PTZ_MOVE : MSG_PTZ_LENS;
        PtzControl::speed(msg) = speed;
        PtzControl::stop(msg) = flag;
    } else {
        msg.msgId = MSG_PTZ_FUNCTION;
        switch (command) {
        case PTZ_GOTO_PRESET:
            if (flag != 0)
                return; // only the press counts
            PtzControl::number(msg) = context->m_nPtzPreset;
            break;
        case PTZ_RUN_TOUR:
            PtzControl::number(msg) = context->m_nPtzTour;
            PtzControl::stop(msg) = flag;
            break;
        // Codes 15 and 16 become aux on or off by the flag; 15 uses the context's aux number, 16
        // always aux 2.
        case 15:
        case 16:
            PtzControl::command(msg) = flag == 0 ? PTZ_AUX_ON : PTZ_AUX_OFF;
            PtzControl::number(msg) = command == 15 ? context->m_nPtzAux : 2;
            break;
        case 40: PtzControl::command(msg) = ToggledFunction(command, wnd->m_nDeviceId, wnd->m_nChannel); break;
        case 44:
        case 48:
            PtzControl::command(msg) = ToggledFunction(command, wnd->m_nDeviceId, wnd->m_nChannel);
            PtzControl::number(msg) = 1;
            break;
        case 42:
        case 43:
        case 45:
        case 46:
        case 47:
        case 49:
        case PTZ_AUX_ON:
        case PTZ_AUX_OFF: PtzControl::number(msg) = 1; break;
        // Any other command posts nothing.
        default: return;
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

#pragma once

#include "engine/CProcessBase.h"

class CNetSdkWrapper;
struct DEVICE_INFO;

// Worker module MODULE_CONFIGURE: PTZ presets, tours and control, the device configuration blocks,
// alarm outputs, network settings, mouse clicks, firmware upgrade and device time. The PTZ cache
// of the data center is written only after the device took the command.
class CConfigureMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_CONFIGURE };
    explicit CConfigureMdl(CLogicMdl *router);
    ~CConfigureMdl() override;

    // Channels of the screen-division mask: one bit each in 32 bits.
    enum { SCREEN_MASK_CHANNELS = 32 };
    // Action code of a mouse click from the live window's mouse type and down/up flag.
    static int MouseActionCode(int mouseType, int downUp);

protected:
    int OnRequest(const Inner_Msg_Envelope_t *envelope) override;
    int OnNotify(const Inner_Msg_Envelope_t *envelope) override;
    int OnReply(const Inner_Msg_Envelope_t *reply, const Inner_Msg_Envelope_t *request) override;

private:
    // The logged-in device of a request with its adapter; fails when either is missing.
    struct Target;
    int ReplyWith(const Inner_Msg_Envelope_t *request, int result, bool clearBuffer = false);

    int PtzPresets(const Inner_Msg_Envelope_t *envelope, const Target &target);
    int PtzSavePreset(const Inner_Msg_Envelope_t *envelope, const Target &target);
    int PtzDeletePreset(const Inner_Msg_Envelope_t *envelope, const Target &target);
    int PtzTours(const Inner_Msg_Envelope_t *envelope, const Target &target);
    int PtzTourPoint(const Inner_Msg_Envelope_t *envelope, const Target &target, bool add);
    int PtzClearTour(const Inner_Msg_Envelope_t *envelope, const Target &target);
    int PtzMove(const Inner_Msg_Envelope_t *envelope, const Target &target, bool lens);
    int PtzFunction(const Inner_Msg_Envelope_t *envelope);
    int CheckChannelConfig(const Inner_Msg_Envelope_t *envelope);
    int GenericConfig(const Inner_Msg_Envelope_t *envelope, const Target &target, bool write);
    int ChannelNames(const Inner_Msg_Envelope_t *envelope, const Target &target, bool write);
    int DigitalChannels(const Inner_Msg_Envelope_t *envelope, const Target &target, bool write);
    int ChannelSource(const Inner_Msg_Envelope_t *envelope);
    int ScreenDivision(const Inner_Msg_Envelope_t *envelope, const Target &target, bool write);
    int AlarmOutput(const Inner_Msg_Envelope_t *envelope, const Target &target);
    int SetNetwork(const Inner_Msg_Envelope_t *envelope);
    int SetNetworkOverNet(const Inner_Msg_Envelope_t *envelope);
    int Upgrade(const Inner_Msg_Envelope_t *envelope);
};

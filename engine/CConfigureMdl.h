#pragma once

#include "engine/CProcessBase.h"

#include <memory>

class CMyThread;
class CNetSdkWrapper;
struct DEVICE_INFO;

// Worker module MODULE_CONFIGURE: PTZ presets, tours and control, the device configuration blocks,
// alarm outputs, network settings, mouse clicks, firmware upgrade and device time. The PTZ cache
// of the data center is written only after the device took the command.
class CConfigureMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_CONFIGURE };
    explicit CConfigureMdl(CProcessBase *router);
    ~CConfigureMdl() override;

    // Channels of the screen-division mask: one bit each in 32 bits.
    enum { SCREEN_MASK_CHANNELS = 32 };
    // Action code of a mouse click from the live window's mouse type and down/up flag.
    static int MouseActionCode(int mouseType, int downUp);

    // Worker slots of the LAN search, and the most records one adapter search keeps.
    enum { SEARCH_SLOTS = 10, SEARCH_RECORDS = 100, SEARCH_WAIT_MS = 5000 };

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

    // The LAN search: one worker per adapter, some adapters only after others have finished.
    struct SearchContext
    {
        CConfigureMdl *module = nullptr;
        CNetSdkWrapper *adapter = nullptr;
    };
    void SearchDevices(const Inner_Msg_t &msg);
    // Starts `adapter` in the next free slot; -1 when every slot is taken.
    int StartSearchWorker(CNetSdkWrapper *adapter, int *nextSlot);
    void WaitSearchWorker(int slot);
    void SendSearchNotice(int result, int count, int adapterId);
    static void SearchWorker(intptr_t context);

    std::unique_ptr<CMyThread> m_searchThreads[SEARCH_SLOTS];
    SearchContext m_searchContexts[SEARCH_SLOTS];
};

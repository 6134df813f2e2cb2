#pragma once

#include "platform/devsim/client/DevsimClient.h"
#include "platform/vendor/NvdcNetSDK/NvdcNetSdk.h"
#include "platform/vendor/common/VendorCallGate.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The SDK_ part of NvdcNetSDK: one simulator session per login, its video controllers and PTZ
// handles. No lock of this object is held while a simulator request runs or a callback is made.
class CNvdcNet
{
public:
    static CNvdcNet &Instance();

    int Init();
    int UnInit();
    int Login(int *loginHandle, const NvdcLoginBlock *block, int waitMs);
    int Logout(int loginHandle);
    int OpenVideo(int loginHandle, int channel, int streamType, int *videoHandle);
    int SetLiveData(int videoHandle, NvdcLiveDataProc proc, void *user);
    int StartVideo(int videoHandle);
    int StopVideo(int videoHandle);
    int CloseVideo(int videoHandle);
    int VideoCtrl(int videoHandle, int control);
    int OpenPtz(int loginHandle, int channel, int *ptzHandle);
    int PtzCtrl(int ptzHandle, int command, int value, const void *block);
    int ClosePtz(int ptzHandle);

private:
    struct Controller
    {
        int handle = 0;
        int login = 0;
        int channel = 0; // from 0
        bool sub = false;
        std::atomic<int32_t> devsimStream{0};
        std::atomic<int> fps{25};
        std::mutex mutex; // guards the members below
        NvdcLiveDataProc proc = nullptr;
        void *user = nullptr;
        std::shared_ptr<VendorCallGate> running; // the gate of the running video, null when stopped
    };
    struct LoginState
    {
        int handle = 0;
        std::shared_ptr<devsim::DevsimClient> client;
    };
    struct Ptz
    {
        int login = 0;
        int channel = 0;
    };

    CNvdcNet() = default;
    ~CNvdcNet() { JoinClosers(); }
    std::shared_ptr<LoginState> FindLogin(int handle);
    std::shared_ptr<Controller> FindController(int handle);
    void OnFrame(Controller &controller, const devsim::DevsimFrame &frame);
    // Ends the running video of the controller; a close asked for on the simulator's reader
    // thread runs on a thread of its own.
    void Halt(const std::shared_ptr<Controller> &controller);
    void AddCloser(std::function<void()> close);
    void JoinClosers();

    std::mutex m_mutex;
    bool m_initialised = false;
    // The program tells devices apart by login handle whatever their family: this SDK's handles
    // keep clear of the small numbers the other families' SDKs hand out.
    int m_nextHandle = 7001;
    std::map<int, std::shared_ptr<LoginState>> m_logins;
    std::map<int, std::shared_ptr<Controller>> m_controllers;
    std::map<int, Ptz> m_ptz;
    std::vector<std::thread> m_closers;
};

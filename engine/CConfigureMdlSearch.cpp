// The LAN search of the configuration module: one worker thread per adapter.
#include "engine/CConfigureMdl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/CMyThread.h"
#include "model/CDataCenter.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "platform/os/OsText.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

namespace {
enum {
    ALL_ADAPTERS = 16,
    LOCAL_ADDRESS_OFFSET = 276,
    LOCAL_ADDRESS_SIZE = 16,
    NAME_BYTES = 32,
    WORKER_STACK = 512 * 1024
};

// The clean copy of a raw record: each text ends inside its field.
VG_SEARCH_DEVICE_INFO CleanRecord(const VG_SEARCH_DEVICE_INFO &raw)
{
    // The copy is zeroed first, so every field that is not copied below stays zero, and each text
    // is copied with its own bounds into a zeroed field.
    VG_SEARCH_DEVICE_INFO clean;
    std::memset(&clean, 0, sizeof clean);
    CopyBounded(clean.szDevName, NAME_BYTES, raw.szDevName, NAME_BYTES);
    CopyBounded(clean.szDevIP, sizeof clean.szDevIP, raw.szDevIP, sizeof raw.szDevIP);
    CopyBounded(clean.szUserName, sizeof clean.szUserName, raw.szUserName, sizeof raw.szUserName);
    CopyBounded(clean.szPassWord, sizeof clean.szPassWord, raw.szPassWord, sizeof raw.szPassWord);
    clean.dwPort = raw.dwPort;
    CopyBounded(clean.szMac, sizeof clean.szMac, raw.szMac, sizeof raw.szMac);
    clean.devcType = raw.devcType;
    clean.devcFac = raw.devcFac;
    clean.netCommon = raw.netCommon;
    return clean;
}
} // namespace

// Runs both on the module's thread and on the search workers, which call it when their adapter
// finishes; the GUI receives a count notice first and then one result per adapter.
void CConfigureMdl::SendSearchNotice(int result, int count, int adapterId)
{
    Inner_Msg_t msg; // zeroed by its constructor
    msg.msgId = MSG_NTF_SEARCH_RESULT;
    msg.kind = MSG_KIND_NOTIFY;
    msg.result = result;
    DeviceSearch::searchCount(msg) = count;
    DeviceSearch::adapter(msg) = adapterId;
    Inner_Msg_Envelope_t envelope = MakeNotify(msg, MODULE_CONFIGURE, MODULE_GUI);
    SendMessage(&envelope);
}

int CConfigureMdl::StartSearchWorker(CNetSdkWrapper *adapter, int *nextSlot)
{
    if (*nextSlot >= SEARCH_SLOTS) {
        // No slot left: the adapter still answers, as failed, so that the page's count completes.
        SendSearchNotice(-1, 0, adapter->Fac());
        return -1;
    }
    // The slot index is taken even when the thread in it turns out to be busy, so a later adapter
    // never lands on that slot in the same search.
    const int slot = (*nextSlot)++;
    CMyThread *thread = m_searchThreads[slot].get();
    if (thread->isRunning())
        return slot; // still busy with an earlier search: it is not started again
    // The thread has finished at this point; waiting for its end before reuse means the context
    // and callback below are changed only on a stopped thread.
    thread->waitForEnd();
    m_searchContexts[slot].module = this;
    m_searchContexts[slot].adapter = adapter;
    // The context lives in the module's own array, not on this stack, because the worker reads it
    // after this method has returned.
    thread->setCallback(&CConfigureMdl::SearchWorker, reinterpret_cast<intptr_t>(&m_searchContexts[slot]));
    thread->setStackSize(WORKER_STACK);
    thread->start(QThread::InheritPriority);
    return slot;
}

void CConfigureMdl::WaitSearchWorker(int slot)
{
    if (slot >= 0 && slot < SEARCH_SLOTS)
        m_searchThreads[slot]->waitForEnd();
}

void CConfigureMdl::SearchDevices(const Inner_Msg_t &msg)
{
    CSdkManager *manager = CSdkManager::GetInstance();
    const int wanted = int(DeviceSearch::adapter(msg));
    // A requested adapter equal to ALL_ADAPTERS selects every loaded adapter; any other value
    // selects only the adapter whose Fac matches.
    const bool all = wanted == ALL_ADAPTERS;
    // The loaded adapters asked for: each of them answers once, and nothing else does. An adapter
    // that is listed but did not load is not among them.
    std::vector<CNetSdkWrapper *> chosen;
    if (manager)
        for (CNetSdkWrapper *sdk = manager->FirstNetSdk(); sdk; sdk = manager->NextNetSdk())
            if (all || sdk->Fac() == wanted)
                chosen.push_back(sdk);
    // The first notice carries the number of chosen adapters with adapter id -1. With nothing
    // chosen, that count is 0 and no worker starts.
    SendSearchNotice(0, int(chosen.size()), -1);
    if (chosen.empty())
        return;
    // The manager is not null here, because chosen is empty whenever the manager is missing.
    // Adapter 3 is held back only when adapters 3 and 11 are both loaded; otherwise it starts
    // right away in the loop.
    const bool pair = manager->GetNetSdk(3) && manager->GetNetSdk(11);
    CNetSdkWrapper *three = nullptr, *five = nullptr, *one = nullptr;
    int slotOf0 = -1, slotOf5 = -1, slotOf11 = -1, next = 0;
    for (CNetSdkWrapper *sdk : chosen) {
        const int fac = sdk->Fac();
        if (fac == 5) {
            five = sdk;
        } else if (fac == 1) {
            one = sdk;
        } else if (fac == 3 && pair) {
            three = sdk;
        } else {
            const int slot = StartSearchWorker(sdk, &next);
            if (fac == 0)
                slotOf0 = slot;
            else if (fac == 11)
                slotOf11 = slot;
        }
    }
    // Adapter 3 after 11, 5 after 0 and 1 after 5: their vendors' searches disturb each other.
    if (three) {
        // A slot of -1 (adapter 11 not chosen, or not started) makes the wait do nothing. These
        // waits block the module's thread until the earlier search ends.
        WaitSearchWorker(slotOf11);
        StartSearchWorker(three, &next);
    }
    if (five) {
        WaitSearchWorker(slotOf0);
        slotOf5 = StartSearchWorker(five, &next);
    }
    if (one) {
        WaitSearchWorker(slotOf5);
        StartSearchWorker(one, &next);
    }
}

void CConfigureMdl::SearchWorker(intptr_t arg)
{
    const auto *context = reinterpret_cast<const SearchContext *>(arg);
    CConfigureMdl *module = context->module;
    CNetSdkWrapper *adapter = context->adapter;
    std::vector<VG_SEARCH_DEVICE_INFO> raw(SEARCH_RECORDS);
    // The record buffer is zeroed before the local address is placed at its fixed offset, bounded
    // to LOCAL_ADDRESS_SIZE bytes.
    std::memset(raw.data(), 0, raw.size() * sizeof(VG_SEARCH_DEVICE_INFO));
    CDataCenter *center = CDataCenter::GetInstance();
    const QByteArray local = center->GetSearchLocalAddress().toUtf8();
    char *localField = reinterpret_cast<char *>(raw.data()) + LOCAL_ADDRESS_OFFSET;
    CopyBounded(localField, LOCAL_ADDRESS_SIZE, local.constData(), size_t(local.size()));
    int found = 0;
    const bool ok = adapter->SearchDevice(raw.data(), &found, SEARCH_WAIT_MS);
    if (ok) {
        // The adapter's count is clamped into 0..SEARCH_RECORDS: a reported 150 keeps 100 records
        // and a reported -3 keeps none.
        const int kept = std::min(std::max(found, 0), int(SEARCH_RECORDS));
        for (int i = 0; i < kept; ++i)
            center->AddSearchResult(CleanRecord(raw[size_t(i)]));
    }
    // The per-adapter notice always has count 0; only the result tells success (0) from failure
    // (-1).
    module->SendSearchNotice(ok ? 0 : -1, 0, adapter->Fac());
}

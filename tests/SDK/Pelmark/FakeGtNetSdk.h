#pragma once
// A scripted gtnetsdk for unit tests of the Pelmark adapter: answers and call counts.
#include "platform/vendor/gtnetsdk/GtNetSdk.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

struct FakeGtNetSdk
{
    int loginResult = 11;
    int lastError = GT_OK;
    int openStreamResult = 21;
    int playResult = 0;           // vendor playback and download handle (0 is valid)
    std::vector<int> findAnswers; // GT_FindNextFile answers in order; then findAfter
    int findAfter = GT_FIND_NOMORE;
    std::vector<GtSearchEntry> searchEntries;
    int searchResult = -2; // -2: the number of entries

    std::atomic<int> findNextCalls{0};
    std::atomic<int> closeCalls{0};
    std::atomic<int> closeStreamCalls{0};
    std::atomic<int> fastCalls{0};
    std::atomic<int> slowCalls{0};
    std::atomic<int> lastSeek{-1};
    std::atomic<int> lastStopped{-1};
    std::atomic<int> setMessageEntryCalls{0};
    GtMessageEntry messageEntry = nullptr;
    void *messageUser = nullptr;

    // While held (for 20 s at most), GT_FindNextFile waits: a record search stays running.
    void HoldSearch();
    void ReleaseSearch();
    void WaitWhileHeld();

    static FakeGtNetSdk &Get();
    void Reset();

private:
    std::mutex m_holdMutex;
    std::condition_variable m_released;
    bool m_held = false;
};

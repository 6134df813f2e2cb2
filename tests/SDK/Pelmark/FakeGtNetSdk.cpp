/*
 * Implements the gtnetsdk C exports as stubs over one shared FakeGtNetSdk, whose fields tests set
 * to script the answers and whose call counters and last arguments they read back. Login, stream,
 * playback and download calls return the scripted results. Record search steps through findAnswers
 * and then findAfter, and device search copies searchEntries into the caller's buffer. HoldSearch
 * and ReleaseSearch can keep GT_FindNextFile blocked so that a record search stays running.
 */
#include "FakeGtNetSdk.h"

#include <algorithm>
#include <chrono>
#include <cstring>

FakeGtNetSdk &FakeGtNetSdk::Get()
{
    // A function-local static, built once on first use, so every export and every test reaches the
    // same instance.
    static FakeGtNetSdk fake;
    return fake;
}

void FakeGtNetSdk::Reset()
{
    // The hold is released first, so a GT_FindNextFile still waiting from an earlier hold wakes
    // before the next test runs.
    ReleaseSearch();
    loginResult = 11;
    lastError = GT_OK;
    openStreamResult = 21;
    playResult = 0;
    findAnswers.clear();
    findAfter = GT_FIND_NOMORE;
    searchEntries.clear();
    searchResult = -2;
    findNextCalls = closeCalls = closeStreamCalls = fastCalls = slowCalls = setMessageEntryCalls = 0;
    lastSeek = lastStopped = -1;
}

void FakeGtNetSdk::HoldSearch()
{
    std::lock_guard<std::mutex> lock(m_holdMutex);
    m_held = true;
}

void FakeGtNetSdk::ReleaseSearch()
{
    {
        std::lock_guard<std::mutex> lock(m_holdMutex);
        m_held = false;
    }
    // The notify comes after the lock is dropped, and notify_all wakes every call waiting in
    // WaitWhileHeld, not just one.
    m_released.notify_all();
}

void FakeGtNetSdk::WaitWhileHeld()
{
    // Bounded, so that an adapter that waits for its running search fails the test, not hangs it.
    std::unique_lock<std::mutex> lock(m_holdMutex);
    // The predicate is checked before waiting and after each wakeup. An unheld fake returns at
    // once, a spurious wakeup waits again, and after 20 s the call returns even if still held.
    m_released.wait_for(lock, std::chrono::seconds(20), [this] { return !m_held; });
}

namespace {
FakeGtNetSdk &F()
{
    return FakeGtNetSdk::Get();
}
} // namespace

GTNET_API int GT_Init()
{
    return 1;
}
GTNET_API void GT_Cleanup()
{
}
GTNET_API int GT_GetLastError()
{
    return F().lastError;
}
GTNET_API void GT_SetMessageEntry(GtMessageEntry entry, void *user)
{
    ++F().setMessageEntryCalls;
    F().messageEntry = entry;
    F().messageUser = user;
}
GTNET_API int GT_Login(const char *, uint16_t, const char *, const char *, GtDeviceInfo *, int *)
{
    return F().loginResult;
}
GTNET_API int GT_StartAlarmWatch(int)
{
    return 1;
}
GTNET_API int GT_StopAlarmWatch(int)
{
    return 1;
}
GTNET_API int GT_Logout(int)
{
    return 1;
}
GTNET_API int GT_OpenStream(int, int, int, int)
{
    return F().openStreamResult;
}
GTNET_API int GT_SetDataEntry(int, GtDataEntry, void *, int)
{
    return 1;
}
GTNET_API int GT_CloseStream(int)
{
    // Counts the call and then returns 1 through the comma operator; the other counting and
    // recording stubs below follow the same pattern.
    return ++F().closeStreamCalls, 1;
}
GTNET_API int GT_OpenTalk(int, GtTalkEntry, void *, int, unsigned char)
{
    return 0;
}
GTNET_API int GT_CloseTalk(int)
{
    return 0;
}
GTNET_API int GT_SendTalk(int, const char *, int)
{
    return 0;
}
GTNET_API int GT_SearchDevice(void *buffer, int size, const char *)
{
    // Copies no more entries than fit in size bytes: with 5 entries and room for 3, 3 are copied.
    // A searchResult of -2 returns that copied count; any other value is returned as it is, after
    // the copy.
    const size_t n = std::min(F().searchEntries.size(), size_t(size) / sizeof(GtSearchEntry));
    memcpy(buffer, F().searchEntries.data(), n * sizeof(GtSearchEntry));
    return F().searchResult == -2 ? int(n) : F().searchResult;
}
GTNET_API int GT_FindFile(int, int, int, int, const GtTime *, const GtTime *, int, int)
{
    return 5;
}
GTNET_API int GT_FindNextFile(int, GtFileInfo *out)
{
    // Waits first, so a held search blocks here before any answer is taken.
    F().WaitWhileHeld();
    // The atomic post-increment gives each call its own index, even across threads. Calls below
    // findAnswers.size() fill out with one motion recording named rec.h264 and return their
    // scripted answer. Later calls leave out as it is and return findAfter.
    const int i = F().findNextCalls++;
    if (i < int(F().findAnswers.size())) {
        *out = GtFileInfo{};
        strcpy(out->fileName, "rec.h264");
        out->recordType = GT_RECORD_MOTION;
        return F().findAnswers[size_t(i)];
    }
    return F().findAfter;
}
GTNET_API int GT_Close(int)
{
    return ++F().closeCalls, 1;
}
GTNET_API int GT_PlayByFile(int, const void *, int)
{
    return F().playResult;
}
GTNET_API int GT_DownloadByFile(int, const void *, const char *)
{
    return F().playResult;
}
GTNET_API int GT_PlayByTime(int, int, const GtTime *, const GtTime *, int)
{
    return F().playResult;
}
GTNET_API int GT_SetPlayEntry(int, GtDataEntry, GtPosEntry, void *)
{
    return 1;
}
GTNET_API int GT_PlayStart(int)
{
    return 1;
}
GTNET_API int GT_PlayStop(int h)
{
    return F().lastStopped = h, 1;
}
GTNET_API int GT_GetDownloadPos(int, int *total, int *position)
{
    // Reports 100 of 100 at once, so a download polled through this fake is complete on the first
    // poll.
    return *total = 100, *position = 100, 1;
}
GTNET_API int GT_PlayPause(int, int)
{
    return 1;
}
GTNET_API int GT_PlayFast(int)
{
    return ++F().fastCalls, 1;
}
GTNET_API int GT_PlaySlow(int)
{
    return ++F().slowCalls, 1;
}
GTNET_API int GT_PlaySeek(int, int perMille)
{
    return F().lastSeek = perMille, 1;
}

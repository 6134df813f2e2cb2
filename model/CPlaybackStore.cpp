/*
 * Holds process-wide maps keyed by request or session id: record queries and results behind one
 * mutex, file playback sessions behind a second, and time playback sessions behind a third. Each
 * stored result owns a heap array of file entries. SetRecordResult takes over the caller's array,
 * AppendRecordResult replaces it with a larger one, and RemoveRecordResult and the destructor free
 * it. Readers get a RecordResultCopy whose entries sit in a vector, so they stay valid after the
 * lock is released and the array is freed. FindResultFor matches a result by the device and
 * channel of its first entry.
 */
#include "model/CPlaybackStore.h"

#include <algorithm>
#include <cstring>

namespace {
CPlaybackStore *g_store = nullptr;

template <class Map>
int EraseOrFail(std::mutex &mutex, Map &map, int id)
{
    std::lock_guard<std::mutex> lock(mutex);
    // std::map::erase gives the number of entries removed, 0 or 1, so an unknown id gives -1.
    return map.erase(id) ? 0 : -1;
}
}

CPlaybackStore *CPlaybackStore::GetInstance()
{
    // Made on the first call; after ReleaseInstance the next call makes a new, empty store.
    if (!g_store)
        g_store = new CPlaybackStore();
    return g_store;
}

void CPlaybackStore::ReleaseInstance()
{
    delete g_store;
    g_store = nullptr;
}

CPlaybackStore::~CPlaybackStore()
{
    // Each stored result owns its pFiles array.
    for (auto &item : m_results)
        delete[] item.second.pFiles;
}

int CPlaybackStore::SetRecordQuery(int requestId, const RecordQueryInfo *query)
{
    if (!query)
        return -1;
    std::lock_guard<std::mutex> lock(m_resultMutex);
    m_queries[requestId] = *query;
    return 0;
}

int CPlaybackStore::GetRecordQuery(int requestId, RecordQueryInfo *out)
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    auto it = m_queries.find(requestId);
    // A null out also gives -1, even when the id is stored.
    if (it == m_queries.end() || !out)
        return -1;
    *out = it->second;
    return 0;
}

int CPlaybackStore::SetQueryStartTime(int requestId, int time)
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    auto it = m_queries.find(requestId);
    if (it == m_queries.end())
        return -1;
    it->second.tStart = time;
    return 0;
}

int CPlaybackStore::RemoveRecordQuery(int requestId)
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    // Gives 0 even for an unknown id, unlike RemoveRecordResult.
    m_queries.erase(requestId);
    return 0;
}

int CPlaybackStore::SetRecordResult(int requestId, const VG_Record_Result_Info *result)
{
    if (!result)
        return -1;
    std::lock_guard<std::mutex> lock(m_resultMutex);
    auto it = m_results.find(requestId);
    // A replaced array nobody else holds would be lost.
    if (it != m_results.end() && it->second.pFiles != result->pFiles)
        delete[] it->second.pFiles;
    // When the same array is passed again it is kept, and only the counts are updated.
    m_results[requestId] = *result;
    return 0;
}

void CPlaybackStore::CopyResult(const VG_Record_Result_Info &from, RecordResultCopy *out)
{
    out->total = from.nTotal;
    out->added = from.nAdded;
    // Copies nTotal entries. A negative total or a null array gives an empty vector; nTotal 3
    // gives three.
    out->files.assign(from.pFiles, from.pFiles + (from.pFiles ? std::max(0, from.nTotal) : 0));
}

int CPlaybackStore::GetRecordResult(int requestId, RecordResultCopy *out)
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    auto it = m_results.find(requestId);
    if (it == m_results.end() || !out)
        return -1;
    CopyResult(it->second, out);
    return 0;
}

int CPlaybackStore::RemoveRecordResult(int requestId)
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    auto it = m_results.find(requestId);
    if (it == m_results.end())
        return -1;
    delete[] it->second.pFiles;
    m_results.erase(it);
    return 0;
}

void CPlaybackStore::AppendRecordResult(int requestId, const VG_Record_File_Info *entries, int count)
{
    // Null entries or a negative count append nothing, yet still store a result whose nAdded is 0.
    count = entries ? std::max(0, count) : 0;
    std::lock_guard<std::mutex> lock(m_resultMutex);
    auto it = m_results.find(requestId);
    const int oldTotal = it == m_results.end() ? 0 : std::max(0, it->second.nTotal);
    const VG_Record_File_Info *old = it == m_results.end() ? nullptr : it->second.pFiles;
    VG_Record_Result_Info result;
    // Example: 5 stored entries plus count 3 gives a new array of 8, with the old 5 at indexes 0–4
    // and the new ones at 5–7, and nAdded 3.
    result.nTotal = oldTotal + count;
    result.nAdded = count;
    if (result.nTotal > 0) {
        result.pFiles = new VG_Record_File_Info[size_t(result.nTotal)];
        if (old && oldTotal > 0)
            std::memcpy(result.pFiles, old, sizeof(VG_Record_File_Info) * size_t(oldTotal));
        if (count > 0)
            std::memcpy(result.pFiles + oldTotal, entries, sizeof(VG_Record_File_Info) * size_t(count));
    }
    // The old array is freed only after it has been copied into the new one.
    if (it != m_results.end())
        delete[] it->second.pFiles;
    m_results[requestId] = result;
}

const VG_Record_Result_Info *CPlaybackStore::FindResultFor(int deviceId, int channel) const
{
    // Map order: the lowest request id whose first entry matches wins. Results with no entries are
    // skipped.
    for (const auto &item : m_results) {
        const VG_Record_Result_Info &r = item.second;
        if (r.nTotal <= 0 || !r.pFiles)
            continue;
        if (r.pFiles[0].dwDeviceId == uint32_t(deviceId) && r.pFiles[0].bChannel == uint8_t(channel))
            return &r;
    }
    return nullptr;
}

bool CPlaybackStore::HasRecordResultFor(int deviceId, int channel)
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    // The lock is taken here because FindResultFor reads m_results and expects it held.
    return FindResultFor(deviceId, channel) != nullptr;
}

bool CPlaybackStore::GetRecordResultFor(int deviceId, int channel, RecordResultCopy *out)
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    const VG_Record_Result_Info *found = FindResultFor(deviceId, channel);
    if (!found || !out)
        return false;
    CopyResult(*found, out);
    return true;
}

int CPlaybackStore::SetFilePlayback(int sessionId, const Series_Play_Info_t *info)
{
    if (!info)
        return -1;
    std::lock_guard<std::mutex> lock(m_fileMutex);
    m_files[sessionId] = *info;
    return 0;
}

bool CPlaybackStore::GetFilePlayback(int sessionId, Series_Play_Info_t *out)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    auto it = m_files.find(sessionId);
    if (it == m_files.end())
        return false;
    // A null out tests only whether the session exists.
    if (out)
        *out = it->second;
    return true;
}

bool CPlaybackStore::GetFilePlaybackBrief(int sessionId, FileBrief *out)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    auto it = m_files.find(sessionId);
    if (it == m_files.end())
        return false;
    const Series_Play_Info_t &info = it->second;
    // Unlike GetFilePlayback, out is written without a check, so callers must pass one.
    out->nWndNo = info.nWndNo;
    out->nFac = info.nFac;
    out->hideProgress = info.bHideProgress != 0;
    // Example: 3 files, index 2 gives 3 >= 3, the last file; index 1 gives false. An empty list
    // counts as the last file.
    out->lastFile = size_t(info.nFileIndex) + 1 >= info.vecFiles.size();
    return true;
}

int CPlaybackStore::SetFilePlaybackField(int sessionId, int value)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    auto it = m_files.find(sessionId);
    if (it == m_files.end())
        return -1;
    it->second.nFac = value;
    return 0;
}

bool CPlaybackStore::NextFilePlayback(int sessionId, Series_Play_Info_t *out)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    auto it = m_files.find(sessionId);
    if (it == m_files.end())
        return false;
    // Not checked against the list's size; the copy in out lets the caller compare the new index
    // with vecFiles.
    ++it->second.nFileIndex;
    if (out)
        *out = it->second;
    return true;
}

int CPlaybackStore::RemoveFilePlayback(int sessionId)
{
    return EraseOrFail(m_fileMutex, m_files, sessionId);
}

int CPlaybackStore::SetTimePlayback(int sessionId, const TimePlaybackInfo *info)
{
    if (!info)
        return -1;
    std::lock_guard<std::mutex> lock(m_timeMutex);
    // Replaces any session of the same id.
    m_times[sessionId] = *info;
    return 0;
}

bool CPlaybackStore::GetTimePlayback(int sessionId, TimePlaybackInfo *out)
{
    std::lock_guard<std::mutex> lock(m_timeMutex);
    auto it = m_times.find(sessionId);
    if (it == m_times.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

int CPlaybackStore::SetTimePlayFrom(int sessionId, int playFrom)
{
    std::lock_guard<std::mutex> lock(m_timeMutex);
    auto it = m_times.find(sessionId);
    if (it == m_times.end())
        return -1;
    it->second.playFrom = playFrom;
    return 0;
}

int CPlaybackStore::RemoveTimePlayback(int sessionId)
{
    return EraseOrFail(m_timeMutex, m_times, sessionId);
}

/*
 * Bridges the program's plug-in calls and gtnetsdk. Logins and live streams get adapter ids from
 * the id table, while playback and download handles are the vendor handle plus one. Vendor
 * callbacks for stream data, play data, play position and alarm messages look up their entry under
 * a mutex, copy it and call the program's callback outside the lock. Record searches run through
 * the search runner with RunSearch as its worker. Download progress comes from one polling thread:
 * StartProgressThread starts it, and PollDownloads ends it once no unfinished download is left or
 * m_stopping is set by the destructor.
 */
#include "SDK/Pelmark/CPelmarkSdk.h"

#include "platform/os/OsText.h"

#include <QThread>
#include <algorithm>
#include <cstring>
#include <vector>

std::atomic<int> CPelmarkSdk::s_progressIntervalMs{20};
std::atomic<int> CPelmarkSdk::s_notReadyLimit{2000}; // 2000 x 5 ms: ten seconds of "not ready" in a row

namespace {

// NOT_READY_PAUSE_MS paces the search loop between "not ready" answers, SEARCH_WAIT_MS is the wait
// handed to GT_FindFile, and ALARM_STATE_BYTES is the size of the state buffer passed to the alarm
// callback.
enum { NOT_READY_PAUSE_MS = 5, SEARCH_WAIT_MS = 10000, ALARM_STATE_BYTES = 32 };

// Program types 1 to 4 become schedule, manual, alarm and motion; any other value, 0 included,
// asks for all types.
int VendorRecordType(int programType)
{
    switch (programType) {
    case 1: return GT_RECORD_SCHEDULE;
    case 2: return GT_RECORD_MANUAL;
    case 3: return GT_RECORD_ALARM;
    case 4: return GT_RECORD_MOTION;
    default: return GT_RECORD_ALL;
    }
}

// Vendor types map back as alarm 0, schedule 1, manual 2 and motion 3; any other type gives 255.
uint8_t ProgramRecordType(int vendorType)
{
    switch (vendorType) {
    case GT_RECORD_ALARM: return 0;
    case GT_RECORD_MANUAL: return 2;
    case GT_RECORD_SCHEDULE: return 1;
    case GT_RECORD_MOTION: return 3;
    default: return 255;
    }
}

// The login errors the program turns into login states.
int ProgramLoginError(int vendorError)
{
    switch (vendorError) {
    case GT_ERR_PASSWORD: return -11301;
    case GT_ERR_USER: return -11302;
    case GT_ERR_LOCKED: return -11303;
    case GT_ERR_CONNECT: return 0; // network error
    case GT_ERR_TIMEOUT: return -10005;
    default: return -11306;
    }
}

uint8_t StateByte(int32_t value)
{
    // Values outside 0..255 become 0 instead of wrapping: -1 and 300 both give 0, while 7 stays 7.
    return value < 0 || value > 255 ? 0 : static_cast<uint8_t>(value);
}

// Alarm type of a vendor event that carries channel states; -1 for the others.
int ChannelEventType(int code)
{
    switch (code) {
    case GT_EVENT_VIDEO_LOSS: return ALARM_TYPE_VIDEO_LOSS;
    case GT_EVENT_MOTION: return ALARM_TYPE_MOTION;
    case GT_EVENT_BLIND: return ALARM_TYPE_VIDEO_BLIND;
    case GT_EVENT_ANALYSIS: return ALARM_TYPE_ANALYSIS;
    case GT_EVENT_FACE: return ALARM_TYPE_FACE;
    case GT_EVENT_HUMAN: return ALARM_TYPE_HUMAN;
    default: return -1;
    }
}

int ScaleToPerMille(int64_t part, int64_t whole)
{
    if (whole <= 0)
        return 0;
    // Part over whole in thousandths, clamped to 0..1000. For example, 30 of 120 gives 250, 150 of
    // 120 gives 1000 and a negative part gives 0. A whole of 0 or less returns 0 before any
    // division.
    return static_cast<int>(std::clamp<int64_t>(part * 1000 / whole, 0, 1000));
}

} // namespace

// The runner calls RunSearch for each query; the page argument goes unused, so each search reads
// up to MAX_RECORD_ENTRIES files in one pass.
CPelmarkSdk::CPelmarkSdk()
    : m_search([this](const RecordQueryInfo &query, const CRecordSearchRunner::Page &) { return RunSearch(query); })
{
}

CPelmarkSdk::~CPelmarkSdk()
{
    // Set first so the search loop and the download poll both see it and leave before the waits
    // below.
    m_stopping = true;
    m_search.Wait();
    m_progressThread.wait();
    // The thread ends with m_threadMutex released: taking it orders its last steps before the
    // members go, in a way the thread sanitizer sees too (Qt's wait is hidden from it).
    {
        std::lock_guard<std::mutex> done(m_threadMutex);
    }
    // Cleanup comes after every thread that calls into the vendor library has ended.
    GT_Cleanup();
}

const char *CPelmarkSdk::DefaultUserName()
{
    return "admin";
}

bool CPelmarkSdk::InitSDK(int adapterId)
{
    const bool ok = GT_Init() != 0;
    // This instance becomes the user pointer, which is how the static OnMessage reaches the id
    // table and the program's callbacks.
    GT_SetMessageEntry(&CPelmarkSdk::OnMessage, this);
    m_adapterId = adapterId;
    return ok;
}

int CPelmarkSdk::LoginDevice(const char *address, int port, const char *user, const char *password,
                             LoginResultBlock *info, int *error)
{
    GtDeviceInfo device = {};
    int vendorError = 0;
    const int vendorLogin = GT_Login(address, static_cast<uint16_t>(port), user, password, &device, &vendorError);
    // Zero or negative means the login failed; the reported error comes from GT_GetLastError and
    // is mapped through ProgramLoginError.
    if (vendorLogin <= 0) {
        const int lastError = GT_GetLastError();
        if (error)
            *error = ProgramLoginError(lastError);
        return 0;
    }
    if (info) {
        // Every login is reported as a single-channel IPC whatever the device is.
        info->nChannelCount = 1;
        // As the device reports them (the program bounds the count).
        info->nAlarmInCount = device.alarmInCount;
        info->nLoginInfo08 = 1;
        info->nLoginInfo12 = 1;
        info->nDevType = 2; // IPC
    }
    // Alarm watching starts before an id exists, so when no id is free it is stopped again along
    // with the logout.
    GT_StartAlarmWatch(vendorLogin);
    const int id = m_ids.Allocate();
    if (id == 0) {
        GT_StopAlarmWatch(vendorLogin);
        GT_Logout(vendorLogin);
        return 0;
    }
    m_ids.Register(id, vendorLogin);
    return id;
}

void CPelmarkSdk::Logout(int loginHandle)
{
    const int vendorLogin = m_ids.ToVendor(loginHandle);
    if (vendorLogin < 0)
        return;
    GT_StopAlarmWatch(vendorLogin);
    GT_Logout(vendorLogin);
    // The id is freed only after the vendor logout, so Allocate cannot hand it to a new login
    // while the old one is still open.
    m_ids.Release(loginHandle);
}

int CPelmarkSdk::StartRealPlay(int loginHandle, int channel, int streamType, int reserved, StreamDataCallback cb,
                               void *user, int *error)
{
    const int vendorLogin = m_ids.ToVendor(loginHandle);
    if (vendorLogin < 0)
        return 0;
    // Stream types 2, 3 and 4 ask for the sub stream; any other type asks for the main stream.
    const int subStream = (streamType >= 2 && streamType <= 4) ? 1 : 0;
    const int vendorStream = GT_OpenStream(vendorLogin, channel, reserved, subStream);
    if (vendorStream == 0) {
        if (error)
            *error = QUVO_ERR_LOGIN_OR_STREAM_REFUSED;
        return 0;
    }
    const int id = m_ids.Allocate();
    if (id == 0) {
        GT_CloseStream(vendorStream);
        return 0;
    }
    m_ids.Register(id, vendorStream);
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        // Keyed by the vendor stream handle that OnStreamData receives, and holding the adapter id
        // the program knows the stream by.
        m_liveTable[vendorStream] = PelmarkLiveEntry{cb, user, id};
    }
    // The data entry is set only after the table entry exists, so the first frame finds it.
    GT_SetDataEntry(vendorStream, &CPelmarkSdk::OnStreamData, this, 0);
    return id;
}

int CPelmarkSdk::StopRealPlay(int streamHandle)
{
    const int vendorStream = m_ids.ToVendor(streamHandle);
    if (vendorStream < 0)
        return 0;
    const int ok = GT_CloseStream(vendorStream);
    // A close the vendor refuses is of a stream it no longer has (its login was logged out or its
    // connection lost): the id goes too, or every lost device would keep its streams' ids for good
    // and the table would run out of ids for logins and streams alike.
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        m_liveTable.erase(vendorStream);
    }
    m_ids.Release(streamHandle);
    // The id and table entry are gone whatever the vendor answered; only the close result is
    // passed back.
    return ok;
}

void CPelmarkSdk::OnStreamData(int handle, int dataType, const char *data, int length, void *user)
{
    auto *self = static_cast<CPelmarkSdk *>(user);
    PelmarkLiveEntry entry;
    {
        std::lock_guard<std::mutex> lock(self->m_streamMutex);
        auto it = self->m_liveTable.find(handle);
        if (it == self->m_liveTable.end())
            return;
        // Copied out so the program's callback runs without m_streamMutex held; data for a stream
        // stopped meanwhile finds no entry and is dropped.
        entry = it->second;
    }
    if (entry.callback)
        entry.callback(entry.streamId, dataType, data, length, entry.user);
}

int CPelmarkSdk::StartTalk(int loginHandle, TalkDataCallback cb, void *user)
{
    const int vendorLogin = m_ids.ToVendor(loginHandle);
    if (vendorLogin < 0)
        return 0;
    // The vendor talk handle is returned unmapped, and StopTalk and SendTalkData take it back as
    // it is.
    return GT_OpenTalk(vendorLogin, cb, user, 0, 0);
}

bool CPelmarkSdk::StopTalk(int talkHandle)
{
    return GT_CloseTalk(talkHandle) != 0;
}

int CPelmarkSdk::SendTalkData(int talkHandle, const char *data, int length)
{
    if (!data || length <= 0)
        return 0;
    return GT_SendTalk(talkHandle, data, length) ? length : 0;
}

int CPelmarkSdk::QueryRecordFile(const RecordQueryInfo *query, RecordQueryCallback cb, void *user)
{
    if (!query)
        return -1;
    // Every record operation hands the vendor the login handle the adapter id stands for.
    RecordQueryInfo vendorQuery = {};
    // Only the first RECORD_QUERY_ADAPTER_BYTES are copied; the rest of vendorQuery stays zeroed.
    memcpy(&vendorQuery, query, RECORD_QUERY_ADAPTER_BYTES);
    // An unknown login becomes -1, which RunSearch answers with an empty result and no vendor
    // call.
    vendorQuery.nLoginHandle = m_ids.ToVendor(query->nLoginHandle);
    return m_search.Start(&vendorQuery, cb, user);
}

CRecordSearchRunner::Answer CPelmarkSdk::RunSearch(const RecordQueryInfo &query)
{
    CRecordSearchRunner::Answer answer;
    // Entries are sized up front, and answer.count says how many of them are filled.
    answer.entries.resize(MAX_RECORD_ENTRIES);
    const GtTime start = GtTimeFromEpoch(query.tStart);
    const GtTime end = GtTimeFromEpoch(query.tEnd);
    const int find = query.nLoginHandle < 0
        ? -1
        : GT_FindFile(query.nLoginHandle, query.nChannel, VendorRecordType(query.nRecordType), 0, &start, &end, 0,
                      SEARCH_WAIT_MS);
    if (find < 0)
        return answer;
    int count = 0;
    int notReady = 0;
    const int notReadyLimit = s_notReadyLimit;
    // The loop ends after 60 files, on destruction, on any answer that is neither found nor not
    // ready, or after too many not-ready answers in a row.
    while (count < MAX_RECORD_ENTRIES && !m_stopping) {
        GtFileInfo file = {};
        const int found = GT_FindNextFile(find, &file);
        if (found == GT_FIND_NOT_READY) {
            if (++notReady > notReadyLimit)
                break;
            QThread::msleep(NOT_READY_PAUSE_MS);
            continue;
        }
        if (found != GT_FIND_FOUND)
            break;
        // The counter restarts after each file found, so the limit bounds one unbroken wait, not
        // the whole search.
        notReady = 0;
        VG_Record_File_Info &e = answer.entries[count++];
        e.dwDeviceId = query.dwDeviceId;
        // Only the low byte of the channel is kept.
        e.bChannel = static_cast<uint8_t>(query.nChannel);
        e.bPicture = 0;
        e.bRecordType = ProgramRecordType(file.recordType);
        e.tStart = static_cast<quvo_time_t>(GtTimeToEpoch(file.start));
        e.tEnd = static_cast<quvo_time_t>(GtTimeToEpoch(file.end));
        CopyBounded(e.szFileName, sizeof e.szFileName, file.fileName, sizeof file.fileName);
        e.dwFileSize = file.fileSize;
    }
    // Every way out of the loop reaches this close of the find handle.
    GT_Close(find);
    answer.count = count;
    return answer;
}

int CPelmarkSdk::OpenPlayback(int vendorHandle, PelmarkPlayEntry entry)
{
    // The program sees the vendor handle plus one, so vendor handle 0 becomes 1 and is not
    // mistaken for the 0 that means failure. Every control call subtracts one again.
    entry.reportedHandle = vendorHandle + 1;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        // The entry exists before playback starts, so the first data or position callback finds
        // it.
        m_playTable[vendorHandle] = entry;
    }
    // Downloads get no data or position entry; their progress comes from the polling thread.
    if (entry.kind != PelmarkPlayEntry::DOWNLOAD)
        GT_SetPlayEntry(vendorHandle, &CPelmarkSdk::OnPlayData, &CPelmarkSdk::OnPlayPos, this);
    if (!GT_PlayStart(vendorHandle)) {
        // A refused start is undone with the close call that matches the kind, and its entry is
        // removed.
        if (entry.kind == PelmarkPlayEntry::DOWNLOAD)
            GT_Close(vendorHandle);
        else
            GT_PlayStop(vendorHandle);
        RemovePlayEntry(vendorHandle);
        return 0;
    }
    return entry.reportedHandle;
}

bool CPelmarkSdk::FindPlayEntry(int vendorHandle, PelmarkPlayEntry *out)
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    auto it = m_playTable.find(vendorHandle);
    if (it == m_playTable.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

void CPelmarkSdk::RemovePlayEntry(int vendorHandle)
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_playTable.erase(vendorHandle);
}

int CPelmarkSdk::PlaybackByRecordFile(int loginHandle, const VG_Record_File_Info *file, PlayPosCallback posCb,
                                      StreamDataCallback dataCb, void *user)
{
    const int vendorLogin = m_ids.ToVendor(loginHandle);
    if (vendorLogin < 0 || !file)
        return 0;
    const int vendorHandle = GT_PlayByFile(vendorLogin, file, 0);
    if (vendorHandle < 0)
        return 0;
    // The file size is capped at INT32_MAX so it fits the int total that OnPlayPos scales into.
    const int total = static_cast<int>(std::min<uint32_t>(file->dwFileSize, INT32_MAX));
    return OpenPlayback(vendorHandle,
                        PelmarkPlayEntry::Make(PelmarkPlayEntry::FILE_PLAYBACK, dataCb, posCb, user, total));
}

int CPelmarkSdk::PlaybackByTime(int loginHandle, int channel, quvo_time_t start, quvo_time_t end, PlayPosCallback posCb,
                                StreamDataCallback dataCb, void *user)
{
    const int vendorLogin = m_ids.ToVendor(loginHandle);
    // An empty or reversed range fails before any vendor call.
    if (vendorLogin < 0 || end <= start)
        return 0;
    const GtTime from = GtTimeFromEpoch(start);
    const GtTime to = GtTimeFromEpoch(end);
    const int vendorHandle = GT_PlayByTime(vendorLogin, channel, &from, &to, 0);
    if (vendorHandle < 0)
        return 0;
    // The total is the range length, so 10:00 to 10:05 gives 300. startTime keeps the start so
    // that seeks by time can be measured from it.
    PelmarkPlayEntry entry = PelmarkPlayEntry::Make(PelmarkPlayEntry::TIME_PLAYBACK, dataCb, posCb, user, end - start);
    entry.startTime = start;
    return OpenPlayback(vendorHandle, entry);
}

int CPelmarkSdk::DownLoadByRecordFile(int loginHandle, const VG_Record_File_Info *file, const char *localPath,
                                      PlayPosCallback posCb, void *user)
{
    const int vendorLogin = m_ids.ToVendor(loginHandle);
    if (vendorLogin < 0 || !file || !localPath)
        return 0;
    const int vendorHandle = GT_DownloadByFile(vendorLogin, file, localPath);
    if (vendorHandle < 0)
        return 0;
    // A total of 100 matches the scale PollDownloads reports against, where a position of 100
    // means finished.
    const int handle =
        OpenPlayback(vendorHandle, PelmarkPlayEntry::Make(PelmarkPlayEntry::DOWNLOAD, nullptr, posCb, user, 100));
    // The thread starts only for a download that really began; a thread already running picks up
    // the new entry on its next pass.
    if (handle)
        StartProgressThread();
    return handle;
}

void CPelmarkSdk::OnPlayData(int handle, int dataType, const char *data, int length, void *user)
{
    auto *self = static_cast<CPelmarkSdk *>(user);
    PelmarkPlayEntry entry;
    if (!self->FindPlayEntry(handle, &entry) || !entry.dataCallback)
        return;
    entry.dataCallback(entry.reportedHandle, dataType, data, length, entry.user);
}

void CPelmarkSdk::OnPlayPos(int handle, int total, int position, void *user)
{
    auto *self = static_cast<CPelmarkSdk *>(user);
    PelmarkPlayEntry entry;
    if (!self->FindPlayEntry(handle, &entry) || !entry.posCallback)
        return;
    // The vendor counts bytes; the program gets bytes of the file or seconds of the range.
    int scaled = -1;
    // The vendor position is scaled into the entry's total. For example, 500 of 1000 bytes in a
    // 300-second range reports 150. A vendor total of 0 reports 0, and a negative position stays
    // -1.
    if (position >= 0)
        scaled = total > 0 ? static_cast<int>(static_cast<int64_t>(position) * entry.total / total) : 0;
    entry.posCallback(entry.reportedHandle, entry.total, scaled, entry.user);
}

void CPelmarkSdk::StartProgressThread()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    // PollDownloads clears the flag under this same lock, so either the running thread sees the
    // new download or a new thread starts.
    if (m_progressRunning)
        return;
    m_progressRunning = true;
    // Waits for a thread that has cleared the flag but not yet returned before the thread object
    // is reused.
    m_progressThread.wait();
    m_progressThread.setCallback(&CPelmarkSdk::ProgressThreadMain, reinterpret_cast<intptr_t>(this));
    m_progressThread.start(QThread::InheritPriority);
}

void CPelmarkSdk::ProgressThreadMain(intptr_t self)
{
    // self is the instance that StartProgressThread passed in as an intptr_t.
    reinterpret_cast<CPelmarkSdk *>(self)->RunProgress();
}

void CPelmarkSdk::RunProgress()
{
    while (PollDownloads())
        QThread::msleep(static_cast<unsigned long>(s_progressIntervalMs.load()));
}

// One pass over every running download; false (and the thread ends) when none is left.
bool CPelmarkSdk::PollDownloads()
{
    std::vector<int> handles;
    {
        std::lock_guard<std::mutex> threadLock(m_threadMutex);
        // The lock order is m_threadMutex, then m_streamMutex. The flag is cleared in the same
        // section that finds nothing left, so a download added after this check starts a fresh
        // thread.
        std::lock_guard<std::mutex> lock(m_streamMutex);
        for (const auto &item : m_playTable) {
            if (item.second.kind == PelmarkPlayEntry::DOWNLOAD && !item.second.finished)
                handles.push_back(item.first);
        }
        if (handles.empty() || m_stopping) {
            m_progressRunning = false;
            return false;
        }
    }
    for (int vendorHandle : handles) {
        int total = 0;
        int position = 0;
        // A failed position read skips that download for this pass only.
        if (!GT_GetDownloadPos(vendorHandle, &total, &position))
            continue;
        // Held across the callback so StopDownLoad can wait for a report that is under way.
        std::lock_guard<std::mutex> callLock(m_progressCallMutex);
        PelmarkPlayEntry entry;
        {
            std::lock_guard<std::mutex> lock(m_streamMutex);
            auto it = m_playTable.find(vendorHandle);
            // An entry stopped or finished since the snapshot was taken is skipped.
            if (it == m_playTable.end() || it->second.finished)
                continue;
            // A position of 100 or more marks the download finished: its report carries -1 and it
            // is not polled again, though its entry stays until StopDownLoad.
            it->second.finished = position >= 100;
            entry = it->second;
        }
        if (entry.posCallback)
            entry.posCallback(entry.reportedHandle, 100, entry.finished ? -1 : position, entry.user);
    }
    return true;
}

bool CPelmarkSdk::PlaybackControl(int playHandle, int direction, int level)
{
    // Speed is kept as a step count. Starting at step 0, direction 1 with level 2 calls
    // GT_PlayFast twice; a later direction 0 with level 1 goes from 2 to -1 with three GT_PlaySlow
    // calls.
    const int vendorHandle = playHandle - 1;
    int current = 0;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        auto it = m_playTable.find(vendorHandle);
        if (it == m_playTable.end() || it->second.kind == PelmarkPlayEntry::DOWNLOAD)
            return false;
        current = it->second.speedStep;
        // Direction 1 is faster by level doublings (level 0 = normal), direction 0 slower by level halvings.
        it->second.speedStep = direction ? level : -level;
    }
    const int target = direction ? level : -level;
    bool ok = true;
    for (; current < target; ++current)
        ok = GT_PlayFast(vendorHandle) != 0 && ok;
    for (; current > target; --current)
        ok = GT_PlaySlow(vendorHandle) != 0 && ok;
    return ok;
}

bool CPelmarkSdk::PausePlayback(int playHandle, bool pause)
{
    PelmarkPlayEntry entry;
    if (!FindPlayEntry(playHandle - 1, &entry) || entry.kind == PelmarkPlayEntry::DOWNLOAD)
        return false;
    return GT_PlayPause(playHandle - 1, pause ? 1 : 0) != 0;
}

bool CPelmarkSdk::SeekPlayBack(int playHandle, int time, int offset)
{
    PelmarkPlayEntry entry;
    if (!FindPlayEntry(playHandle - 1, &entry) || entry.kind == PelmarkPlayEntry::DOWNLOAD)
        return false;
    // Time playback seeks by seconds from startTime and file playback by byte offset, both as
    // thousandths of the total. For example, 10:01 in a 10:00 to 10:05 range is 60 of 300, giving
    // 200.
    const int perMille = entry.kind == PelmarkPlayEntry::TIME_PLAYBACK
        ? ScaleToPerMille(static_cast<int64_t>(time) - entry.startTime, entry.total)
        : ScaleToPerMille(offset, entry.total);
    return GT_PlaySeek(playHandle - 1, perMille) != 0;
}

bool CPelmarkSdk::StopPlayback(int playHandle)
{
    PelmarkPlayEntry entry;
    if (!FindPlayEntry(playHandle - 1, &entry) || entry.kind == PelmarkPlayEntry::DOWNLOAD)
        return false;
    const bool ok = GT_PlayStop(playHandle - 1) != 0;
    // The entry stays when the vendor refuses the stop, so the handle can still be used.
    if (ok)
        RemovePlayEntry(playHandle - 1);
    return ok;
}

bool CPelmarkSdk::StopDownLoad(int downloadHandle)
{
    PelmarkPlayEntry entry;
    if (!FindPlayEntry(downloadHandle - 1, &entry) || entry.kind != PelmarkPlayEntry::DOWNLOAD)
        return false;
    const bool ok = GT_Close(downloadHandle - 1) != 0;
    if (ok) {
        RemovePlayEntry(downloadHandle - 1);
        // A progress report already under way ends before the stop returns.
        if (QThread::currentThread() != &m_progressThread) {
            // Skipped on the progress thread itself, where the running callback already holds this
            // mutex and locking it again would block on itself.
            m_progressCallMutex.lock();
            m_progressCallMutex.unlock();
        }
    }
    return ok;
}

bool CPelmarkSdk::SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count)
{
    std::vector<GtSearchEntry> found(GT_SEARCH_MAX_ENTRIES);
    // The vendor fills at most GT_SEARCH_MAX_ENTRIES entries of the local buffer.
    const int vendorCount = GT_SearchDevice(found.data(), GT_SEARCH_BUFFER_SIZE, "0.0.0.0");
    if (count)
        *count = vendorCount;
    if (vendorCount <= 0 || !out) {
        GT_GetLastError();
        return false;
    }
    int written = 0;
    // Bounded by the vendor count, by the local buffer and by SEARCH_DEVICE_MAX rows of out.
    for (int i = 0; i < std::min<int>(vendorCount, GT_SEARCH_MAX_ENTRIES) && written < SEARCH_DEVICE_MAX; ++i) {
        const GtSearchEntry &e = found[i];
        // Entries with an empty MAC are skipped and take no row.
        if (e.mac[0] == '\0')
            continue;
        VG_SEARCH_DEVICE_INFO &r = out[written++];
        r.devcType = 2;
        // devcFac carries the adapter id given to InitSDK.
        r.devcFac = static_cast<uint32_t>(m_adapterId);
        CopyBounded(r.szDevIP, sizeof r.szDevIP, e.address, sizeof e.address);
        CopyBounded(r.szMac, sizeof r.szMac, e.mac, sizeof e.mac);
        r.dwPort = static_cast<uint32_t>(e.port);
        // Cleared before the default name is copied so no old bytes remain; the password stays all
        // zero.
        memset(r.szUserName, 0, sizeof r.szUserName);
        CopyBounded(r.szUserName, sizeof r.szUserName, DefaultUserName());
        memset(r.szPassWord, 0, sizeof r.szPassWord);
    }
    if (count)
        *count = written;
    return true;
}

void CPelmarkSdk::SetMessageCallback(int type, void *callback, void *user)
{
    if (type == MSG_CALLBACK_ALARM) {
        bool remove = false;
        {
            std::lock_guard<std::mutex> lock(m_messageMutex);
            m_messageCallback = reinterpret_cast<AlarmMessageCallback>(callback);
            m_messageUser = user;
            // The vendor message entry is removed at the first null alarm callback only, and
            // nothing here sets it again.
            remove = !callback && !m_messageEntryRemoved;
            if (remove)
                m_messageEntryRemoved = true;
        }
        if (remove)
            GT_SetMessageEntry(nullptr, nullptr);
    } else if (type == MSG_CALLBACK_DISCONNECT) {
        std::lock_guard<std::mutex> lock(m_messageMutex);
        m_disconnectCallback = reinterpret_cast<DisconnectCallback>(callback);
        m_disconnectUser = user;
    }
}

void CPelmarkSdk::OnMessage(int command, int loginHandle, const GtAlarmEvent *event, int length, void *user)
{
    auto *self = static_cast<CPelmarkSdk *>(user);
    // Events for a vendor login with no adapter id, such as one already logged out, are dropped.
    const int adapterLogin = self->m_ids.ToAdapter(loginHandle);
    if (adapterLogin < 0)
        return;
    AlarmMessageCallback cb = nullptr;
    void *cbUser = nullptr;
    DisconnectCallback lost = nullptr;
    void *lostUser = nullptr;
    {
        // The callbacks are copied under the lock and called outside it.
        std::lock_guard<std::mutex> lock(self->m_messageMutex);
        cb = self->m_messageCallback;
        cbUser = self->m_messageUser;
        lost = self->m_disconnectCallback;
        lostUser = self->m_disconnectUser;
    }
    // The device's own notice of a lost connection: without it a device that went away would stay
    // online and never be logged in again.
    if (event && event->code == GT_EVENT_DISCONNECT) {
        if (lost)
            lost(adapterLogin, 0, 0, lostUser);
        return;
    }
    if (!cb)
        return;
    // States start at zero, so a null event reaches the callback as type 0 with every state clear.
    char states[ALARM_STATE_BYTES] = {};
    int messageType = 0;
    if (event) {
        switch (event->code) {
        case GT_EVENT_ALARM_IN:
            messageType = ALARM_TYPE_INPUT;
            // An input index outside 0..31 sets no state byte.
            if (event->input >= 0 && event->input < ALARM_STATE_BYTES)
                states[event->input] = 1;
            break;
        case GT_EVENT_DISK_FULL:
        case GT_EVENT_DISK_FAULT:
            messageType = event->code == GT_EVENT_DISK_FULL ? ALARM_TYPE_DISK_FULL : ALARM_TYPE_DISK_ERROR;
            // Disk states fill bytes 0..15, each one passed through StateByte.
            for (int i = 0; i < 16; ++i)
                states[i] = static_cast<char>(StateByte(event->diskStates[i]));
            break;
        default:
            messageType = ChannelEventType(event->code);
            if (messageType < 0)
                return;
            // Channel states fill bytes 0..15 and the high states fill bytes 16..31. Codes with no
            // alarm type were already dropped above.
            for (int i = 0; i < 16; ++i) {
                states[i] = static_cast<char>(StateByte(event->channelStates[i]));
                states[16 + i] = static_cast<char>(StateByte(event->channelStatesHigh[i]));
            }
            break;
        }
    }
    cb(adapterLogin, messageType, states, ALARM_STATE_BYTES, cbUser);
}

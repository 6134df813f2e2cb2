#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "SDK/common/QuvoSdk.h"
#include "model/RecordResultCopy.h"
#include "model/Series_Play_Info_t.h"
#include "model/TimePlaybackInfo.h"

// The record searches and playback sessions that the playback page, the playback controller and
// the playback module share by id. Readers get copies: a session or a result may be replaced or
// removed by another thread at any moment.
class CPlaybackStore
{
public:
    static CPlaybackStore *GetInstance();
    static void ReleaseInstance();

    CPlaybackStore() = default;
    ~CPlaybackStore();
    CPlaybackStore(const CPlaybackStore &) = delete;
    CPlaybackStore &operator=(const CPlaybackStore &) = delete;

    // Stream choice of the playback menu: 0 main, 1 sub.
    std::atomic<int> playbackStream{0};

    int SetRecordQuery(int requestId, const RecordQueryInfo *query);
    int GetRecordQuery(int requestId, RecordQueryInfo *out);
    int SetQueryStartTime(int requestId, int time);
    int RemoveRecordQuery(int requestId);

    // Takes over the array of `result` (allocated with new[]).
    int SetRecordResult(int requestId, const VG_Record_Result_Info *result);
    int GetRecordResult(int requestId, RecordResultCopy *out);
    int RemoveRecordResult(int requestId);
    // One answer of the adapter: the entries are appended to the stored result (made when there is
    // none), and `added` becomes their count.
    void AppendRecordResult(int requestId, const VG_Record_File_Info *entries, int count);
    bool HasRecordResultFor(int deviceId, int channel);
    bool GetRecordResultFor(int deviceId, int channel, RecordResultCopy *out);

    // What a position report needs of a file request, read without copying its list.
    struct FileBrief
    {
        int32_t nWndNo = -1;
        int32_t nFac = 0;
        bool hideProgress = false;
        bool lastFile = false; // the file that plays is the list's last
    };

    int SetFilePlayback(int sessionId, const Series_Play_Info_t *info);
    bool GetFilePlayback(int sessionId, Series_Play_Info_t *out);
    bool GetFilePlaybackBrief(int sessionId, FileBrief *out);
    // The play library that decodes a local-file request.
    int SetFilePlaybackField(int sessionId, int value);
    // Moves the session to its next file; false when it is gone. `out` gets the session as it is now.
    bool NextFilePlayback(int sessionId, Series_Play_Info_t *out);
    int RemoveFilePlayback(int sessionId);

    int SetTimePlayback(int sessionId, const TimePlaybackInfo *info);
    bool GetTimePlayback(int sessionId, TimePlaybackInfo *out);
    int SetTimePlayFrom(int sessionId, int playFrom);
    int RemoveTimePlayback(int sessionId);

private:
    // Under m_resultMutex.
    const VG_Record_Result_Info *FindResultFor(int deviceId, int channel) const;
    static void CopyResult(const VG_Record_Result_Info &from, RecordResultCopy *out);

    std::map<int, RecordQueryInfo> m_queries;
    std::map<int, VG_Record_Result_Info> m_results;
    std::mutex m_resultMutex; // queries and results
    std::map<int, Series_Play_Info_t> m_files;
    std::mutex m_fileMutex;
    std::map<int, TimePlaybackInfo> m_times;
    std::mutex m_timeMutex;
};

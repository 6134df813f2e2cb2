#pragma once

#include "SDK/common/QuvoSdk.h"
#include "core/CMyThread.h"

#include <functional>
#include <mutex>
#include <vector>

// An adapter's record search on a thread of its own, one at a time. The adapter's search function
// runs there; it may send early pages itself and returns the last answer, which goes out after
// the search is marked over, so that the next page asked for on it is not refused as busy.
class CRecordSearchRunner
{
public:
    struct Answer
    {
        std::vector<VG_Record_File_Info> entries;
        int count = -1; // -1 failed, 0 nothing found
    };
    // Sends one page that is not the last; called on the search thread only.
    using Page = std::function<void(VG_Record_File_Info *entries, int count)>;
    using Search = std::function<Answer(const RecordQueryInfo &query, const Page &page)>;

    explicit CRecordSearchRunner(Search search);
    ~CRecordSearchRunner();
    CRecordSearchRunner(const CRecordSearchRunner &) = delete;
    CRecordSearchRunner &operator=(const CRecordSearchRunner &) = delete;

    // 0 when started; -1 without a query, while a search runs, or from inside an answer (the
    // thread cannot start itself again). Without a callback nothing is searched.
    int Start(const RecordQueryInfo *query, RecordQueryCallback cb, void *user);
    // Waits for the search thread to end; the owner calls it before what the search uses goes.
    void Wait();
    bool OnSearchThread() const { return QThread::currentThread() == &m_thread; }
    bool ThreadRunning() const { return m_thread.isRunning(); }

private:
    static void ThreadMain(intptr_t self);
    void Run();

    const Search m_search;
    std::mutex m_mutex; // guards the query copy and the running flag
    bool m_running = false;
    RecordQueryInfo m_query = {};
    RecordQueryCallback m_callback = nullptr;
    void *m_user = nullptr;
    CMyThread m_thread;
};

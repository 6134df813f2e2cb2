#include "SDK/common/CRecordSearchRunner.h"

#include <cstring>
#include <utility>

CRecordSearchRunner::CRecordSearchRunner(Search search) : m_search(std::move(search))
{
}

CRecordSearchRunner::~CRecordSearchRunner()
{
    Wait();
}

int CRecordSearchRunner::Start(const RecordQueryInfo *query, RecordQueryCallback cb, void *user)
{
    if (!query || OnSearchThread())
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return -1;
    m_query = RecordQueryInfo{};
    memcpy(&m_query, query, RECORD_QUERY_ADAPTER_BYTES);
    m_callback = cb;
    m_user = user;
    m_running = true;
    m_thread.wait();
    m_thread.setCallback(&CRecordSearchRunner::ThreadMain, reinterpret_cast<intptr_t>(this));
    m_thread.start(QThread::InheritPriority);
    return 0;
}

void CRecordSearchRunner::Wait()
{
    m_thread.wait();
    // The thread ends with the mutex released: taking it orders its last steps before what follows,
    // in a way the thread sanitizer sees too (Qt's wait is hidden from it).
    std::lock_guard<std::mutex> done(m_mutex);
}

void CRecordSearchRunner::ThreadMain(intptr_t self)
{
    reinterpret_cast<CRecordSearchRunner *>(self)->Run();
}

void CRecordSearchRunner::Run()
{
    RecordQueryInfo query;
    RecordQueryCallback cb = nullptr;
    void *user = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        query = m_query;
        cb = m_callback;
        user = m_user;
    }
    Answer answer;
    if (cb)
        answer = m_search(query, [cb, user](VG_Record_File_Info *entries, int count) { cb(entries, count, user); });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    if (!cb)
        return;
    // A receiver may look at the first entry whatever the count says.
    if (answer.entries.empty())
        answer.entries.resize(1);
    cb(answer.entries.data(), answer.count, user);
}

/*
 * Runs log searches on one worker thread that stays up, and answers only the newest search. Start
 * replaces the pending job under the mutex and bumps the serial. The worker takes the job, runs it
 * without the lock, stores a Done and posts sig_ready, which reaches collect on this object's
 * thread. collect emits sig_found only while the serial still matches and a search is still
 * wanted.
 */
#include "pages/settings/CLogSearch.h"

#include "model/CProcessInfoDb.h"
#include "model/OperateLogQuery.h"
#include "model/OperateLogRow.h"

CLogSearch::CLogSearch(CProcessInfoDb *db, QObject *parent)
    : QObject(parent), m_runner([db](const LogSearchRequest &request) { return Run(db, request); })
{
    // Queued, so collect runs on this object's thread even though the worker emits sig_ready.
    connect(this, &CLogSearch::sig_ready, this, &CLogSearch::collect, Qt::QueuedConnection);
    m_thread.setCallback(&CLogSearch::WorkerLoop, intptr_t(this));
}

CLogSearch::~CLogSearch()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        // A job not yet taken is discarded rather than run; waitForEnd then waits only for a
        // search already running.
        m_job.reset();
    }
    m_wake.notify_all();
    m_thread.waitForEnd();
}

void CLogSearch::SetRunner(Runner runner)
{
    m_runner = std::move(runner);
}

void CLogSearch::Start(const LogSearchRequest &request)
{
    m_searching = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = std::make_unique<Job>(Job{++m_serial, m_runner, request});
    }
    m_wake.notify_all();
    // One thread that stays keeps one connection open for every search.
    if (!m_thread.isRunning())
        m_thread.start();
}

void CLogSearch::Drop()
{
    // Bumping the serial makes collect ignore a result already on its way.
    ++m_serial;
    m_searching = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_job.reset();
}

bool CLogSearch::WaitForWorker(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_job && !m_busy; });
}

void CLogSearch::WorkerLoop(intptr_t self)
{
    reinterpret_cast<CLogSearch *>(self)->work();
}

void CLogSearch::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_job; });
        if (m_stop)
            return;
        // Taking the job empties the slot, so a Start during the run leaves exactly one newer job
        // waiting.
        const std::unique_ptr<Job> job = std::move(m_job);
        m_busy = true;
        lock.unlock();
        // The runner runs without the lock, so Start and Drop never wait for a search.
        auto done = std::make_unique<Done>(Done{job->serial, job->runner(job->request)});
        done->result.alarm = job->request.alarm;
        lock.lock();
        m_done = std::move(done);
        lock.unlock();
        emit sig_ready(); // posted before the worker counts as idle
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
    }
}

void CLogSearch::collect()
{
    std::unique_ptr<Done> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        done = std::move(m_done);
    }
    if (!done || done->serial != m_serial || !m_searching)
        return; // superseded, or collected with an earlier notice
    m_searching = false;
    emit sig_found(done->result);
}

LogSearchResult CLogSearch::Run(CProcessInfoDb *db, const LogSearchRequest &request)
{
    LogSearchResult result;
    // A negative limit gives no room and no rows; with limit 200 both row buffers hold 200
    // entries.
    const auto limit = static_cast<size_t>(qMax(request.query.limit, 0));
    result.records.resize(limit);
    if (request.alarm) {
        result.count = db->QueryAlarmLogs(request.query, result.records.data());
    } else {
        std::vector<OperateLogRow> rows(limit);
        // Each operation row writes its time into the matching record, so records carry the times
        // and rows the texts.
        for (size_t i = 0; i < limit; ++i)
            rows[i].record = &result.records[i];
        OperateLogQuery query;
        query.userName = request.query.userName;
        query.startTime = request.query.startTime;
        query.endTime = request.query.endTime;
        query.rows = rows.data();
        query.limit = int(limit);
        result.count = db->QueryOperateLogs(query);
        for (int i = 0; i < result.count; ++i) {
            const char *text = rows[size_t(i)].description;
            // The length is bounded by the buffer, so a text that fills it without a terminator is
            // still read within bounds.
            result.descriptions << QString::fromUtf8(text, int(qstrnlen(text, sizeof rows[size_t(i)].description)));
        }
    }
    // Trims to the rows found: a count of 37 out of 200 keeps 37, and a failed count of -1 keeps
    // none.
    result.records.resize(size_t(qMax(result.count, 0)));
    return result;
}

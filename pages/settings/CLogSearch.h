#pragma once

#include "model/AlarmLogQuery.h"
#include "model/AlarmLogRow.h"

#include "core/CMyThread.h"

#include <QObject>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CProcessInfoDb;

// One search of the log page: the alarm log (by time, type and device) or the operation log (by time).
struct LogSearchRequest
{
    bool alarm = false;
    AlarmLogQuery query; // the operation log takes its times and limit only
};

// What a search found, in the log's order; count -1 for a failed statement.
struct LogSearchResult
{
    bool alarm = false;
    int count = 0;
    std::vector<AlarmLogRow> records; // the alarm rows, or the operation rows' times
    QStringList descriptions;         // the operation rows' texts
};

// The log page's searches, run by one worker thread on a connection of its own to the log file, so
// that the window answers while a search of a large log runs. Only the newest search is answered: a
// search started (or a Drop) later supersedes every earlier one, whose result is never heard; one
// still waiting for the worker is not run at all. GUI thread, but for the worker, which hands
// requests and results over under its own lock only.
class CLogSearch : public QObject
{
    Q_OBJECT
public:
    // What the worker does with a request.
    using Runner = std::function<LogSearchResult(const LogSearchRequest &)>;

    explicit CLogSearch(CProcessInfoDb *db, QObject *parent = nullptr);
    ~CLogSearch() override;

    void Start(const LogSearchRequest &request);
    // No search is answered until the next Start.
    void Drop();
    // A search started and neither answered nor dropped.
    bool Searching() const { return m_searching; }
    // True when the worker is idle within `ms`; what it found arrives with the next events.
    bool WaitForWorker(int ms);
    // The seam for tests; Run on the database handed in by default.
    void SetRunner(Runner runner);
    // The search on the calling thread's connection.
    static LogSearchResult Run(CProcessInfoDb *db, const LogSearchRequest &request);

signals:
    void sig_found(const LogSearchResult &result);
    // From the worker: a result waits to be collected.
    void sig_ready();

private:
    struct Job
    {
        int serial;
        Runner runner;
        LogSearchRequest request;
    };
    struct Done
    {
        int serial;
        LogSearchResult result;
    };
    static void WorkerLoop(intptr_t self);
    void work();
    void collect();

    Runner m_runner;
    int m_serial = 0; // of the newest search
    bool m_searching = false;

    std::mutex m_mutex;
    std::condition_variable m_wake; // a job or the stop
    std::condition_variable m_idle; // the worker took no job and runs none
    std::unique_ptr<Job> m_job;     // under m_mutex: the newest search not yet taken
    std::unique_ptr<Done> m_done;   // under m_mutex: the last result not yet collected
    bool m_busy = false;            // under m_mutex: a search runs
    bool m_stop = false;            // under m_mutex
    CMyThread m_thread;
};

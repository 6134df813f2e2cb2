#pragma once

#include "model/AlarmLogQuery.h"
#include "model/AlarmLogRow.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <functional>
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
// search started (or a Drop) later supersedes every earlier one, whose result is never heard.
// GUI thread, but for the worker.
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
    bool WaitForWorker(int ms) { return m_pool.waitForDone(ms); }
    // The seam for tests; Run on the database handed in by default.
    void SetRunner(Runner runner);
    // The search on the calling thread's connection.
    static LogSearchResult Run(CProcessInfoDb *db, const LogSearchRequest &request);

signals:
    void sig_found(const LogSearchResult &result);

private:
    void arrived(int serial, const LogSearchResult &result);

    Runner m_runner;
    std::atomic<int> m_serial{0}; // of the newest search; the worker skips older ones
    bool m_searching = false;
    QThreadPool m_pool; // one thread, kept with its connection: destroyed first, as the workers post here
};

#include "pages/settings/CLogSearch.h"

#include "model/CProcessInfoDb.h"
#include "model/OperateLogQuery.h"
#include "model/OperateLogRow.h"

#include <QRunnable>

CLogSearch::CLogSearch(CProcessInfoDb *db, QObject *parent)
    : QObject(parent), m_runner([db](const LogSearchRequest &request) { return Run(db, request); })
{
    // One thread that never expires keeps one connection open for every search.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

CLogSearch::~CLogSearch()
{
    Drop();
    m_pool.clear();
    m_pool.waitForDone();
}

void CLogSearch::SetRunner(Runner runner)
{
    m_runner = std::move(runner);
}

void CLogSearch::Start(const LogSearchRequest &request)
{
    const int serial = ++m_serial;
    m_searching = true;
    CLogSearch *self = this;
    const Runner runner = m_runner;
    m_pool.start(QRunnable::create([self, runner, request, serial] {
        if (serial != self->m_serial.load())
            return; // a newer search is queued behind this one
        LogSearchResult result = runner(request);
        result.alarm = request.alarm;
        QMetaObject::invokeMethod(
            self, [self, serial, result] { self->arrived(serial, result); }, Qt::QueuedConnection);
    }));
}

void CLogSearch::Drop()
{
    ++m_serial;
    m_searching = false;
}

void CLogSearch::arrived(int serial, const LogSearchResult &result)
{
    if (serial != m_serial.load())
        return;
    m_searching = false;
    emit sig_found(result);
}

LogSearchResult CLogSearch::Run(CProcessInfoDb *db, const LogSearchRequest &request)
{
    LogSearchResult result;
    const auto limit = static_cast<size_t>(qMax(request.query.limit, 0));
    result.records.resize(limit);
    if (request.alarm) {
        result.count = db->QueryAlarmLogs(request.query, result.records.data());
    } else {
        std::vector<OperateLogRow> rows(limit);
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
            result.descriptions << QString::fromUtf8(text, int(qstrnlen(text, sizeof rows[size_t(i)].description)));
        }
    }
    result.records.resize(size_t(qMax(result.count, 0)));
    return result;
}

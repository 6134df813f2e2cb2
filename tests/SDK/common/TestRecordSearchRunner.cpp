// The adapters' record search thread: one search at a time, early pages before the last answer,
// and the next search taken as soon as the last answer is out.
#include "SDK/common/CRecordSearchRunner.h"

#include <QtTest>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct Answers
{
    std::mutex mutex;
    std::vector<int> counts; // each answer's count, in order
    std::vector<uint32_t> firstIds;
    std::atomic<int> calls{0};
    CRecordSearchRunner *runner = nullptr;
    std::atomic<int> startFromAnswer{1}; // what a Start from inside the answer returned

    static void OnAnswer(VG_Record_File_Info *entries, int count, void *user)
    {
        auto *self = static_cast<Answers *>(user);
        if (self->runner)
            self->startFromAnswer = self->runner->Start(&self->query, &Answers::OnAnswer, self);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->counts.push_back(count);
            self->firstIds.push_back(entries[0].dwDeviceId);
        }
        ++self->calls;
    }
    RecordQueryInfo query = {};
};

// A search that sends `pages` - 1 early pages of one entry and ends with `last`, and may be held.
struct Searcher
{
    int pages = 1;
    int last = 1;
    std::atomic<bool> hold{false};
    std::atomic<int> runs{0};

    CRecordSearchRunner::Answer operator()(const RecordQueryInfo &query, const CRecordSearchRunner::Page &page)
    {
        ++runs;
        while (hold)
            QThread::yieldCurrentThread();
        for (int i = 1; i < pages; ++i) {
            VG_Record_File_Info e = {};
            e.dwDeviceId = query.dwDeviceId + uint32_t(i);
            page(&e, 1);
        }
        CRecordSearchRunner::Answer answer;
        answer.count = last;
        if (last > 0) {
            answer.entries.resize(size_t(last));
            answer.entries[0].dwDeviceId = query.dwDeviceId + uint32_t(pages);
        }
        return answer;
    }
};

} // namespace

class TestRecordSearchRunner : public QObject
{
    Q_OBJECT

private slots:
    void pagesComeBeforeTheLastAnswer_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("last");
        QTest::newRow("one page") << 1 << 3;
        QTest::newRow("three pages") << 3 << 2;
        QTest::newRow("nothing found") << 1 << 0;
        QTest::newRow("failed") << 1 << -1;
    }
    void pagesComeBeforeTheLastAnswer()
    {
        QFETCH(int, pages);
        QFETCH(int, last);
        Searcher searcher;
        searcher.pages = pages;
        searcher.last = last;
        CRecordSearchRunner runner(
            [&](const RecordQueryInfo &q, const CRecordSearchRunner::Page &p) { return searcher(q, p); });
        Answers answers;
        RecordQueryInfo query = {};
        query.dwDeviceId = 100;
        QCOMPARE(runner.Start(&query, &Answers::OnAnswer, &answers), 0);
        QTRY_COMPARE_WITH_TIMEOUT(answers.calls.load(), pages, 60000);
        runner.Wait();
        std::vector<int> counts(size_t(pages - 1), 1);
        counts.push_back(last);
        QCOMPARE(answers.counts, counts);
        // Every answer, also a failed or empty one, has an entry to look at.
        QCOMPARE(answers.firstIds.back(), last > 0 ? uint32_t(100 + pages) : 0u);
    }

    void oneSearchAtATime()
    {
        Searcher searcher;
        searcher.hold = true;
        CRecordSearchRunner runner(
            [&](const RecordQueryInfo &q, const CRecordSearchRunner::Page &p) { return searcher(q, p); });
        Answers first, second;
        RecordQueryInfo query = {};
        QCOMPARE(runner.Start(&query, &Answers::OnAnswer, &first), 0);
        QTRY_COMPARE_WITH_TIMEOUT(searcher.runs.load(), 1, 60000);
        QCOMPARE(runner.Start(&query, &Answers::OnAnswer, &second), -1);
        QCOMPARE(runner.Start(nullptr, &Answers::OnAnswer, &second), -1);
        searcher.hold = false;
        QTRY_COMPARE_WITH_TIMEOUT(first.calls.load(), 1, 60000);
        // Once the answer is out the next search is taken at once, not refused as busy.
        QCOMPARE(runner.Start(&query, &Answers::OnAnswer, &second), 0);
        QTRY_COMPARE_WITH_TIMEOUT(second.calls.load(), 1, 60000);
        runner.Wait();
        QCOMPARE(searcher.runs.load(), 2);
        QCOMPARE(first.calls.load(), 1);
    }

    // The thread cannot start itself again: a search asked for inside an answer is refused.
    void aSearchFromInsideAnAnswerIsRefused()
    {
        Searcher searcher;
        CRecordSearchRunner runner(
            [&](const RecordQueryInfo &q, const CRecordSearchRunner::Page &p) { return searcher(q, p); });
        Answers answers;
        answers.runner = &runner;
        QCOMPARE(runner.Start(&answers.query, &Answers::OnAnswer, &answers), 0);
        QTRY_COMPARE_WITH_TIMEOUT(answers.calls.load(), 1, 60000);
        runner.Wait();
        QCOMPARE(answers.startFromAnswer.load(), -1);
        QCOMPARE(searcher.runs.load(), 1);
    }

    void withoutACallbackNothingIsSearched()
    {
        Searcher searcher;
        CRecordSearchRunner runner(
            [&](const RecordQueryInfo &q, const CRecordSearchRunner::Page &p) { return searcher(q, p); });
        RecordQueryInfo query = {};
        QCOMPARE(runner.Start(&query, nullptr, nullptr), 0);
        runner.Wait();
        QCOMPARE(searcher.runs.load(), 0);
    }
};

QTEST_MAIN(TestRecordSearchRunner)
#include "TestRecordSearchRunner.moc"

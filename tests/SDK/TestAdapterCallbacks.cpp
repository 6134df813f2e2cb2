// An adapter's message callbacks: once a set of another callback has returned, no vendor
// thread still runs the old one, so the program may free what its user value points to.
#include "SDK/common/CAdapterCallbacks.h"

#include <QtTest>
#include <atomic>
#include <thread>

namespace {

struct Running
{
    std::atomic<bool> entered{false};
    std::atomic<bool> setStarted{false};
    std::atomic<bool> finished{false};
    CAdapterCallbacks *callbacks = nullptr;
    int type = 0;
};

// Holds the vendor thread inside the callback until the replacing set has begun, then stays a
// little longer: a set that does not wait returns while it is still inside.
void Linger(Running *r)
{
    r->entered = true;
    while (!r->setStarted)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    r->finished = true;
}

void OnAlarm(int, int, const char *, int, void *user)
{
    Linger(static_cast<Running *>(user));
}

void OnDisconnect(int, int, int, void *user)
{
    Linger(static_cast<Running *>(user));
}

// Clears its own callback from inside it, as a program may do while it shuts down.
void ClearsItself(int, int, int, void *user)
{
    auto *r = static_cast<Running *>(user);
    r->callbacks->Set(r->type, nullptr, nullptr);
    r->finished = true;
}

void Fire(CAdapterCallbacks *callbacks, int type)
{
    if (type == MSG_CALLBACK_ALARM)
        callbacks->Alarm(1, 0, "\1", 1);
    else
        callbacks->Disconnect(1, 0, 0);
}

} // namespace

class TestAdapterCallbacks : public QObject
{
    Q_OBJECT
private slots:
    void types_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("alarm") << int(MSG_CALLBACK_ALARM);
        QTest::newRow("lost connection") << int(MSG_CALLBACK_DISCONNECT);
    }

    void setWaitsForTheCallRunning_data() { types_data(); }
    void setWaitsForTheCallRunning()
    {
        QFETCH(int, type);
        CAdapterCallbacks callbacks;
        Running r;
        void *cb =
            type == MSG_CALLBACK_ALARM ? reinterpret_cast<void *>(&OnAlarm) : reinterpret_cast<void *>(&OnDisconnect);
        callbacks.Set(type, cb, &r);
        std::thread vendor([&] { Fire(&callbacks, type); });
        QTRY_VERIFY_WITH_TIMEOUT(r.entered, 30000);
        r.setStarted = true;
        callbacks.Set(type, nullptr, nullptr);
        const bool finishedBeforeReturn = r.finished;
        vendor.join();
        QVERIFY(finishedBeforeReturn);
        // Cleared: nothing is called any more.
        r.finished = false;
        Fire(&callbacks, type);
        QVERIFY(!r.finished);
    }

    void setFromInsideTheCallbackReturns_data() { types_data(); }
    void setFromInsideTheCallbackReturns()
    {
        QFETCH(int, type);
        CAdapterCallbacks callbacks;
        Running r;
        r.callbacks = &callbacks;
        r.type = type;
        if (type == MSG_CALLBACK_ALARM)
            callbacks.Set(type, reinterpret_cast<void *>(+[](int, int, const char *, int, void *user) {
                              ClearsItself(0, 0, 0, user);
                          }),
                          &r);
        else
            callbacks.Set(type, reinterpret_cast<void *>(&ClearsItself), &r);
        std::thread vendor([&] { Fire(&callbacks, type); });
        vendor.join();
        QVERIFY(r.finished);
    }
};

QTEST_GUILESS_MAIN(TestAdapterCallbacks)
#include "TestAdapterCallbacks.moc"

// The Tamsel adapter, loaded as the program loads it, against an RTSP camera that lies at one step
// of the session or in the media after it: the start neither crashes nor hangs, and it fails with
// the adapter's code or the loss of the stream is reported.
#include "SDK/AdapterTestKit.h"
#include "SDK/common/RtspLiar.h"

#include <QtTest>

using hostile::Lie;
using hostile::RtspLiar;
using namespace kit;

namespace {
const int kFac = 6; // Tamsel's entry in the runnable tree's "SDKInfo.xml"
} // namespace

Q_DECLARE_METATYPE(Lie)

class TestTamselHostile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aLyingCameraFailsTheStart_data();
    void aLyingCameraFailsTheStart();

private:
    CSdkManager *m_sdk = nullptr;
    CNetSdkWrapper *m_lib = nullptr;
};

void TestTamselHostile::initTestCase()
{
    m_lib = LoadTreeAdapter(ClosedPort(), kFac, &m_sdk);
    QVERIFY(m_lib);
}

void TestTamselHostile::cleanupTestCase()
{
    if (m_lib)
        m_lib->UnInitSDK();
    delete m_sdk;
}

void TestTamselHostile::aLyingCameraFailsTheStart_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<Lie>("lie");
    for (const char *method : {"OPTIONS", "DESCRIBE", "SETUP", "PLAY", "MEDIA"})
        for (const auto &lie : hostile::AllLies())
            QTest::addRow("%s %s", method, lie.second) << QString(method) << lie.first;
}

void TestTamselHostile::aLyingCameraFailsTheStart()
{
    QFETCH(QString, method);
    QFETCH(Lie, lie);
    RtspLiar camera(method.toStdString(), lie);
    QVERIFY(camera.start());
    MessageLogs logs(m_lib);
    LoginResultBlock info = {};
    int error = 0;
    const int login = m_lib->LoginDevice("127.0.0.1", camera.port(), "admin", "secret", &info, &error, 0);
    QVERIFY(login > 0);
    const auto logout = qScopeGuard([&] { m_lib->Logout(login); });
    Sink sink;
    int code = -1;
    const int stream = m_lib->StartRealPlay(login, 0, 1, 0, &Sink::OnData, &sink, &code);
    QCOMPARE(camera.liesTold(), 1);
    if (stream > 0) {
        QTRY_VERIFY_WITH_TIMEOUT(logs.lost.calls > 0, 60000);
        QCOMPARE(m_lib->StopRealPlay(stream, login, 0), 1);
    } else {
        // Refused, or a stream that could not be made out: either way the program is told.
        QVERIFY2(code == QUVO_ERR_LOGIN_OR_STREAM_REFUSED || code == QUVO_ERR_STREAM_START_FAILED,
                 QByteArray::number(code));
        QCOMPARE(sink.blockCount.load(), 0);
    }
}

QTEST_GUILESS_MAIN(TestTamselHostile)
#include "TestTamselHostile.moc"

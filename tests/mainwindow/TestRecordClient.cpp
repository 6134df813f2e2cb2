#include <QtTest>

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "mainwindow/CClient.h"
#include "widgets/CDialogSeam.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <poll.h>

namespace {

const QString kStandIn = QStringLiteral(KORVEL_TREE "/bin/Vantorix");

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

CClient::Settings StandInSettings(const QString &program = kStandIn)
{
    CClient::Settings settings;
    settings.program = program;
    settings.port = FreePort();
    settings.startTimeoutMs = 30000;
    settings.connectTimeoutMs = 30000;
    settings.quitTimeoutSeconds = 1;
    settings.watchdogTickMs = 20;
    return settings;
}

QString Tr(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QLatin1String(key));
}

int State()
{
    return CAppContext::GetInstance()->m_nRecordProcState;
}

QStringList ShownTexts()
{
    QStringList texts;
    for (const CDialogSeam::Shown &s : CDialogSeam::takeShown())
        texts << s.text;
    return texts;
}

// The stand-in listens a moment after it has started: commands are retried until one gets through.
bool SendWhenListening(CClient &client, bool (CClient::*send)())
{
    QTcpSocket probe;
    for (int attempt = 0; attempt < 600; ++attempt) {
        probe.connectToHost(QHostAddress::LocalHost, CClient::GetSettings().port);
        if (probe.waitForConnected(30000)) {
            probe.disconnectFromHost();
            return (client.*send)();
        }
        QTest::qWait(50);
    }
    return false;
}

// This test program listens as the record program, and counts as the one running.
bool ListenAsTheProgram(QTcpServer &program)
{
    if (!program.listen(QHostAddress::LocalHost, CClient::GetSettings().port))
        return false;
    CClient::Settings settings = CClient::GetSettings();
    settings.program = QCoreApplication::applicationFilePath();
    CClient::SetSettings(settings);
    return true;
}

// The connection a client makes once it finds the program running, its status command read;
// null when none came.
QTcpSocket *TakeStatusConnection(QTcpServer &program)
{
    if (!QTest::qWaitFor([&] { return program.hasPendingConnections() || program.waitForNewConnection(100); }, 30000))
        return nullptr;
    QTcpSocket *peer = program.nextPendingConnection();
    if (!QTest::qWaitFor([&] { return peer->canReadLine() || peer->waitForReadyRead(100); }, 30000)
        || peer->readLine() != "qprocess::status\n")
        return nullptr;
    return peer;
}

} // namespace

// The record-program client against the record program's stand-in on 127.0.0.1.
class TestRecordClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(kStandIn), qPrintable(kStandIn));
        CAppContext::GetInstance()->m_strUserName = QStringLiteral("operator");
    }

    void init()
    {
        CAppContext *context = CAppContext::GetInstance();
        context->m_nRecordProcState = 0;
        context->m_bRecordProcClosing = false;
        context->m_bRecordProcQuit = false;
        qunsetenv("VANTORIX_BEHAVIOUR");
        CClient::SetSettings(StandInSettings());
    }

    void startCommandsAndQuitFromTheClose()
    {
        CDialogSeam::Scope seam;
        CClient client;
        QSignalSpy changed(&client, &CClient::sig_StateChanged);
        QSignalSpy completed(&client, &CClient::sig_QuitCompleted);
        QVERIFY(client.StartBackupProgram(true));
        QVERIFY(client.hasProcess());
        QVERIFY(!client.isAlreadyRunning());
        QCOMPARE(State(), 2);

        QVERIFY(SendWhenListening(client, &CClient::SendPause));
        QTRY_COMPARE_WITH_TIMEOUT(State(), 3, 30000);
        QVERIFY(changed.count() >= 1);
        QVERIFY(client.SendStart());
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, 30000);
        QVERIFY(client.SendPause());
        QTRY_COMPARE_WITH_TIMEOUT(State(), 3, 30000);
        QVERIFY(client.SendRestart());
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, 30000);

        // The close operation asks for the quit: the program ends and the close goes on.
        CAppContext::GetInstance()->m_bRecordProcClosing = true;
        QVERIFY(client.SendQuit());
        QCOMPARE(State(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 30000);
        QVERIFY(!client.isWatchdogRunning());
        QCOMPARE(ShownTexts(), QStringList());
    }

    void findsTheProgramRunning()
    {
        CDialogSeam::Scope seam;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VANTORIX_PORT", QString::number(CClient::GetSettings().port));
        program.setProcessEnvironment(environment);
        program.start(kStandIn, {"operator", "NoTimeRecord"});
        QVERIFY(program.waitForStarted(30000));
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT(output.append(program.readAllStandardOutput()).contains("ready"), 30000);

        CClient client;
        QVERIFY(client.StartBackupProgram(true));
        QVERIFY(client.isAlreadyRunning());
        // Asked for its status, the program reports that it does not record.
        QTRY_COMPARE_WITH_TIMEOUT(State(), 3, 30000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished(30000);
    }

    // The answers, read from a program of our own (this test program counts as the running one).
    void answers_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("state");
        QTest::newRow("pause") << QList<QByteArray>{"qprocess::pause\n"} << 3;
        QTest::newRow("quit leaves the state") << QList<QByteArray>{"qprocess::quite\n"} << 1;
        QTest::newRow("resume") << QList<QByteArray>{"qprocess::resum\n"} << 2;
        QTest::newRow("empty line counts as start") << QList<QByteArray>{"\n"} << 2;
        QTest::newRow("unknown text counts as start") << QList<QByteArray>{"hello\n"} << 2;
        QTest::newRow("a line in two parts") << QList<QByteArray>{"qprocess::pa", "use\n"} << 3;
    }
    void answers()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, state);
        CDialogSeam::Scope seam;
        QTcpServer program;
        QVERIFY(ListenAsTheProgram(program));

        CClient client;
        // A state the answers under test never set.
        QVERIFY(client.StartBackupProgram(false));
        QVERIFY(client.isAlreadyRunning());
        CAppContext::GetInstance()->m_nRecordProcState = 1;
        QTcpSocket *peer = TakeStatusConnection(program);
        QVERIFY(peer);
        QSignalSpy closed(peer, &QTcpSocket::disconnected);
        for (const QByteArray &chunk : chunks) {
            peer->write(chunk);
            peer->flush();
            QTRY_COMPARE_WITH_TIMEOUT(peer->bytesToWrite(), qint64(0), 30000);
        }
        // The client closes the connection once it has read a whole answer.
        QTRY_VERIFY_WITH_TIMEOUT(closed.count() == 1, 30000);
        QCOMPARE(State(), state);
    }

    // An answer that reaches the client while its next command is being written: the connection
    // stays open for the second answer.
    void answerReadWhileTheNextCommandIsWritten()
    {
        CDialogSeam::Scope seam;
        QTcpServer program;
        QVERIFY(ListenAsTheProgram(program));

        CClient client;
        QVERIFY(client.StartBackupProgram(false));
        QTcpSocket *peer = TakeStatusConnection(program);
        QVERIFY(peer);

        // The status answer waits at the client's socket, not yet read: no event loop runs here.
        QTcpSocket *socket = client.findChild<QTcpSocket *>();
        QVERIFY(socket);
        peer->write("qprocess::pause\n");
        QVERIFY(peer->waitForBytesWritten(30000));
        pollfd readable{int(socket->socketDescriptor()), POLLIN, 0};
        QCOMPARE(::poll(&readable, 1, 30000), 1);

        // The start goes out on the same connection; the status answer is read while it does.
        QVERIFY(client.SendStart());
        QTRY_VERIFY_WITH_TIMEOUT(peer->canReadLine() || peer->waitForReadyRead(100), 30000);
        QCOMPARE(peer->readLine(), QByteArray("qprocess::start\n"));
        QCOMPARE(State(), 3);
        peer->write("qprocess::start\n");
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, 30000);
    }

    void droppedConnection()
    {
        CDialogSeam::Scope seam;
        qputenv("VANTORIX_BEHAVIOUR", "drop");
        CClient client;
        QVERIFY(client.StartBackupProgram(true));
        QVERIFY(SendWhenListening(client, &CClient::SendPause));
        // Nothing answered: the state stays; the next command connects again.
        QVERIFY(client.SendStart());
        QCOMPARE(State(), 2);
        // The quit is delivered but not obeyed: the watchdog ends the program.
        QVERIFY(client.SendQuit());
        QCOMPARE(State(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!CDialogSeam::shown().isEmpty(), 30000);
        QCOMPARE(ShownTexts(), QStringList{Tr("Tip.The backup progress brake down!")});
        QVERIFY(!client.isWatchdogRunning());
    }

    void silentProgramIsEndedAfterTheQuit()
    {
        CDialogSeam::Scope seam;
        qputenv("VANTORIX_BEHAVIOUR", "silent");
        CClient client;
        QSignalSpy completed(&client, &CClient::sig_QuitCompleted);
        QVERIFY(client.StartBackupProgram(true));
        QVERIFY(SendWhenListening(client, &CClient::SendPause));
        CAppContext::GetInstance()->m_bRecordProcClosing = true;
        QVERIFY(client.SendQuit());
        QCOMPARE(State(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 30000);
        QCOMPARE(ShownTexts(), QStringList());
    }

    void quitWithoutListenerEndsTheProgramAtOnce()
    {
        CDialogSeam::Scope seam;
        qputenv("VANTORIX_BEHAVIOUR", "deaf");
        CClient::Settings settings = CClient::GetSettings();
        settings.connectTimeoutMs = 2000;
        CClient::SetSettings(settings);
        CClient client;
        QSignalSpy changed(&client, &CClient::sig_StateChanged);
        QVERIFY(client.StartBackupProgram(true));
        QCOMPARE(State(), 2);
        QVERIFY(client.SendQuit());
        QCOMPARE(State(), 0);
        QVERIFY(!client.isWatchdogRunning());
        QVERIFY(!client.hasProcess());
        QCOMPARE(changed.count(), 1);
        // Ended on purpose: no breakdown is reported.
        QCoreApplication::processEvents();
        QCOMPARE(ShownTexts(), QStringList());
    }

    void quitFromThePageReportsTheEndAndCanStartAgain()
    {
        CDialogSeam::Scope seam;
        CClient client;
        QVERIFY(client.StartBackupProgram(false));
        QCOMPARE(State(), 3);
        QVERIFY(SendWhenListening(client, &CClient::SendStart));
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, 30000);
        QVERIFY(client.SendQuit());
        QTRY_VERIFY_WITH_TIMEOUT(!CDialogSeam::shown().isEmpty(), 30000);
        QCOMPARE(ShownTexts(), QStringList{Tr("Tip.The backup progress brake down!")});
        QCOMPARE(State(), 0);
        // The program that ended is not held against a new start.
        QVERIFY(client.StartBackupProgram(true));
        QCOMPARE(State(), 2);
        QVERIFY(SendWhenListening(client, &CClient::SendPause));
        QTRY_COMPARE_WITH_TIMEOUT(State(), 3, 30000);
    }

    void quitWithoutProgram()
    {
        CClient client;
        CAppContext::GetInstance()->m_nRecordProcState = 2;
        QVERIFY(!client.SendQuit());
        QCOMPARE(State(), 0);
        QVERIFY(!client.SendPause());
    }

    void failedStartIsReported()
    {
        CDialogSeam::Scope seam;
        CClient::Settings settings = CClient::GetSettings();
        settings.program = QStringLiteral(KORVEL_TREE "/bin/no-such-record-program");
        CClient::SetSettings(settings);
        CClient client;
        QVERIFY(client.StartBackupProgram(true));
        QCOMPARE(State(), 0);
        QCOMPARE(ShownTexts(), QStringList{Tr("Tip.Start backup error!")});
    }
};

QTEST_MAIN(TestRecordClient)
#include "TestRecordClient.moc"

#include "mainwindow/CClient.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "core/ToolFunctions.h"
#include "platform/os/OsProcessList.h"
#include "widgets/CInformation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QTcpSocket>

namespace {

std::mutex g_settingsLock;
CClient::Settings g_settings;

enum Command { CmdStart = 0, CmdPause = 1, CmdResume = 2, CmdQuit = 3, CmdRestart = 4, CmdStatus = 5 };

void SetState(int state)
{
    CAppContext::GetInstance()->m_nRecordProcState = state;
}

void ShowTip(const char *key)
{
    CInformation box;
    box.setText(CInitLanguage::GetInstance()->translate(QLatin1String(key)));
    box.exec();
}

} // namespace

CClient::CClient(QObject *parent) : QObject(parent)
{
    connect(this, &CClient::sig_closebackupProcess, this, &CClient::slot_closebackupProcess);
}

CClient::~CClient()
{
    StopWatchdog();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_pProcess) {
        // The program must not report an end to a client that is gone.
        m_pProcess->disconnect(this);
        m_pProcess->close();
    }
}

void CClient::SetSettings(const Settings &settings)
{
    std::lock_guard<std::mutex> lock(g_settingsLock);
    g_settings = settings;
}

CClient::Settings CClient::GetSettings()
{
    std::lock_guard<std::mutex> lock(g_settingsLock);
    return g_settings;
}

QString CClient::ProgramPath()
{
    QString program = GetSettings().program;
    if (!program.isEmpty())
        return program;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Vantorix");
}

bool CClient::StartBackupProgram(bool bTimeRecord)
{
    const Settings settings = GetSettings();
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    m_bQuitting = false;
    if (m_pProcess && m_pProcess->state() == QProcess::NotRunning && !m_bAlreadyRunning) {
        // A program that failed to start or has ended since is started again, not given up on.
        m_pProcess->deleteLater();
        m_pProcess = nullptr;
    }
    if (m_pProcess)
        return true;
    m_bAlreadyRunning = false;

    const QStringList arguments{CAppContext::GetInstance()->m_strUserName,
                                bTimeRecord ? QStringLiteral("TimeRecord") : QStringLiteral("NoTimeRecord")};
    m_pProcess = new QProcess(this);
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    connect(m_pProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &CClient::slot_Finished);

    const QString program = ProgramPath();
    bool running = false;
    if (OsProcessList::IsRunning(program.toStdString())) {
        m_bAlreadyRunning = true;
        running = true;
    } else {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VANTORIX_PORT"), QString::number(settings.port));
        // The program's own data directory: the plan, the devices and the record folder are there.
        environment.insert(QStringLiteral("VANTORIX_DATA"), CAppContext::GetInstance()->m_strDataDir);
        m_pProcess->setProcessEnvironment(environment);
        m_pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_pProcess->start(program, arguments, QIODevice::ReadWrite);
        running = m_pProcess->waitForStarted(settings.startTimeoutMs);
        if (!running)
            m_pProcess->close();
    }
    if (running)
        SetState(bTimeRecord ? 2 : 3);
    lock.unlock();

    if (!running) {
        ShowTip("Tip.Start backup error!");
        return true;
    }
    EnsureSocket();
    if (m_bAlreadyRunning && ConnectToProgram())
        SendCommand(CmdStatus);
    return true;
}

void CClient::EnsureSocket()
{
    if (m_pSocket)
        return;
    m_pSocket = new QTcpSocket(this);
    m_pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 0);
    m_pSocket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    connect(m_pSocket, &QTcpSocket::readyRead, this, &CClient::slot_OnDataReceive);
    connect(m_pSocket, &QTcpSocket::disconnected, this, &CClient::slot_OnDisconnect);
}

bool CClient::ConnectToProgram()
{
    if (!m_pSocket)
        return false;
    const Settings settings = GetSettings();
    if (m_pSocket->state() != QAbstractSocket::UnconnectedState)
        m_pSocket->abort();
    m_nAwaitedAnswers = 0;
    m_pSocket->connectToHost(QHostAddress(QHostAddress::LocalHost), settings.port, QIODevice::ReadWrite);
    if (!m_pSocket->waitForConnected(settings.connectTimeoutMs)) {
        m_pSocket->abort();
        return false;
    }
    m_bConnected = true;
    return true;
}

bool CClient::SendBytes(const QByteArray &bytes)
{
    if (!m_pSocket)
        return false;
    if (m_pSocket->write(bytes) != bytes.size())
        return false;
    m_pSocket->waitForBytesWritten(GetSettings().connectTimeoutMs);
    return true;
}

bool CClient::SendCommand(unsigned code)
{
    QString text;
    GetProcessCommandText(code, text);
    // Counted before the write: an earlier answer read while the write waits must not find the
    // count at zero and close the connection this command's answer will come on.
    const bool answered = code != CmdQuit;
    if (answered)
        ++m_nAwaitedAnswers;
    if (SendBytes(text.toLatin1()))
        return true;
    if (answered && m_nAwaitedAnswers > 0)
        --m_nAwaitedAnswers;
    return false;
}

bool CClient::SendOnConnection(unsigned code)
{
    if (m_pSocket && m_pSocket->state() == QAbstractSocket::ConnectedState && m_bConnected) {
        SendCommand(code);
        return true;
    }
    if (!ConnectToProgram())
        return false;
    SendCommand(code);
    return true;
}

bool CClient::SendStart()
{
    return SendOnConnection(CmdStart);
}

bool CClient::SendPause()
{
    return SendOnConnection(CmdPause);
}

bool CClient::SendRestart()
{
    return SendOnConnection(CmdRestart);
}

bool CClient::SendQuit()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    // Closing the process below emits finished() at once; that slot runs inside this call.
    if (m_bInQuit)
        return true;
    m_bQuitting = true;
    if (!m_pProcess) {
        lock.unlock();
        SetState(0);
        return false;
    }
    m_bInQuit = true;
    const bool connected =
        (m_pSocket && m_pSocket->state() == QAbstractSocket::ConnectedState && m_bConnected) || ConnectToProgram();
    const bool sent = connected && SendCommand(CmdQuit);

    if (!sent) {
        // The program cannot be told: end it here. Its finished() would re-enter the close
        // operation from inside this call, so it is not listened to; the caller goes on itself.
        QProcess *process = m_pProcess;
        m_pProcess = nullptr;
        process->disconnect(this);
        process->close();
        process->deleteLater();
        m_bInQuit = false;
        lock.unlock();
        SetState(0);
        emit sig_StateChanged();
    } else {
        m_bInQuit = false;
        lock.unlock();
        m_quitTime = QDateTime::currentSecsSinceEpoch();
        if (!m_watchdog.isRunning()) {
            m_watchdog.waitForEnd();
            m_bWatchdogStop = false;
            m_watchdog.setCallback(WatchdogProc, reinterpret_cast<intptr_t>(this));
            m_watchdog.start(QThread::InheritPriority);
        }
    }
    SetState(0);
    return true;
}

void CClient::WatchdogProc(intptr_t arg)
{
    reinterpret_cast<CClient *>(arg)->WatchdogLoop();
}

void CClient::WatchdogLoop()
{
    const Settings settings = GetSettings();
    while (!m_bWatchdogStop) {
        if (QDateTime::currentSecsSinceEpoch() - m_quitTime >= settings.quitTimeoutSeconds) {
            CAppContext *context = CAppContext::GetInstance();
            if (context->m_nRecordProcState != 0)
                context->m_bRecordProcClosing = true;
            // A program still running this long after the quit is ended, whether or not it
            // reported a state since (a silent one would otherwise live on).
            emit sig_closebackupProcess();
            return;
        }
        CMyThread::msleep(static_cast<unsigned long>(settings.watchdogTickMs));
    }
}

void CClient::StopWatchdog()
{
    if (m_watchdog.isRunning())
        m_bWatchdogStop = true;
    m_watchdog.waitForEnd();
}

void CClient::slot_closebackupProcess()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_pProcess && m_pProcess->state() != QProcess::NotRunning)
        m_pProcess->close();
}

void CClient::slot_OnDataReceive()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    // One answer is one line: a part of a line waits for the rest. Two commands sent on one
    // connection get two answers; the connection closes once the last one is read.
    bool changed = false;
    while (socket->canReadLine()) {
        const QString answer = QString::fromLatin1(socket->readLine());
        int code = CmdStart;
        ParseProcessCommand(answer, code);
        if (code == CmdStart || code == CmdResume) {
            SetState(2);
            changed = true;
        } else if (code == CmdPause) {
            SetState(3);
            changed = true;
        }
        if (m_nAwaitedAnswers > 0)
            --m_nAwaitedAnswers;
    }
    if (m_nAwaitedAnswers == 0)
        socket->close();
    if (changed)
        emit sig_StateChanged();
}

void CClient::slot_OnDisconnect()
{
    if (m_pSocket)
        m_pSocket->close();
    m_bConnected = false;
}

void CClient::slot_Finished(int exitCode, QProcess::ExitStatus status)
{
    Q_UNUSED(exitCode);
    Q_UNUSED(status);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_pProcess) {
            SetState(0);
            if (!m_bQuitting) {
                // Deleted later: this slot runs inside the process object's own signal.
                m_pProcess->deleteLater();
                m_pProcess = nullptr;
            }
        }
    }
    emit sig_StateChanged();
    StopWatchdog();
    if (CAppContext::GetInstance()->m_bRecordProcClosing)
        emit sig_QuitCompleted();
    else
        ShowTip("Tip.The backup progress brake down!");
}

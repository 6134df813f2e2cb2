#pragma once

#include "core/CMyThread.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <atomic>
#include <mutex>

class QTcpSocket;

// The client of the record program, which records by the record plans: starts it, sends it
// start, pause, resume, restart and quit over 127.0.0.1, and keeps the record-program state of
// CAppContext (0 not running, 2 recording by plan, 3 running without recording) up to date.
//
// GUI thread only, apart from the quit watchdog, which reaches the process through the queued
// sig_closebackupProcess().
class CClient : public QObject
{
    Q_OBJECT
public:
    explicit CClient(QObject *parent = nullptr);
    ~CClient() override;

    // Starts the record program, or finds it running. Always true.
    bool StartBackupProgram(bool bTimeRecord);
    // True when the command was sent (quit: or the program was ended otherwise); false when no
    // connection could be made (quit: when no program was ever started).
    bool SendQuit();
    bool SendStart();
    bool SendPause();
    bool SendRestart();

    // Where the program is looked for and listens; tests shorten the waits.
    struct Settings
    {
        QString program; // empty: "Vantorix" beside the running program
        quint16 port = 9800;
        int startTimeoutMs = 30000;
        int connectTimeoutMs = 5000;
        int quitTimeoutSeconds = 45;
        int watchdogTickMs = 1000;
    };
    static void SetSettings(const Settings &settings);
    static Settings GetSettings();

    bool hasProcess() const { return m_pProcess != nullptr; }
    bool isAlreadyRunning() const { return m_bAlreadyRunning; }
    bool isWatchdogRunning() const { return m_watchdog.isRunning(); }

signals:
    void sig_closebackupProcess();
    // The state changed after an answer or after the program ended.
    void sig_StateChanged();
    // The program ended after a quit asked for by the close operation: the close goes on.
    void sig_QuitCompleted();

public slots:
    void slot_OnDataReceive();
    void slot_OnDisconnect();
    void slot_Finished(int exitCode, QProcess::ExitStatus status);
    void slot_closebackupProcess();

private:
    bool ConnectToProgram();
    bool SendBytes(const QByteArray &bytes);
    bool SendCommand(unsigned code);
    // Sends on the open connection, or connects first; false when no connection could be made.
    bool SendOnConnection(unsigned code);
    void EnsureSocket();
    void StopWatchdog();
    static void WatchdogProc(intptr_t arg);
    void WatchdogLoop();
    static QString ProgramPath();

    QTcpSocket *m_pSocket = nullptr;
    QProcess *m_pProcess = nullptr;
    std::recursive_mutex m_mutex;
    bool m_bQuitting = false;
    bool m_bConnected = true;
    bool m_bInQuit = false; // SendQuit is running: finished() must not delete the process under it
    CMyThread m_watchdog;
    std::atomic<bool> m_bWatchdogStop{false};
    std::atomic<qint64> m_quitTime{0};
    bool m_bAlreadyRunning = false;
    int m_nAwaitedAnswers = 0; // state commands sent on the open connection, not yet answered
};

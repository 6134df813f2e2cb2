#pragma once

#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// The record program's command port: line-feed terminated commands in, one state line out.
//
// Behaviours (the record program's own ways of failing, chosen at start):
//   Normal  answers every state command, ends after the quit command;
//   Silent  reads the commands and never answers, not even the quit;
//   Drop    closes each connection as soon as a command arrives, without an answer;
//   Deaf    listens nowhere.
class VantorixServer : public QObject
{
    Q_OBJECT
public:
    enum Behaviour { Normal, Silent, Drop, Deaf };

    VantorixServer(bool recording, Behaviour behaviour, QObject *parent = nullptr);

    static Behaviour ParseBehaviour(const QString &text);

    bool listen(quint16 port);
    quint16 port() const;
    bool isRecording() const { return m_recording; }

    // The answer to one command line (without its line feed); empty when none is due.
    QByteArray answer(const QByteArray &command);

signals:
    void quitRequested();
    // Recording by the plan was switched on (start, resume, restart) or off (pause).
    void recordingChanged(bool recording);
    // The plan is to be read again (before the recordingChanged of the same command).
    void restartRequested();

private:
    void SetRecording(bool recording);
    void onConnection();
    void onReadyRead(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    bool m_recording = false;
    Behaviour m_behaviour = Normal;
};

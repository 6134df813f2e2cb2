#pragma once

#include <QByteArray>
#include <QHash>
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
//
// What one connection can make the server hold is bounded: a command line longer than MaxLine
// closes the connection, and while more than MaxUnsent bytes of answers wait for a client that
// does not read them, its further commands wait unread (at most ReadAhead bytes of them; the
// system's socket buffers hold the client back beyond that).
class VantorixServer : public QObject
{
    Q_OBJECT
public:
    enum Behaviour { Normal, Silent, Drop, Deaf };
    enum Bounds : qint64 { MaxLine = 4096, ReadAhead = 64 * 1024, MaxUnsent = 64 * 1024 };

    VantorixServer(bool recording, Behaviour behaviour, QObject *parent = nullptr);

    static Behaviour ParseBehaviour(const QString &text);

    bool listen(quint16 port);
    quint16 port() const;
    bool isRecording() const { return m_recording; }

    // The answer to one command line (without its line feed); empty when none is due.
    QByteArray answer(const QByteArray &command);

    // Bytes held for the open connections: commands not yet answered and answers not yet sent.
    qint64 heldBytes() const;
    // Connections whose commands wait until their answers have left.
    int waitingConnections() const;

signals:
    void quitRequested();
    // Recording by the plan was switched on (start, resume, restart) or off (pause).
    void recordingChanged(bool recording);
    // The plan is to be read again (before the recordingChanged of the same command).
    void restartRequested();

private:
    struct Connection
    {
        QByteArray unread; // read from the socket; the commands before `at` are taken
        int at = 0;
        bool waiting = false;
    };

    void SetRecording(bool recording);
    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    // False when the connection was closed by the command.
    bool Take(QTcpSocket *socket, const QByteArray &command);

    QTcpServer *m_server = nullptr;
    bool m_recording = false;
    Behaviour m_behaviour = Normal;
    QHash<QTcpSocket *, Connection> m_connections;
};

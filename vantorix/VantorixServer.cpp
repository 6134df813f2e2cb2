/*
 * Serves the command port on the local host. Each accepted socket gets a Connection holding its
 * unread bytes and a read offset. onReadyRead cuts line-feed terminated commands out of that
 * buffer and hands each to Take, which applies the Behaviour and writes the answer from answer.
 * Reading pauses while too many answer bytes are unsent, and the bytesWritten signal resumes it.
 */
#include "vantorix/VantorixServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
const QByteArray kStart("qprocess::start");
const QByteArray kPause("qprocess::pause");
const QByteArray kResume("qprocess::resum");
const QByteArray kQuit("qprocess::quite");
const QByteArray kRestart("qprocess::restart");
const QByteArray kStatus("qprocess::status");
} // namespace

VantorixServer::VantorixServer(bool recording, Behaviour behaviour, QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_recording(recording), m_behaviour(behaviour)
{
    connect(m_server, &QTcpServer::newConnection, this, &VantorixServer::onConnection);
}

VantorixServer::Behaviour VantorixServer::ParseBehaviour(const QString &text)
{
    if (text == QLatin1String("silent"))
        return Silent;
    if (text == QLatin1String("drop"))
        return Drop;
    if (text == QLatin1String("deaf"))
        return Deaf;
    // Any other text, including an empty one, gives Normal.
    return Normal;
}

bool VantorixServer::listen(quint16 port)
{
    // Deaf reports success without listening.
    if (m_behaviour == Deaf)
        return true;
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 VantorixServer::port() const
{
    return m_server->serverPort();
}

QByteArray VantorixServer::answer(const QByteArray &command)
{
    // Restart signals the reload first and is then answered and handled like start.
    if (command == kRestart)
        emit restartRequested();
    if (command == kStart || command == kRestart) {
        SetRecording(true);
        return kStart + '\n';
    }
    if (command == kResume) {
        SetRecording(true);
        return kResume + '\n';
    }
    if (command == kPause) {
        SetRecording(false);
        return kPause + '\n';
    }
    if (command == kStatus)
        return (m_recording ? kStart : kPause) + '\n';
    // An unknown command gets an empty answer, and Take writes nothing for it.
    return QByteArray();
}

void VantorixServer::SetRecording(bool recording)
{
    m_recording = recording;
    emit recordingChanged(recording);
}

qint64 VantorixServer::heldBytes() const
{
    qint64 held = 0;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it)
        held += it.key()->bytesAvailable() + it.value().unread.size() - it.value().at + it.key()->bytesToWrite();
    return held;
}

int VantorixServer::waitingConnections() const
{
    int waiting = 0;
    for (const Connection &c : m_connections)
        waiting += c.waiting ? 1 : 0;
    return waiting;
}

void VantorixServer::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_connections.insert(socket, Connection());
        // Qt reads no further ahead than this: a client that sends while its commands wait is
        // held back by the system's socket buffers.
        socket->setReadBufferSize(ReadAhead);
        // The socket is deleted later because this runs inside its own signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A waiting connection resumes reading once its pending output drops to MaxUnsent or less.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            auto it = m_connections.constFind(socket);
            if (it != m_connections.cend() && it->waiting)
                onReadyRead(socket);
        });
    }
}

void VantorixServer::onReadyRead(QTcpSocket *socket)
{
    for (;;) {
        auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        Connection &c = it.value();
        // Answers pile up for a client that does not read them: its next commands wait.
        c.waiting = socket->bytesToWrite() > MaxUnsent;
        if (c.waiting)
            return;
        const int end = c.unread.indexOf('\n', c.at);
        // Example: unread "ab\n" with at 0 gives end 2 and length 3, the line feed included.
        const int length = (end < 0 ? c.unread.size() : end + 1) - c.at;
        // Without a line feed, MaxLine bytes already make a line longer than MaxLine once its line
        // feed comes.
        if (length > MaxLine || (end < 0 && length >= MaxLine)) {
            qWarning("Vantorix: a command line of more than %d bytes; the connection is closed", int(MaxLine));
            socket->abort();
            return;
        }
        if (end < 0) {
            // Taken commands are dropped before more bytes are appended, so the buffer holds only
            // the unfinished line.
            c.unread.remove(0, c.at);
            c.at = 0;
            if (socket->bytesAvailable() == 0)
                return;
            // All that Qt holds: with its buffer emptied it reads from the socket again.
            c.unread += socket->read(ReadAhead);
            continue;
        }
        // trimmed also removes a carriage return before the line feed.
        const QByteArray command = c.unread.mid(c.at, end - c.at).trimmed();
        c.at = end + 1;
        if (!Take(socket, command))
            return;
    }
}

bool VantorixServer::Take(QTcpSocket *socket, const QByteArray &command)
{
    if (m_behaviour == Drop) {
        // Drop closes on the first complete command line, whatever it says.
        socket->abort();
        return false;
    }
    // Silent takes every command, quit included, and answers none.
    if (m_behaviour == Silent)
        return true;
    if (command == kQuit) {
        // The quit command closes only this connection, then asks the program to end.
        socket->disconnectFromHost();
        emit quitRequested();
        return false;
    }
    const QByteArray reply = answer(command);
    if (!reply.isEmpty())
        socket->write(reply);
    return true;
}

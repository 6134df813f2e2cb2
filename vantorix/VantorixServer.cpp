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
    return Normal;
}

bool VantorixServer::listen(quint16 port)
{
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
    return QByteArray();
}

void VantorixServer::SetRecording(bool recording)
{
    m_recording = recording;
    emit recordingChanged(recording);
}

void VantorixServer::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void VantorixServer::onReadyRead(QTcpSocket *socket)
{
    while (socket->canReadLine()) {
        const QByteArray command = socket->readLine().trimmed();
        if (m_behaviour == Drop) {
            socket->abort();
            return;
        }
        if (m_behaviour == Silent)
            continue;
        if (command == kQuit) {
            socket->disconnectFromHost();
            emit quitRequested();
            return;
        }
        const QByteArray reply = answer(command);
        if (!reply.isEmpty())
            socket->write(reply);
    }
}

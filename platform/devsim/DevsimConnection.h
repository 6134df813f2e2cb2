#pragma once
// One TCP connection speaking the devsim framing: splits incoming frames into
// requests and writes replies, events and media frames.
#include "platform/devsim/client/DevsimFields.h"
#include "platform/devsim/client/DevsimTypes.h"

#include <QObject>
#include <QTcpSocket>

class DevsimConnection : public QObject
{
    Q_OBJECT
public:
    DevsimConnection(QTcpSocket *socket, QObject *parent = nullptr);
    ~DevsimConnection() override;

    void reply(uint16_t type, uint32_t seq, int status, const devsim::DevsimFields &fields = devsim::DevsimFields());
    // QObject's event handler stays reachable beside the message of that name.
    using QObject::event;
    void event(uint16_t type, const devsim::DevsimFields &fields);
    void frame(const devsim::DevsimFrame &header, const QByteArray &data);
    qint64 bytesPending() const;
    void abort();
    // Reads nothing more and answers nothing (an unreachable device).
    void setMute(bool mute) { m_mute = mute; }
    bool flush(int timeoutMs);

signals:
    void request(uint16_t type, uint32_t seq, const devsim::DevsimFields &fields);
    void bytesDrained();
    void closed();

private:
    void onReadyRead();
    void send(uint16_t type, int status, uint32_t seq, const QByteArray &payload);

    QTcpSocket *m_socket;
    QByteArray m_buffer;
    bool m_mute = false;
    bool m_closed = false;
};

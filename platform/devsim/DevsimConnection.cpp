/*
 * Frames a TCP stream. onReadyRead collects bytes, cuts them into header-plus-payload frames and
 * emits request for each one; reply, event and frame put a header in front of a payload, and send
 * writes both. m_closed and m_mute gate both directions, and closed is emitted once, whether the
 * peer leaves or abort is called.
 */
#include "platform/devsim/DevsimConnection.h"

#include "platform/devsim/client/DevsimProtocol.h"
#include "platform/devsim/client/DevsimWire.h"

using namespace devsim;

DevsimConnection::DevsimConnection(QTcpSocket *socket, QObject *parent) : QObject(parent), m_socket(socket)
{
    // With this parent the socket is deleted along with the connection. LowDelay turns off Nagle
    // buffering so small replies go out at once.
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &DevsimConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &DevsimConnection::bytesDrained);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        // Skipped after abort, which has already emitted closed.
        if (!m_closed) {
            m_closed = true;
            emit closed();
        }
    });
}

DevsimConnection::~DevsimConnection() = default;

void DevsimConnection::onReadyRead()
{
    if (m_mute) {
        // While muted, incoming bytes are read and dropped so they neither pile up nor get parsed
        // later.
        m_socket->readAll();
        return;
    }
    m_buffer += m_socket->readAll();
    // m_closed is tested again on each pass because a handler of request may abort the connection
    // inside the emit.
    while (m_buffer.size() >= int(kHeaderSize) && !m_closed) {
        DevsimHeader h;
        // A header that does not decode aborts the connection, since the rest of the stream cannot
        // be framed.
        if (!decodeHeader(reinterpret_cast<const uint8_t *>(m_buffer.constData()), &h)) {
            abort();
            return;
        }
        // A partial frame stays in the buffer until the next readyRead completes it.
        if (m_buffer.size() < int(kHeaderSize + h.length))
            return;
        const std::string payload(m_buffer.constData() + kHeaderSize, h.length);
        // The frame is cut from the buffer before the emit, so a handler that reads further gets a
        // buffer that is consistent.
        m_buffer.remove(0, int(kHeaderSize + h.length));
        emit request(h.type, h.seq, DevsimFields::parse(payload));
    }
}

void DevsimConnection::send(uint16_t type, int status, uint32_t seq, const QByteArray &payload)
{
    if (m_closed || m_mute)
        return;
    uint8_t header[kHeaderSize];
    DevsimHeader h;
    h.type = type;
    // Narrowed to the header's 16-bit status field.
    h.status = int16_t(status);
    h.seq = seq;
    h.length = uint32_t(payload.size());
    encodeHeader(header, h);
    m_socket->write(reinterpret_cast<const char *>(header), sizeof header);
    m_socket->write(payload);
}

void DevsimConnection::reply(uint16_t type, uint32_t seq, int status, const DevsimFields &fields)
{
    const std::string text = fields.serialize();
    // A reply carries the request's type with kReplyBit set, and the request's seq.
    send(uint16_t(type | kReplyBit), status, seq, QByteArray(text.data(), int(text.size())));
}

void DevsimConnection::event(uint16_t type, const DevsimFields &fields)
{
    const std::string text = fields.serialize();
    // Events are unsolicited: seq 0 and status 0.
    send(type, 0, 0, QByteArray(text.data(), int(text.size())));
}

void DevsimConnection::frame(const DevsimFrame &header, const QByteArray &data)
{
    // A media frame's own header comes first inside the payload, followed by the data.
    QByteArray payload(int(kFrameHeaderSize), '\0');
    encodeFrameHeader(reinterpret_cast<uint8_t *>(payload.data()), header);
    payload += data;
    send(EvFrame, 0, 0, payload);
}

qint64 DevsimConnection::bytesPending() const
{
    return m_socket->bytesToWrite();
}

void DevsimConnection::abort()
{
    if (m_closed)
        return;
    m_closed = true;
    m_socket->abort();
    emit closed();
}

bool DevsimConnection::flush(int timeoutMs)
{
    // Waits up to timeoutMs for each write step; false on a timeout, and true once the queue is
    // empty or the connection is closed.
    while (!m_closed && m_socket->bytesToWrite() > 0)
        if (!m_socket->waitForBytesWritten(timeoutMs))
            return false;
    return true;
}

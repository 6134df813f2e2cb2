#include <QTcpSocket>
#include <QtTest>

#include "vantorix/VantorixServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const QByteArray kStatus("qprocess::status\n");
const QByteArray kPaused("qprocess::pause\n");
// The most one connection may make the server hold: the commands Qt reads ahead, those taken
// from it, one line, and the answers waiting to be sent.
const qint64 kHeldBound = 2 * VantorixServer::ReadAhead + VantorixServer::MaxLine + VantorixServer::MaxUnsent + 1024;

// A client on a plain socket, which reads only when told to: until then the system's buffers fill.
class RawClient
{
public:
    explicit RawClient(quint16 port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0
            && ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_connected; }
    int fd() const { return m_fd; }
    // Sends what the system takes now of what is left of `data`.
    void push(const QByteArray &data)
    {
        while (m_sent < data.size()) {
            const ssize_t n = ::send(m_fd, data.constData() + m_sent, size_t(data.size() - m_sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            m_sent += n;
        }
    }
    qint64 sent() const { return m_sent; }
    // Reads what has arrived.
    QByteArray pull()
    {
        QByteArray got;
        char chunk[65536];
        ssize_t n = 0;
        while ((n = ::recv(m_fd, chunk, sizeof chunk, 0)) > 0)
            got.append(chunk, int(n));
        return got;
    }

private:
    int m_fd;
    bool m_connected = false;
    qint64 m_sent = 0;
};
} // namespace

// The record program's command port against clients that would make it hold without bound.
class TestVantorixServer : public QObject
{
    Q_OBJECT
private slots:
    void commandLinesAreBounded_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("closed");
        const int most = int(VantorixServer::MaxLine) - 1; // a line of the bound, its line feed included
        QTest::newRow("a line at the bound") << QByteArray(most, 'x') + '\n' + kStatus << false;
        QTest::newRow("a line over the bound") << QByteArray(most + 1, 'x') + '\n' + kStatus << true;
        QTest::newRow("a line never ended") << QByteArray(8 * 1024 * 1024, 'x') << true;
        QTest::newRow("commands around a long line")
            << kStatus + QByteArray(most, ' ') + '\n' + kStatus + kStatus << false;
    }
    void commandLinesAreBounded()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, closed);
        VantorixServer server(false, VantorixServer::Normal);
        QVERIFY(server.listen(0));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(client.waitForConnected(30000));
        client.write(sent);
        qint64 peak = 0;
        const int answers = sent.count(kStatus);
        QByteArray got;
        const bool ended = QTest::qWaitFor(
            [&] {
                peak = qMax(peak, server.heldBytes());
                got += client.readAll();
                return closed ? client.state() == QAbstractSocket::UnconnectedState
                              : got.size() >= answers * kPaused.size() && client.bytesToWrite() == 0;
            },
            60000);
        QVERIFY(ended);
        QVERIFY2(peak <= kHeldBound, qPrintable(QString::number(peak)));
        QCOMPARE(got, closed ? QByteArray() : kPaused.repeated(answers));
        // Another client is served as before.
        QTcpSocket next;
        next.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(next.waitForConnected(30000));
        next.write(kStatus);
        QByteArray answer;
        QVERIFY(QTest::qWaitFor([&] { return (answer += next.readAll()).size() >= kPaused.size(); }, 30000));
        QCOMPARE(answer, kPaused);
    }

    // A client that sends commands and does not read the answers: the server stops taking its
    // commands while the answers wait, and holds no more than its bound; once the client reads,
    // every command is answered, none lost.
    void answersForAClientThatDoesNotReadAreBounded()
    {
        VantorixServer server(false, VantorixServer::Normal);
        QVERIFY(server.listen(0));
        RawClient client(server.port());
        QVERIFY(client.connected());
        const int commands = 512 * 1024;
        const QByteArray all = kStatus.repeated(commands);
        qint64 peak = 0;
        QByteArray got;
        QSocketNotifier writable(client.fd(), QSocketNotifier::Write);
        connect(&writable, &QSocketNotifier::activated, this, [&] {
            client.push(all);
            peak = qMax(peak, server.heldBytes());
            writable.setEnabled(client.sent() < all.size());
        });
        QVERIFY(QTest::qWaitFor(
            [&] {
                peak = qMax(peak, server.heldBytes());
                return server.waitingConnections() == 1 || client.sent() == all.size();
            },
            120000));
        QVERIFY2(peak <= kHeldBound, qPrintable(QString::number(peak)));
        QCOMPARE(server.waitingConnections(), 1);

        QSocketNotifier readable(client.fd(), QSocketNotifier::Read);
        connect(&readable, &QSocketNotifier::activated, this, [&] {
            got += client.pull();
            peak = qMax(peak, server.heldBytes());
        });
        QVERIFY(QTest::qWaitFor([&] { return got.size() >= commands * kPaused.size(); }, 300000));
        QVERIFY2(peak <= kHeldBound, qPrintable(QString::number(peak)));
        QCOMPARE(client.sent(), all.size());
        QVERIFY(got == kPaused.repeated(commands));
        QCOMPARE(server.waitingConnections(), 0);
    }
};

QTEST_GUILESS_MAIN(TestVantorixServer)
#include "TestVantorixServer.moc"

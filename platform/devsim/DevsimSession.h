#pragma once
// One connection to a device: login state, its streams, and the requests of the
// device port.
#include "platform/devsim/client/DevsimFields.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QVector>

class DevsimConnection;
class DevsimDevice;
class DevsimMediaStream;

class DevsimSession : public QObject
{
    Q_OBJECT
public:
    DevsimSession(DevsimDevice *device, DevsimConnection *conn, QObject *parent = nullptr);
    ~DevsimSession() override;

    void sendAlarm(int kind, int index, int state);
    QList<const DevsimMediaStream *> streams() const;
    // Closes the connection (an injected disconnect).
    void drop();
    // TALK_OPEN requests left unanswered while the device holds its talk; their answers.
    int heldTalkOpens() const { return m_heldTalkOpens.size(); }
    void answerHeldTalkOpens();

    static constexpr int kMaxStreams = 512; // main and sub of a 256-channel recorder

signals:
    void finished();

private:
    void onRequest(uint16_t type, uint32_t seq, const devsim::DevsimFields &f);
    void onClosed();
    int login(const devsim::DevsimFields &f, devsim::DevsimFields *out);
    int openLive(const devsim::DevsimFields &f, devsim::DevsimFields *out);
    int searchRecords(const devsim::DevsimFields &f, devsim::DevsimFields *out);
    int openRecorded(uint16_t type, const devsim::DevsimFields &f, devsim::DevsimFields *out);
    int playControl(const devsim::DevsimFields &f, devsim::DevsimFields *out);
    int openTalk(devsim::DevsimFields *out);
    int hearTalk(const devsim::DevsimFields &f);
    int closeStream(const devsim::DevsimFields &f);
    void closeAll();
    void addStream(DevsimMediaStream *s);
    static void describe(const DevsimMediaStream *s, devsim::DevsimFields *out);

    DevsimDevice *m_device;
    DevsimConnection *m_conn;
    QMap<int32_t, DevsimMediaStream *> m_streams;
    QVector<uint32_t> m_heldTalkOpens; // sequence numbers of TALK_OPEN requests not answered yet
    bool m_loggedIn = false;
    bool m_finished = false;
    static int s_nextSession;
};

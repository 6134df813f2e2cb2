#pragma once
// One simulated device: its port, its sessions, its encoded loops and the states
// injected by control commands.
#include "platform/devsim/DevsimDeviceConfig.h"
#include "platform/devsim/DevsimDeviceSpec.h"
#include "platform/devsim/DevsimEncodedLoop.h"
#include "platform/devsim/DevsimFamilyServing.h"
#include "platform/devsim/DevsimMediaStream.h"
#include "platform/devsim/DevsimRecordCalendar.h"
#include "platform/devsim/DevsimRtspService.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <memory>

class DevsimSession;

class DevsimDevice : public QObject
{
    Q_OBJECT
public:
    explicit DevsimDevice(const DevsimDeviceSpec &spec, QObject *parent = nullptr);
    ~DevsimDevice() override;

    const DevsimDeviceSpec &spec() const { return m_spec; }
    const DevsimRecordCalendar &calendar() const { return m_calendar; }

    // Listens unless the catalogue says "refuse". False with a message when the port is taken.
    bool start(QString *error);
    bool setOnline(bool online, QString *error);
    bool isListening() const { return m_server.isListening() || m_rtsp.isRunning(); }
    // RTSP cameras (Tamsel) are served by an RTSP service instead of the framed protocol.
    bool isRtspCamera() const;

    void setLocked(bool locked) { m_spec.locked = locked; }
    // Later logins need the new password; sessions already logged in stay.
    void setPassword(const QString &password) { m_spec.password = password; }
    void setUnreachable(bool on) { m_unreachable = on; }
    // channel -1: every channel.
    void setStalled(int channel, bool stalled);
    bool isStalled(int channel) const;
    void disconnectAll();
    // While held, the device leaves TALK_OPEN unanswered (a talk that opens slowly); released, it
    // answers those of its sessions still open.
    void setTalkHeld(bool held);
    bool talkHeld() const { return m_talkHeld; }
    int heldTalkOpens() const;
    void raiseAlarm(int kind, int index, int state);
    int sessionCount() const { return m_sessions.size(); }
    // The live streams of every session, by channel, main before sub, then by stream id.
    QList<const DevsimMediaStream *> liveStreams() const;
    // A stream that goes: a live one leaves its counts to its channel, so that the pictures of
    // every stream a channel had stay counted (key channel * 2 + sub).
    void retireStream(const DevsimMediaStream &stream);
    const QMap<int, DevsimMediaStream::LiveCounts> &closedLiveCounts() const { return m_closedLive; }
    QString stateText() const;

    // Encoded on first use and kept; null with a message when encoding failed.
    std::shared_ptr<const DevsimEncodedLoop> loop(int channel, bool sub, QString *error);
    int32_t nextStreamId() { return m_nextStream++; }
    // The requests of the device's own family; null when the family has none.
    DevsimFamilyServing *familyServing() const { return m_family.get(); }
    DevsimDeviceConfig &config() { return m_config; }
    // The port the device's current network settings name, as a search reports it: a change
    // made through the family's requests, else one made through the network block.
    int networkPort() const;

private:
    void onNewConnection();
    bool setRtspOnline(bool online, QString *error);

    DevsimDeviceSpec m_spec;
    DevsimRecordCalendar m_calendar;
    QTcpServer m_server;
    QSet<DevsimSession *> m_sessions;
    QHash<int, std::shared_ptr<const DevsimEncodedLoop>> m_loops; // key channel * 2 + sub
    QMap<int, DevsimMediaStream::LiveCounts> m_closedLive;        // key channel * 2 + sub
    QSet<int> m_stalled;
    bool m_stallAll = false;
    bool m_unreachable = false;
    bool m_talkHeld = false;
    int32_t m_nextStream = 1;
    std::unique_ptr<DevsimFamilyServing> m_family;
    DevsimDeviceConfig m_config{m_spec};
    DevsimRtspService m_rtsp;
};

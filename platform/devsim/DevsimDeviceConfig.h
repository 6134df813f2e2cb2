#pragma once
// What a device keeps besides its video: the PTZ head of each channel with its presets and
// tours, the configuration blocks (channel names, screen division, digital channels, network,
// clock), the alarm outputs and the firmware. Lives in the simulator's thread; no locks.
#include "platform/devsim/DevsimDeviceSpec.h"
#include "platform/devsim/client/DevsimFields.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

class DevsimDeviceConfig
{
public:
    explicit DevsimDeviceConfig(const DevsimDeviceSpec &spec);

    // Serves one request of the PTZ and configuration range; -1 when the type is none of them.
    int serve(uint16_t type, const devsim::DevsimFields &in, devsim::DevsimFields *out);
    // Control verbs "ptz", "outputs", "firmware", "clock" and "config"; false when the verb is none of them.
    bool control(const QString &verb, const QHash<QString, QString> &args, QString *text, int *status);

    // Pan and tilt in tenths of a degree, zoom in tenths, focus and iris 0..100.
    struct Position
    {
        double pan = 0, tilt = 0, zoom = 10, focus = 50, iris = 50;
    };
    // The head's position now, a held movement included.
    Position position(int channel) const;
    // The device's clock (the host's, moved by TIME_SYNC or the control verb "clock"), seconds
    // since the epoch; the device records by it.
    qint64 clockNow() const;
    // The port the network block names now; the catalogue's while the block holds none that is valid.
    int networkPort() const;

private:
    struct Preset
    {
        int no = 0;
        Position at;
        QString name;
    };
    struct TourPoint
    {
        int position = 0, preset = 0, dwell = 0, speed = 0;
    };
    struct DigitalSource
    {
        int enabled = 0, port = 0, channel = 0;
        QString address, user, password;
    };
    struct Channel
    {
        Position at;
        Position rate;    // per second while a movement is held
        qint64 since = 0; // ms, when the held movement last settled
        bool moving = false;
        QList<Preset> presets;
        QMap<int, QList<TourPoint>> tours;
        QString function; // none, tour, autopan, scan, pattern, patternrec
        int functionNo = 0;
        bool scanLeft = false, scanRight = false;
        QSet<int> aux;
        QString name;
        DigitalSource digital;
    };

    Channel *channelOf(const devsim::DevsimFields &in, int *status);
    void settle(Channel &c) const;
    int ptzControl(Channel &c, const devsim::DevsimFields &in);
    int configGet(const devsim::DevsimFields &in, devsim::DevsimFields *out);
    int configSet(const devsim::DevsimFields &in);
    static void describe(const Channel &c, devsim::DevsimFields *out);

    const DevsimDeviceSpec &m_spec;
    QVector<Channel> m_channels;
    int m_screenMode = 2;
    quint32 m_screenMask = 0;
    int m_screenChannel = 0;
    QHash<QString, QString> m_network;
    qint64 m_clockOffset = 0;
    QVector<int> m_outputs;
    QString m_firmware = QStringLiteral("1.0.0");
    QString m_serverFirmware; // offered by the "server"; empty: nothing newer
};

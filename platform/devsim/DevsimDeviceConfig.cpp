/*
 * Holds a simulated device's settings and answers its configuration requests: PTZ movement,
 * presets and tours per channel, the names, division, digital, network and time blocks, alarm
 * outputs, firmware upgrade and clock sync. serve takes a message type and returns a transport
 * status, or -1 for any other type; control answers the test side's text verbs. Each channel's
 * head is a position, a rate and a start time: ptzControl sets a rate and settle later adds rate
 * times the elapsed seconds. Because of that, every read of a position goes through settle first.
 */
#include "platform/devsim/DevsimDeviceConfig.h"

#include "platform/devsim/client/DevsimProtocol.h"
#include "platform/devsim/client/DevsimPtzProtocol.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

using namespace devsim;

namespace {

// A press moves the head one step at once, so that every press shows, and on while held.
const double kStepPerSpeed = 10.0; // pan and tilt, tenths of a degree
// Units per second for each unit of speed while a direction is held.
const double kRatePerSpeed = 50.0; // per second while held
// Lens values (zoom, focus, iris) move by this much at a press, then by kLensRate per second while
// held, with no speed scaling.
const double kLensStep = 5.0;
const double kLensRate = 20.0;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

void clampPosition(DevsimDeviceConfig::Position &p)
{
    // Pan wraps into [0, 3600) tenths; the double fmod also handles negatives, so -50 becomes
    // 3550.
    p.pan = std::fmod(std::fmod(p.pan, 3600.0) + 3600.0, 3600.0);
    // Tilt stops at plus or minus 900, zoom at 10 to 300, and focus and iris at 0 to 100.
    p.tilt = std::clamp(p.tilt, -900.0, 900.0);
    p.zoom = std::clamp(p.zoom, 10.0, 300.0);
    p.focus = std::clamp(p.focus, 0.0, 100.0);
    p.iris = std::clamp(p.iris, 0.0, 100.0);
}

// Direction of a movement action: pan, tilt (up is positive).
bool moveDirection(const QString &action, int *pan, int *tilt)
{
    // Diagonals move both axes at once, one unit each.
    static const QHash<QString, QPair<int, int>> dirs = {
        {QStringLiteral("up"), {0, 1}},         {QStringLiteral("down"), {0, -1}},
        {QStringLiteral("left"), {-1, 0}},      {QStringLiteral("right"), {1, 0}},
        {QStringLiteral("upleft"), {-1, 1}},    {QStringLiteral("upright"), {1, 1}},
        {QStringLiteral("downleft"), {-1, -1}}, {QStringLiteral("downright"), {1, -1}},
    };
    auto it = dirs.find(action);
    if (it == dirs.end())
        return false;
    *pan = it->first;
    *tilt = it->second;
    return true;
}

// Lens action: which value and which way.
bool lensDirection(const QString &action, double DevsimDeviceConfig::Position::**field, int *sign)
{
    // Each lens action maps to a pointer to the Position member it moves and a sign, so ptzControl
    // can change any of the three with one code path.
    static const QHash<QString, QPair<double DevsimDeviceConfig::Position::*, int>> lens = {
        {QStringLiteral("zoomin"), {&DevsimDeviceConfig::Position::zoom, 1}},
        {QStringLiteral("zoomout"), {&DevsimDeviceConfig::Position::zoom, -1}},
        {QStringLiteral("focusnear"), {&DevsimDeviceConfig::Position::focus, -1}},
        {QStringLiteral("focusfar"), {&DevsimDeviceConfig::Position::focus, 1}},
        {QStringLiteral("irisopen"), {&DevsimDeviceConfig::Position::iris, 1}},
        {QStringLiteral("irisclose"), {&DevsimDeviceConfig::Position::iris, -1}},
    };
    auto it = lens.find(action);
    if (it == lens.end())
        return false;
    *field = it->first;
    *sign = it->second;
    return true;
}

} // namespace

// At least one channel exists even when the catalogue says zero; every alarm output starts at 0.
DevsimDeviceConfig::DevsimDeviceConfig(const DevsimDeviceSpec &spec)
    : m_spec(spec), m_channels(std::max(spec.channels, 1)), m_outputs(std::max(spec.alarmOut, 0), 0)
{
    for (int i = 0; i < m_channels.size(); ++i)
        m_channels[i].name = QStringLiteral("CH%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    // One mask bit per channel, so 4 channels give 0xF. From 32 channels up all bits are set,
    // because shifting a 32-bit value by 32 or more is undefined.
    m_screenMask = spec.channels >= 32 ? 0xFFFFFFFFu : ((1u << spec.channels) - 1u);
    m_network = {{QStringLiteral("ip"), spec.address},
                 {QStringLiteral("mask"), QStringLiteral("255.0.0.0")},
                 {QStringLiteral("gateway"), spec.address},
                 {QStringLiteral("dns"), spec.address},
                 {QStringLiteral("port"), QString::number(spec.port)},
                 {QStringLiteral("httpPort"), QStringLiteral("80")},
                 {QStringLiteral("mac"), spec.mac}};
}

DevsimDeviceConfig::Channel *DevsimDeviceConfig::channelOf(const DevsimFields &in, int *status)
{
    const int channel = int(in.number("channel", -1));
    // A channel must be below both the catalogue count and the vector size, so with zero catalogue
    // channels the placeholder channel is never reachable.
    if (channel < 0 || channel >= m_spec.channels || channel >= m_channels.size()) {
        *status = StNoChannel;
        return nullptr;
    }
    return &m_channels[channel];
}

void DevsimDeviceConfig::settle(Channel &c) const
{
    if (!c.moving)
        return;
    const qint64 now = nowMs();
    // Example: pan rate 200 (speed 4 times 50) held for 1.5 s adds 300 tenths. since is moved to
    // now, so each elapsed span is counted only once.
    const double seconds = (now - c.since) / 1000.0;
    c.at.pan += c.rate.pan * seconds;
    c.at.tilt += c.rate.tilt * seconds;
    c.at.zoom += c.rate.zoom * seconds;
    c.at.focus += c.rate.focus * seconds;
    c.at.iris += c.rate.iris * seconds;
    clampPosition(c.at);
    c.since = now;
}

DevsimDeviceConfig::Position DevsimDeviceConfig::position(int channel) const
{
    if (channel < 0 || channel >= m_channels.size())
        return Position();
    // Settles a copy, so a const read sees the current position without changing the stored
    // channel.
    Channel c = m_channels.at(channel);
    settle(c);
    return c.at;
}

int DevsimDeviceConfig::ptzControl(Channel &c, const DevsimFields &in)
{
    const QString action = q(in.value("action"));
    const bool stop = in.number("stop", 0) != 0;
    // Speed defaults to 4 and is clamped to 1 to 8.
    const int speed = int(std::clamp<qint64>(in.number("speed", 4), 1, 8));
    const int number = int(in.number("number", 0));
    settle(c);
    int pan = 0, tilt = 0, sign = 0;
    double Position::*lens = nullptr;
    if (moveDirection(action, &pan, &tilt) || lensDirection(action, &lens, &sign)) {
        // Any movement or lens action first clears every rate, so starting one motion ends the
        // previous one. With "stop" set, motion ends at the position settled just before,
        // whichever direction was named.
        c.rate = Position{0, 0, 0, 0, 0};
        c.moving = !stop;
        if (!stop) {
            if (lens) {
                c.at.*lens += sign * kLensStep;
                c.rate.*lens = sign * kLensRate;
            } else {
                // Speed 4 to the right jumps pan by 40 tenths at once, then moves 200 per second.
                c.at.pan += pan * kStepPerSpeed * speed;
                c.at.tilt += tilt * kStepPerSpeed * speed;
                c.rate.pan = pan * kRatePerSpeed * speed;
                c.rate.tilt = tilt * kRatePerSpeed * speed;
            }
            clampPosition(c.at);
            c.since = nowMs();
        }
        return StOk;
    }
    if (action == QLatin1String("centre") || action == QLatin1String("autofocus"))
        return StOk;
    if (action == QLatin1String("goto")) {
        for (const Preset &p : qAsConst(c.presets)) {
            if (p.no == number) {
                // Goto ends any motion and jumps to the stored position; an unknown preset number
                // gives StNotFound.
                c.moving = false;
                c.at = p.at;
                return StOk;
            }
        }
        return StNotFound;
    }
    if (action == QLatin1String("tour")) {
        if (stop) {
            // Stopping a tour ends it only when a tour is running, and succeeds either way.
            if (c.function == QLatin1String("tour"))
                c.function.clear();
            return StOk;
        }
        // Only a tour with at least one point can start.
        if (c.tours.value(number).isEmpty())
            return StNotFound;
        c.function = action;
        c.functionNo = number;
        return StOk;
    }
    if (action == QLatin1String("scanleft") || action == QLatin1String("scanright")) {
        (action == QLatin1String("scanleft") ? c.scanLeft : c.scanRight) = true;
        return StOk;
    }
    if (action == QLatin1String("autopan") || action == QLatin1String("scan") || action == QLatin1String("pattern")
        || action == QLatin1String("patternrec")) {
        if (stop) {
            // Stop clears the function only when it is the one named, so stopping "scan" does not
            // end a running "autopan".
            if (c.function == action)
                c.function.clear();
        } else {
            c.function = action;
            c.functionNo = number;
        }
        return StOk;
    }
    if (action == QLatin1String("aux")) {
        if (stop)
            c.aux.remove(number);
        else
            c.aux.insert(number);
        return StOk;
    }
    // Unknown actions, an empty one included, are a bad request.
    return StBadRequest;
}

void DevsimDeviceConfig::describe(const Channel &c, DevsimFields *out)
{
    // Positions are reported rounded to whole units.
    out->add("pan", qRound64(c.at.pan))
        .add("tilt", qRound64(c.at.tilt))
        .add("zoom", qRound64(c.at.zoom))
        .add("focus", qRound64(c.at.focus))
        .add("iris", qRound64(c.at.iris))
        .add("function", c.function.isEmpty() ? std::string("none") : c.function.toStdString())
        .add("number", c.functionNo);
    // Sorted, because a set's order is arbitrary.
    QList<int> aux = c.aux.values();
    std::sort(aux.begin(), aux.end());
    for (int a : aux)
        out->add("aux", a);
}

int DevsimDeviceConfig::serve(uint16_t type, const DevsimFields &in, DevsimFields *out)
{
    int status = StOk;
    switch (type) {
    case MsgPtzControl:
    case MsgPtzState:
    case MsgPresetList:
    case MsgPresetSet:
    case MsgPresetDelete:
    case MsgTourList:
    case MsgTourAdd:
    case MsgTourRemove:
    case MsgTourClear: {
        // The channel is validated before any PTZ, preset or tour work.
        Channel *c = channelOf(in, &status);
        if (!c)
            return status;
        const int preset = int(in.number("preset", 0));
        const int tour = int(in.number("tour", 0));
        if (type == MsgPtzControl)
            return ptzControl(*c, in);
        // Settled before use, so the preset set next stores where the head is now.
        settle(*c);
        if (type == MsgPtzState) {
            describe(*c, out);
        } else if (type == MsgPresetList) {
            out->add("count", c->presets.size());
            for (const Preset &p : qAsConst(c->presets))
                out->add("preset", QStringLiteral("%1|%2").arg(p.no).arg(p.name).toStdString());
        } else if (type == MsgPresetSet) {
            // Preset numbers are 1 to 255; setting an existing number replaces its name and
            // position in place.
            if (preset < 1 || preset > 255)
                return StBadRequest;
            Preset p{preset, c->at, q(in.value("name"))};
            auto it =
                std::find_if(c->presets.begin(), c->presets.end(), [&](const Preset &x) { return x.no == preset; });
            if (it != c->presets.end())
                *it = p;
            else
                c->presets.append(p);
        } else if (type == MsgPresetDelete) {
            auto it =
                std::find_if(c->presets.begin(), c->presets.end(), [&](const Preset &x) { return x.no == preset; });
            if (it == c->presets.end())
                return StNotFound;
            c->presets.erase(it);
            // A deleted preset leaves every tour of the channel.
            for (auto &tour : c->tours)
                tour.erase(
                    std::remove_if(tour.begin(), tour.end(), [&](const TourPoint &x) { return x.preset == preset; }),
                    tour.end());
        } else if (type == MsgTourList) {
            int count = 0;
            for (auto t = c->tours.cbegin(); t != c->tours.cend(); ++t) {
                // Tours with no points are skipped and are not counted in "count", which counts
                // tours rather than points.
                if (t->isEmpty())
                    continue;
                ++count;
                for (const TourPoint &p : *t)
                    out->add("point",
                             QStringLiteral("%1|%2|%3|%4|%5")
                                 .arg(t.key())
                                 .arg(p.position)
                                 .arg(p.preset)
                                 .arg(p.dwell)
                                 .arg(p.speed)
                                 .toStdString());
            }
            out->add("count", count);
        } else if (type == MsgTourAdd) {
            // Both tour and preset must be 1 to 255; points are appended in arrival order, and
            // position, dwell and speed are stored unchecked.
            if (tour < 1 || tour > 255 || preset < 1 || preset > 255)
                return StBadRequest;
            c->tours[tour].append(TourPoint{int(in.number("position", 0)), preset, int(in.number("dwell", 0)),
                                            int(in.number("speed", 0))});
        } else if (type == MsgTourRemove) {
            // Only the first point with that preset is removed.
            QList<TourPoint> &points = c->tours[tour];
            auto it =
                std::find_if(points.begin(), points.end(), [&](const TourPoint &x) { return x.preset == preset; });
            if (it == points.end())
                return StNotFound;
            points.erase(it);
        } else {
            c->tours.remove(tour);
            // Clearing the tour that is running also stops it.
            if (c->function == QLatin1String("tour") && c->functionNo == tour)
                c->function.clear();
        }
        return StOk;
    }
    case MsgConfigGet: return configGet(in, out);
    case MsgConfigSet: return configSet(in);
    case MsgAlarmOutput: {
        const int index = int(in.number("index", -1));
        // Out-of-range indexes, including a device with no outputs, give StNoChannel; any nonzero
        // state is stored as 1.
        if (index < 0 || index >= m_outputs.size())
            return StNoChannel;
        m_outputs[index] = in.number("state", 0) != 0 ? 1 : 0;
        return StOk;
    }
    case MsgUpgrade: {
        const QString file = q(in.value("file"));
        if (!file.isEmpty()) {
            if (!QFileInfo(file).isFile())
                return StNotFound;
            // A local file installs firmware named by its file name without the last suffix, so
            // "fw-2.bin.gz" gives "fw-2.bin".
            m_firmware = QFileInfo(file).completeBaseName();
        } else {
            // Without a file, the requested version must equal the server firmware set by
            // "firmware server=", and none is set by default.
            if (m_serverFirmware.isEmpty() || q(in.value("version")) != m_serverFirmware)
                return StNotFound;
            m_firmware = m_serverFirmware;
        }
        out->add("version", m_firmware.toStdString());
        return StOk;
    }
    case MsgUpgradeCheck: out->add("version", m_serverFirmware.toStdString()); return StOk;
    case MsgTimeSync:
        if (!in.has("time"))
            return StBadRequest;
        // Stores the difference from the host clock, so a sync 60 s ahead makes clockNow run 60 s
        // ahead.
        m_clockOffset = in.number("time") - QDateTime::currentSecsSinceEpoch();
        return StOk;
    // -1 marks a type this object does not handle.
    default: return -1;
    }
}

int DevsimDeviceConfig::configGet(const DevsimFields &in, DevsimFields *out)
{
    const QString block = q(in.value("block"));
    if (block == QLatin1String("names")) {
        for (int i = 0; i < m_spec.channels && i < m_channels.size(); ++i)
            out->add("name", QStringLiteral("%1|%2").arg(i).arg(m_channels.at(i).name).toStdString());
    } else if (block == QLatin1String("division")) {
        out->add("mode", m_screenMode).add("mask", m_screenMask).add("channel", m_screenChannel);
    } else if (block == QLatin1String("digital")) {
        for (int i = 0; i < m_spec.channels && i < m_channels.size(); ++i) {
            const DigitalSource &d = m_channels.at(i).digital;
            out->add("digital",
                     QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                         .arg(i)
                         .arg(d.enabled)
                         .arg(d.port)
                         .arg(d.channel)
                         .arg(d.user, d.password, d.address)
                         .toStdString());
        }
    } else if (block == QLatin1String("network")) {
        // Keys are listed in a fixed order; keys stored by a network set but not in this list are
        // kept but not reported.
        for (const QString &key :
             {QStringLiteral("ip"), QStringLiteral("mask"), QStringLiteral("gateway"), QStringLiteral("dns"),
              QStringLiteral("port"), QStringLiteral("httpPort"), QStringLiteral("mac")})
            out->add(key.toStdString(), m_network.value(key).toStdString());
    } else if (block == QLatin1String("time")) {
        out->add("time", clockNow());
    } else if (block == QLatin1String("channel")) {
        int status = StOk;
        if (!channelOf(in, &status))
            return status;
        // Any valid channel reports online.
        out->add("online", 1);
    } else {
        return StBadRequest;
    }
    return StOk;
}

int DevsimDeviceConfig::configSet(const DevsimFields &in)
{
    const QString block = q(in.value("block"));
    if (block == QLatin1String("names")) {
        for (const std::string &line : in.values("name")) {
            const QString text = q(line);
            const int bar = text.indexOf(QLatin1Char('|'));
            const int channel = text.left(bar).toInt();
            // A line needs a number before its bar: "|x" or a line without a bar is skipped, while
            // "2|Gate" renames channel 2.
            if (bar > 0 && channel >= 0 && channel < m_channels.size())
                m_channels[channel].name = text.mid(bar + 1);
        }
    } else if (block == QLatin1String("division")) {
        // Fields that are absent keep their current values.
        m_screenMode = int(in.number("mode", m_screenMode));
        m_screenMask = quint32(in.number("mask", m_screenMask));
        m_screenChannel = int(in.number("channel", m_screenChannel));
    } else if (block == QLatin1String("digital")) {
        for (const std::string &line : in.values("digital")) {
            const QStringList f = q(line).split(QLatin1Char('|'));
            const int channel = f.value(0).toInt();
            // The first bad line stops with StNoChannel, and earlier lines stay applied.
            if (f.size() < 7 || channel < 0 || channel >= m_channels.size())
                return StNoChannel;
            DigitalSource &d = m_channels[channel].digital;
            // The address is everything from the seventh field on, joined back with bars, so it
            // may contain bars itself.
            d = DigitalSource{f.at(1).toInt(), f.at(2).toInt(), f.at(3).toInt(), f.mid(6).join(QLatin1Char('|')),
                              f.at(4),         f.at(5)};
        }
    } else if (block == QLatin1String("network")) {
        for (const auto &item : in.items())
            if (item.first != "block")
                m_network.insert(q(item.first), q(item.second));
    } else {
        return StBadRequest;
    }
    return StOk;
}

bool DevsimDeviceConfig::control(const QString &verb, const QHash<QString, QString> &args, QString *text, int *status)
{
    *status = StOk;
    if (verb == QLatin1String("ptz")) {
        DevsimFields in;
        // The test side's channel defaults to 0 and goes through the same check as a request.
        in.add("channel", args.value(QStringLiteral("channel"), QStringLiteral("0")).toLongLong());
        Channel *c = channelOf(in, status);
        if (!c) {
            *text = QStringLiteral("no channel");
            return true;
        }
        settle(*c);
        DevsimFields out;
        describe(*c, &out);
        QStringList words;
        for (const auto &item : out.items())
            words << q(item.first) + QLatin1Char('=') + q(item.second);
        // Appends the preset and tour counts to the PTZ fields as "key=value" words.
        words << QStringLiteral("presets=%1").arg(c->presets.size()) << QStringLiteral("tours=%1").arg(c->tours.size());
        *text = words.join(QLatin1Char(' '));
        return true;
    }
    if (verb == QLatin1String("outputs")) {
        QStringList states;
        for (int v : qAsConst(m_outputs))
            states << QString::number(v);
        *text = states.join(QLatin1Char(','));
        return true;
    }
    if (verb == QLatin1String("firmware")) {
        if (args.contains(QStringLiteral("server")))
            m_serverFirmware = args.value(QStringLiteral("server"));
        *text = QStringLiteral("installed=%1 server=%2").arg(m_firmware, m_serverFirmware);
        return true;
    }
    if (verb == QLatin1String("clock")) {
        // Sets the offset in seconds directly; a missing or non-numeric offset resets it to 0.
        m_clockOffset = args.value(QStringLiteral("offset")).toLongLong();
        *text = QStringLiteral("ok");
        return true;
    }
    if (verb == QLatin1String("config")) {
        DevsimFields in, out;
        in.add("block", args.value(QStringLiteral("block")).toStdString());
        *status = configGet(in, &out);
        QStringList words;
        for (const auto &item : out.items())
            words << q(item.first) + QLatin1Char('=') + q(item.second);
        *text = words.join(QLatin1Char(' '));
        return true;
    }
    return false;
}

qint64 DevsimDeviceConfig::clockNow() const
{
    return QDateTime::currentSecsSinceEpoch() + m_clockOffset;
}

int DevsimDeviceConfig::networkPort() const
{
    bool ok = false;
    const int port = m_network.value(QStringLiteral("port")).toInt(&ok);
    // A port that does not parse or lies outside 1 to 65535 falls back to the catalogue port; "0",
    // "abc" and "70000" all do.
    return ok && port > 0 && port <= 65535 ? port : m_spec.port;
}

/*
 * Serves a device's family-specific request range. forFamily picks the subclass from the spec's
 * family, and request dispatches each message type. Each reply carries a "code" field that the
 * family words through okCode, badValueCode and unchangedCode. The network, time and display
 * settings live in this object. PTZ and IO commands are only recorded as their latest text,
 * key-frame requests are counted, and MsgFamilyState hands all three back. The device clock is the
 * host's clock plus an offset set through the time item.
 */
#include "platform/devsim/DevsimFamilyServing.h"

#include "platform/devsim/DevsimBrisoltServing.h"
#include "platform/devsim/DevsimCalvestServing.h"
#include "platform/devsim/DevsimDeviceSpec.h"
#include "platform/devsim/DevsimDorvaneServing.h"
#include "platform/devsim/DevsimFerrundServing.h"
#include "platform/devsim/client/DevsimFamilyProtocol.h"
#include "platform/devsim/client/DevsimProtocol.h"

#include <QDateTime>
#include <QStringList>
#include <ctime>

using namespace devsim;

// A family matching none of the four names, an empty one included, gives nullptr.
std::unique_ptr<DevsimFamilyServing> DevsimFamilyServing::forFamily(const DevsimDeviceSpec &spec)
{
    if (spec.family == QLatin1String("Dorvane"))
        return std::make_unique<DevsimDorvaneServing>(spec);
    if (spec.family == QLatin1String("Ferrund"))
        return std::make_unique<DevsimFerrundServing>(spec);
    if (spec.family == QLatin1String("Calvest"))
        return std::make_unique<DevsimCalvestServing>(spec);
    if (spec.family == QLatin1String("Brisolt"))
        return std::make_unique<DevsimBrisoltServing>(spec);
    return nullptr;
}

// The gateway starts at loopback whatever the spec says; the other network values come from the
// spec.
DevsimFamilyServing::DevsimFamilyServing(const DevsimDeviceSpec &spec)
    : m_channels(spec.channels), m_ip(spec.address), m_gateway(QStringLiteral("127.0.0.1")), m_mac(spec.mac),
      m_port(spec.port)
{
}

// Every known type returns StOk even when refused, since the refusal travels in "code"; only an
// unknown type returns StBadRequest, and then no "code" is added.
int DevsimFamilyServing::request(uint16_t type, const DevsimFields &in, DevsimFields *out)
{
    int code = okCode();
    switch (type) {
    case MsgFamilyConfigGet: code = getConfig(in, out); break;
    case MsgFamilyConfigSet: code = setConfig(in); break;
    case MsgFamilyPtz: {
        // A missing channel reads as -1 and fails the range check; with 4 channels, channel 4 is
        // refused as well.
        const int channel = int(in.number("channel", -1));
        const int command = int(in.number("command", -1));
        if (channel < 0 || channel >= m_channels || !acceptsPtz(command)) {
            code = badValueCode();
            break;
        }
        // Fields are joined by '|' in the order channel, command, value1, value2, value3, stop;
        // each accepted command overwrites the previous record.
        m_lastPtz = QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(channel)
                        .arg(command)
                        .arg(in.number("value1"))
                        .arg(in.number("value2"))
                        .arg(in.number("value3"))
                        .arg(in.number("stop"))
                        .toStdString();
        break;
    }
    case MsgFamilyIo: {
        const int ioType = int(in.number("type", -1));
        if (!acceptsIo(ioType)) {
            code = badValueCode();
            break;
        }
        // Only the latest accepted IO request is kept, as "type|value".
        m_lastIo = QStringLiteral("%1|%2").arg(ioType).arg(in.number("value")).toStdString();
        break;
    }
    case MsgFamilyKeyFrame: {
        const int channel = int(in.number("channel", -1));
        if (channel < 0 || channel >= m_channels)
            code = badValueCode();
        else
            ++m_keyFrames;
        break;
    }
    // The state reply also carries "code", which stays at okCode.
    case MsgFamilyState: out->add("ptz", m_lastPtz).add("io", m_lastIo).add("keyFrames", m_keyFrames); break;
    default: return StBadRequest;
    }
    out->add("code", code);
    return StOk;
}

int DevsimFamilyServing::getConfig(const DevsimFields &in, DevsimFields *out)
{
    const std::string item = in.value("item");
    if (item == "device") {
        out->add("channels", m_channels);
    } else if (item == "network") {
        out->add("ip", m_ip.toStdString())
            .add("mask", m_mask.toStdString())
            .add("gateway", m_gateway.toStdString())
            .add("mac", m_mac.toStdString())
            .add("port", m_port);
    } else if (item == "time") {
        // The offset moves the host clock, and localtime_r renders it in the host's time zone.
        const time_t now = time_t(QDateTime::currentSecsSinceEpoch() + m_clockOffset);
        struct tm t = {};
        localtime_r(&now, &t);
        out->add("year", t.tm_year + 1900)
            .add("month", t.tm_mon + 1)
            .add("day", t.tm_mday)
            .add("hour", t.tm_hour)
            .add("minute", t.tm_min)
            .add("second", t.tm_sec)
            .add("hour12", m_hour12);
    } else {
        return badValueCode();
    }
    return okCode();
}

int DevsimFamilyServing::setConfig(const DevsimFields &in)
{
    const std::string item = in.value("item");
    if (item == "network") {
        const QString ip = QString::fromStdString(in.value("ip"));
        // The gateway and port default to the current ones, so a request may name only the ip; a
        // missing ip fails the four-part check.
        const QString gateway = QString::fromStdString(in.value("gateway", m_gateway.toStdString()));
        const int port = int(in.number("port", m_port));
        if (ip.split('.').size() != 4 || port <= 0 || port > 65535)
            return badValueCode();
        // The mask is not compared, so a request that differs only in its mask returns
        // unchangedCode and leaves the mask as it was.
        if (ip == m_ip && gateway == m_gateway && port == m_port)
            return unchangedCode();
        m_ip = ip;
        m_gateway = gateway;
        m_port = port;
        if (in.has("mask"))
            m_mask = QString::fromStdString(in.value("mask"));
        return okCode();
    }
    if (item == "time") {
        struct tm t = {};
        t.tm_year = int(in.number("year")) - 1900;
        t.tm_mon = int(in.number("month")) - 1;
        t.tm_mday = int(in.number("day"));
        // A missing hour defaults to -1, so the range check below refuses it.
        t.tm_hour = int(in.number("hour", -1));
        t.tm_min = int(in.number("minute"));
        t.tm_sec = int(in.number("second"));
        // With -1, mktime decides for itself whether daylight saving applies.
        t.tm_isdst = -1;
        // The clock takes a whole, valid calendar time; the display form is a setting of its own.
        if (t.tm_year < 70 || t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour < 0
            || t.tm_hour > 23 || t.tm_min < 0 || t.tm_min > 59 || t.tm_sec < 0 || t.tm_sec > 59)
            return badValueCode();
        // Setting the clock one hour ahead gives an offset of 3600, which the "time" read adds
        // back.
        m_clockOffset = qint64(mktime(&t)) - QDateTime::currentSecsSinceEpoch();
        if (in.has("hour12"))
            m_hour12 = in.number("hour12") ? 1 : 0;
        return okCode();
    }
    if (item == "display") {
        m_hour12 = in.number("hour12") ? 1 : 0;
        return okCode();
    }
    return badValueCode();
}

#pragma once
// What a device of one family keeps and answers beyond the common requests: its settings
// (network, clock), PTZ, outputs and key-frame requests. One object per device;
// each family's subclass says which values it accepts and with which codes it answers.
#include "platform/devsim/client/DevsimFields.h"

#include <QString>
#include <memory>

struct DevsimDeviceSpec;

class DevsimFamilyServing
{
public:
    virtual ~DevsimFamilyServing() = default;

    // Null for a family without requests of its own.
    static std::unique_ptr<DevsimFamilyServing> forFamily(const DevsimDeviceSpec &spec);

    // A family request of a logged-in session: the reply status (StBadRequest when the type
    // is not the family's); `code` goes into the reply.
    int request(uint16_t type, const devsim::DevsimFields &in, devsim::DevsimFields *out);
    // The port its network settings name now.
    int port() const { return m_port; }

protected:
    explicit DevsimFamilyServing(const DevsimDeviceSpec &spec);

    // The family's codes.
    virtual int okCode() const = 0;
    virtual int badValueCode() const = 0;
    virtual int unchangedCode() const = 0; // a setting written that equals the device's
    virtual bool acceptsPtz(int command) const = 0;
    virtual bool acceptsIo(int type) const = 0;

    int channels() const { return m_channels; }

private:
    int getConfig(const devsim::DevsimFields &in, devsim::DevsimFields *out);
    int setConfig(const devsim::DevsimFields &in);

    int m_channels;
    QString m_ip;
    QString m_mask = QStringLiteral("255.255.255.0");
    QString m_gateway;
    QString m_mac;
    int m_port;
    qint64 m_clockOffset = 0; // device clock minus the host's, seconds
    int m_hour12 = 0;         // the device shows its clock in the 12-hour form
    std::string m_lastPtz;
    std::string m_lastIo;
    int m_keyFrames = 0;
};

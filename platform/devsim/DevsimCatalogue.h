#pragma once
// The catalogue file: the service port and the devices to simulate.
#include "platform/devsim/DevsimCloudAccount.h"
#include "platform/devsim/DevsimDeviceSpec.h"

#include <QString>
#include <QVector>

class DevsimCatalogue
{
public:
    // False with a message when the file cannot be read or a device is invalid.
    bool load(const QString &path, QString *error);
    bool parse(const QByteArray &xml, QString *error);

    int servicePort() const { return m_servicePort; }
    const QVector<DevsimDeviceSpec> &devices() const { return m_devices; }
    const QVector<DevsimCloudAccount> &cloudAccounts() const { return m_clouds; }

private:
    int m_servicePort = 37800;
    QVector<DevsimDeviceSpec> m_devices;
    QVector<DevsimCloudAccount> m_clouds;
};

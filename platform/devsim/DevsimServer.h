#pragma once
// The whole simulator: the devices of a catalogue and the service port that answers
// LAN search, DDNS queries and control commands.
#include "platform/devsim/DevsimCatalogue.h"
#include "platform/devsim/DevsimCloudService.h"
#include "platform/devsim/client/DevsimFields.h"

#include <QObject>
#include <QTcpServer>
#include <QVector>

#include <memory>

class DevsimConnection;
class DevsimDevice;

class DevsimServer : public QObject
{
    Q_OBJECT
public:
    explicit DevsimServer(QObject *parent = nullptr);
    ~DevsimServer() override;

    // servicePort -1: the catalogue's; 0: any free port.
    bool start(const DevsimCatalogue &catalogue, int servicePort, QString *error);
    int servicePort() const { return m_service.serverPort(); }
    const QVector<DevsimDevice *> &devices() const { return m_devices; }

    // A control command line; returns its status and answer text.
    int execute(const QString &command, QString *text);

signals:
    void quitRequested();

private:
    void onNewConnection();
    void onRequest(DevsimConnection *conn, uint16_t type, uint32_t seq, const devsim::DevsimFields &f);
    DevsimDevice *findDevice(const QString &nameOrPort) const;
    // Where the device with that cloud id (or "127.0.0.1:<port>") listens, when it is online.
    bool locateCloudDevice(const QString &id, QString *address, int *port) const;

    QTcpServer m_service;
    QVector<DevsimDevice *> m_devices;
    std::unique_ptr<DevsimCloudService> m_cloud;
};

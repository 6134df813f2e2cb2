/*
 * Finds a device's current address on the DDNS server by its id. The server address comes from the
 * shared settings: used as is, or, when it is a name, from a cached resolution or a fresh lookup
 * whose first address is cached. Each query opens a connection, asks with a six-second timeout and
 * closes the connection again.
 */
#include "engine/CDdnsClient.h"

#include "core/ToolFunctions.h"
#include "engine/FieldText.h"
#include "platform/ddns/DDNSClientApi.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QMutex>
#include <cstring>

namespace {

DdnsSettings g_settings;
QMutex g_settingsMutex;

} // namespace

DdnsSettings *CDdnsClient::GetSettings()
{
    QMutexLocker lock(&g_settingsMutex);
    return &g_settings;
}

bool CDdnsClient::QueryDeviceAddress(DdnsSettings *settings, const char *ddnsId, DdnsAnswer *answer, int *error)
{
    char server[256] = {};
    if (!settings->m_bServerIsName) {
        CopyBounded(server, sizeof server, settings->m_szServer);
    } else if (settings->m_szResolved[0]) {
        CopyBounded(server, sizeof server, settings->m_szResolved);
    } else {
        // When the lookup finds no address, server stays empty and the connect below is still
        // attempted.
        const QHostInfo info = QHostInfo::fromName(QString::fromUtf8(FieldText(settings->m_szServer)));
        if (!info.addresses().isEmpty()) {
            const QByteArray text = info.addresses().first().toString().toUtf8();
            CopyBounded(server, sizeof server, text.constData());
            CopyBounded(settings->m_szResolved, sizeof settings->m_szResolved, text.constData());
        }
    }

    const int handle = DDNSClientApi_ConnectDDNSServer(server, settings->m_nPort);
    if (handle < 0) {
        settings->m_szResolved[0] = '\0'; // resolve again next time
        if (error)
            *error = ERROR_NO_SERVER;
        return false;
    }
    DdnsAnswer found = {};
    // A null id is sent as an empty id, and a return value of 0 counts as success. A failed query
    // leaves answer and error untouched and returns false.
    const bool ok = DDNSClientApi_QueryDevByID(handle, ddnsId ? ddnsId : "", &found, QUERY_TIMEOUT_MS) == 0;
    if (ok && answer)
        *answer = found;
    DDNSClientApi_Close(handle);
    return ok;
}

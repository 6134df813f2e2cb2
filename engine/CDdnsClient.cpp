#include "engine/CDdnsClient.h"

#include "platform/ddns/DDNSClientApi.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QMutex>
#include <cstring>

namespace {

DdnsSettings g_settings;
QMutex g_settingsMutex;

void CopyText(char (&dst)[256], const QByteArray &text)
{
    const int n = qMin(text.size(), static_cast<int>(sizeof dst) - 1);
    memcpy(dst, text.constData(), static_cast<size_t>(n));
    dst[n] = '\0';
}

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
        CopyText(server, QByteArray(settings->m_szServer, static_cast<int>(strnlen(settings->m_szServer, 256))));
    } else if (settings->m_szResolved[0]) {
        CopyText(server, QByteArray(settings->m_szResolved, static_cast<int>(strnlen(settings->m_szResolved, 256))));
    } else {
        const QHostInfo info = QHostInfo::fromName(
            QString::fromUtf8(settings->m_szServer, static_cast<int>(strnlen(settings->m_szServer, 256))));
        if (!info.addresses().isEmpty()) {
            const QByteArray text = info.addresses().first().toString().toUtf8();
            CopyText(server, text);
            CopyText(settings->m_szResolved, text);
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
    const bool ok = DDNSClientApi_QueryDevByID(handle, ddnsId ? ddnsId : "", &found, QUERY_TIMEOUT_MS) == 0;
    if (ok && answer)
        *answer = found;
    DDNSClientApi_Close(handle);
    return ok;
}

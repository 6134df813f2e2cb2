#pragma once
// Vennel accounts of many cameras on the device simulator, and the operator's way to the device
// list's Vennel login: for the sign-in tests and benchmarks of the program as main() builds it.
#include "app/CInitLanguage.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CDataCenter.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CLoginvennel.h"

#include <QByteArray>
#include <QStackedWidget>

namespace CloudSignIn {

// A catalogue's Vennel account `user` (password "pw-<user>") of `cameras` cameras with the ids
// <prefix>0, <prefix>1, ...
inline QByteArray VennAccount(const char *user, const char *prefix, int cameras)
{
    QByteArray xml = QByteArray("  <cloud service=\"venn\" user=\"") + user + "\" password=\"pw-" + user + "\">\n";
    for (int i = 0; i < cameras; ++i)
        xml += "    <device id=\"" + QByteArray(prefix) + QByteArray::number(i) + "\" name=\"Cam "
            + QByteArray::number(i) + "\" type=\"2\"/>\n";
    return xml + "  </cloud>\n";
}

inline QString Password(const QString &user)
{
    return QStringLiteral("pw-") + user;
}

// How many devices of the list have ids beginning so.
inline int Stored(const char *prefix)
{
    CDataCenter *dc = CDataCenter::GetInstance();
    int count = 0;
    for (int id : dc->DeviceIds())
        count += dc->GetDeviceAddress(id).startsWith(prefix) ? 1 : 0;
    return count;
}

// The device list's Vennel login as the operator reaches it at a start: the page from the start
// page's tile, its Vennel tab clicked. Null when it does not show the login.
inline CLoginvennel *OpenVennLogin(FatherTabWidget &window)
{
    auto *page = qobject_cast<CDevicesWidget *>(ProgramFixture::PageOf(window, TAB_DEVICES, QStringLiteral("Device")));
    if (!page)
        return nullptr;
    window.setCurrentWidget(page);
    ClickTab(page->tabs(), CInitLanguage::GetInstance()->translate(QStringLiteral("Device.Vennel")));
    return page->vennPages()->currentIndex() == 0 ? page->vennLogin() : nullptr;
}

} // namespace CloudSignIn

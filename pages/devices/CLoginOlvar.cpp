/*
 * Builds the OlvarP2P login panel on CCloudLoginPanel and turns each broadcast login result into
 * either sig_LoginSuccess or a message: a wrong account or password, or a network error.
 */
#include "pages/devices/CLoginOlvar.h"

#include "app/CBroadcasts.h"
#include "app/CInitLanguage.h"
#include "msg/LogicMsgIds.h"
#include "pages/devices/CDevicesPageHost.h"

CLoginOlvar::CLoginOlvar(QWidget *parent)
    : CCloudLoginPanel(parent, QStringLiteral("CLoginOlvar"), QStringLiteral("OlvarP2P"), MSG_OLVAR_LOGIN,
                       QSize(506, 292))
{
    if (const CBroadcasts *b = CDevicesPageHost::Broadcasts())
        connect(b, &CBroadcasts::sig_OlvarLoginResult, this, &CLoginOlvar::slot_OlvarLoginResult);
}

void CLoginOlvar::slot_OlvarLoginResult(int ok, int code)
{
    EndWaiting();
    // A nonzero ok is success; otherwise a nonzero code reads as bad credentials and a zero code
    // as a network error.
    if (ok != 0) {
        emit sig_LoginSuccess();
        return;
    }
    CInitLanguage *lang = CInitLanguage::GetInstance();
    ShowInformation(code != 0 ? lang->translate(QStringLiteral("Login.Login failed-invalid user name or password!"))
                              : lang->translate(QStringLiteral("Network error")));
}

void CLoginOlvar::OnResultTimeout()
{
    ShowInformation(CInitLanguage::GetInstance()->translate(QStringLiteral("Network error")));
}

/*
 * Builds the VennP2P login panel on CCloudLoginPanel, adds sign-up and password-retrieval buttons,
 * and routes each VennP2P broadcast result through slot_VennResult. The login result ends the
 * panel's waiting and either signals success or shows the cloud error text. Results from the
 * register code through the cloud share type show a text, or are passed on as sig_code or
 * sig_updataTable. The sign-up and retrieval dialogs run modally and receive sig_code while they
 * are open.
 */
#include "pages/devices/CLoginvennel.h"

#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/Tr.h"
#include "msg/LogicMsgIds.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/CForget.h"
#include "pages/devices/CRegistered.h"

#include <QPushButton>
#include <memory>

namespace {

// What the cloud service's plug-in reports when it cannot reach the service: shown after a time-out.
constexpr int kCloudTimeoutCode = 8009;

} // namespace

CLoginvennel::CLoginvennel(QWidget *parent)
    : CCloudLoginPanel(parent, QStringLiteral("CLoginvennel"), QStringLiteral("VennP2P"), MSG_VENN_LOGIN,
                       QSize(511, 331))
{
    m_butInitialization = new QPushButton(form());
    m_butInitialization->setObjectName(QStringLiteral("butInitialization"));
    m_butInitialization->setGeometry(90, 300, 131, 23);
    m_butInitialization->setText(Tr("Device.Registered"));
    m_butForget = new QPushButton(form());
    m_butForget->setObjectName(QStringLiteral("butForget"));
    m_butForget->setGeometry(280, 300, 131, 23);
    m_butForget->setText(Tr("Device.Forget"));
    if (const CBroadcasts *b = CDevicesPageHost::Broadcasts())
        connect(b, &CBroadcasts::sig_VennResult, this, &CLoginvennel::slot_VennResult);
    connect(m_butInitialization, &QPushButton::clicked, this, &CLoginvennel::btnInitclicked);
    connect(m_butForget, &QPushButton::clicked, this, &CLoginvennel::btnForgrtclicked);
}

void CLoginvennel::slot_VennResult(int type, int error)
{
    // Only the login result ends the panel's waiting; the other result types belong to the dialogs
    // or to device changes.
    if (type == MSG_NTF_VENN_LOGIN) {
        EndWaiting();
        if (error != 0)
            ShowInformation(CAppContext::GetInstance()->GetCloudErrorText(error));
        else
            emit sig_LoginSuccess();
        return;
    }
    // Types outside the MSG_NTF_REGISTER_CODE to MSG_NTF_CLOUD_SHARE range are ignored; inside it,
    // an error shows the cloud error text before any case is looked at.
    if (type < MSG_NTF_REGISTER_CODE || type > MSG_NTF_CLOUD_SHARE)
        return;
    if (error != 0) {
        ShowInformation(CAppContext::GetInstance()->GetCloudErrorText(error));
        return;
    }
    switch (type) {
    case MSG_NTF_REGISTER_CODE:
    // Either code arriving becomes sig_code, which reaches whichever dialog btnInitclicked or
    // btnForgrtclicked has open at the time.
    case MSG_NTF_FORGET_CODE: emit sig_code(); break;
    case MSG_NTF_REGISTER: ShowInformation(Tr("Device.User Registered success")); break;
    case MSG_NTF_FORGET: ShowInformation(Tr("Device.Retrieve password success")); break;
    case MSG_NTF_CLOUD_ADD:
    // Cloud device additions and removals ask sig_updataTable's listeners to refresh; other types
    // in range, such as MSG_NTF_CLOUD_SHARE, do nothing.
    case MSG_NTF_CLOUD_DEL: emit sig_updataTable(); break;
    default: break;
    }
}

void CLoginvennel::OnResultTimeout()
{
    // A time-out shows the same text as the plug-in's unreachable-service code, so both cases read
    // alike.
    ShowInformation(CAppContext::GetInstance()->GetCloudErrorText(kCloudTimeoutCode));
}

void CLoginvennel::btnInitclicked()
{
    // The dialog lives only for its modal exec; the unique_ptr deletes it afterwards, which also
    // drops its sig_code connection.
    std::unique_ptr<CRegistered> dialog(new CRegistered);
    connect(this, &CLoginvennel::sig_code, dialog.get(), &CRegistered::slot_code);
    dialog->exec();
}

void CLoginvennel::btnForgrtclicked()
{
    std::unique_ptr<CForget> dialog(new CForget);
    connect(this, &CLoginvennel::sig_code, dialog.get(), &CForget::slot_code);
    dialog->exec();
}

/*
 * Builds the form shared by the cloud account dialogs and turns its two buttons into notifications
 * for the logic side. A subclass supplies Texts, which set the form's object name, size, title,
 * password label, submit caption and the two message ids. The code button posts the account alone,
 * and the submit button posts the account, password and code. Each message goes out through the
 * devices page host's PostLogicMsg.
 */
#include "pages/devices/CCloudAccountDialog.h"

#include "app/Tr.h"
#include "msg/InnerMsg.h"
#include "pages/devices/CDevicesPageHost.h"
#include "platform/os/OsText.h"
#include "widgets/CInformation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Copies the field's UTF-8 bytes into text area index of the message, bounded by the size of that
// area.
void PutText(Inner_Msg_t *msg, int index, const QLineEdit *field)
{
    const QByteArray utf8 = field->text().toUtf8();
    CopyBounded(msg->text[index], sizeof msg->text[index], utf8.constData(), size_t(utf8.size()));
}

} // namespace

CCloudAccountDialog::CCloudAccountDialog(QWidget *parent, const Texts &texts)
    : CTitleDialog(parent, true), m_texts(texts)
{
    auto *inner = new QWidget;
    inner->setObjectName(QString::fromLatin1(texts.formName));
    inner->resize(texts.formSize);
    auto *column = new QVBoxLayout(inner);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    column->addLayout(grid);

    // The factories give each child an object name and a 23-pixel minimum height. The label's key
    // goes through Tr, so texts.passwordLabel is a translation key rather than shown text.
    auto label = [](const char *name, const char *key) {
        auto *l = new QLabel(Tr(key));
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumHeight(23);
        return l;
    };
    auto edit = [](const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumHeight(23);
        return e;
    };
    auto button = [](const char *name, const QString &text) {
        auto *b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(75, 23);
        return b;
    };
    m_linePhone = edit("linePhone");
    m_lineCode = edit("lineCode");
    m_linePassword = edit("linePassword");
    m_linePassword->setEchoMode(QLineEdit::Password);
    m_btnGetcode = button("btnGetcode", Tr("Device.Get verification code:"));
    grid->addWidget(label("labPhone", "Device.phone/email:"), 0, 0);
    grid->addWidget(m_linePhone, 0, 1);
    grid->addWidget(m_btnGetcode, 0, 2);
    grid->addWidget(label("labCode", "Device.verification code:"), 1, 0);
    grid->addWidget(m_lineCode, 1, 1);
    grid->addWidget(label("labPassword", texts.passwordLabel), 2, 0);
    grid->addWidget(m_linePassword, 2, 1);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnOK = button("btnOK", Tr(texts.okText));
    m_btnCancel = button("btnCancel", Tr("Device.Cancel"));
    row->addWidget(m_btnOK);
    row->addWidget(m_btnCancel);
    // The button row spans all three grid columns below the fields, and the expanding spacer
    // pushes OK and Cancel to the right.
    grid->addLayout(row, 3, 0, 1, 3);
    contentLayout->addWidget(inner);
    setTitle(Tr(texts.title));
    // Return submits; it never asks the service for a new code.
    setDefaultButton(m_btnOK);

    connect(m_btnGetcode, &QPushButton::clicked, this, &CCloudAccountDialog::btnGetCode);
    connect(m_btnOK, &QPushButton::clicked, this, &CCloudAccountDialog::btnOK);
    connect(m_btnCancel, &QPushButton::clicked, this, &CCloudAccountDialog::btnCancel);
}

// Only an empty text fails, so a field holding just spaces passes. The box is modal, and exec()
// blocks until the operator closes it.
bool CCloudAccountDialog::Filled(const QLineEdit *field, const char *message)
{
    if (!field->text().isEmpty())
        return true;
    CInformation box;
    box.setModal(true);
    box.setText(Tr(message));
    box.exec();
    return false;
}

void CCloudAccountDialog::btnGetCode()
{
    if (!Filled(m_linePhone, "phone/email can not be empty"))
        return;
    Inner_Msg_t msg;
    msg.msgId = m_texts.codeMsgId;
    msg.kind = MSG_KIND_NOTIFY;
    PutText(&msg, 0, m_linePhone);
    if (CDevicesPageHost *host = CDevicesPageHost::Get())
        host->PostLogicMsg(&msg);
    // Disabled so that repeated clicks post no further code requests. Only slot_code() enables it
    // again, so until that call the button stays off while the dialog is open.
    m_btnGetcode->setEnabled(false);
}

void CCloudAccountDialog::btnOK()
{
    // The fields are checked in the order shown and checking stops at the first empty one, so the
    // operator sees a single message at a time.
    if (!Filled(m_linePhone, "phone/email can not be empty")
        || !Filled(m_lineCode, "verification code can not be empty")
        || !Filled(m_linePassword, "password can not be empty"))
        return;
    Inner_Msg_t msg;
    msg.msgId = m_texts.submitMsgId;
    msg.kind = MSG_KIND_NOTIFY;
    // The text slots differ from the screen order: text[0] holds the account, text[1] the password
    // and text[2] the code.
    PutText(&msg, 0, m_linePhone);
    PutText(&msg, 1, m_linePassword);
    PutText(&msg, 2, m_lineCode);
    // Without a host nothing is posted, and the dialog is accepted and closes in either case.
    if (CDevicesPageHost *host = CDevicesPageHost::Get())
        host->PostLogicMsg(&msg);
    accept();
}

void CCloudAccountDialog::btnCancel()
{
    reject();
}

void CCloudAccountDialog::slot_code()
{
    m_btnGetcode->setEnabled(true);
}

/*
 * Edits the network block of one device found by a LAN search and checks the entries before the
 * dialog is accepted. SetSearchRecord fills the address, port, mask and gateway fields and copies
 * the record's network block into m_net. btnOk_click then checks the fields in a fixed order and
 * shows at most one red hint for the first failure. On success it writes the parsed values back
 * into m_net and accepts. Callers read netBlock(), userName() and password() after exec() returns
 * Accepted; fields of the block that the form does not show keep the values copied from the
 * record.
 */
#include "pages/devices/CDeviceModifyDialog.h"

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "engine/FieldText.h"
#include "pages/devices/DeviceDialogParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

namespace {
// Every entry field gets the same fixed 130 by 23 size, so the grid's second column lines up.
QLineEdit *lineEdit(const char *name)
{
    auto *line = new QLineEdit;
    line->setObjectName(QString::fromLatin1(name));
    line->setFixedSize(130, 23);
    return line;
}

// A null key gives an empty label; the hint labels are made this way and get their text later from
// ShowHint.
QLabel *label(const char *name, const char *key)
{
    auto *text = new QLabel(key ? Tr(key) : QString());
    text->setObjectName(QString::fromLatin1(name));
    text->setMinimumHeight(23);
    return text;
}

// The four bytes of a.b.c.d, in that order, as the block keeps them.
void putAddress(uint32_t *field, const uint8_t bytes[4])
{
    std::memcpy(field, bytes, 4);
}

// Reads the field's bytes in memory order, the same order putAddress writes them, so the two
// round-trip.
QString dotted(uint32_t field)
{
    uint8_t b[4];
    std::memcpy(b, &field, 4);
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}
} // namespace

CDeviceModifyDialog::CDeviceModifyDialog(QWidget *parent) : CTitleDialog(parent, true)
{
    // Zeroed so netBlock() holds no leftover bytes when the dialog is accepted without a search
    // record having been set.
    std::memset(&m_net, 0, sizeof m_net);
    QWidget *central = nullptr;
    QDialog *inner = DeviceDialogParts::InnerForm(QStringLiteral("CDeviceModifyDialog"), 302, 355, &central);
    auto *column = new QVBoxLayout(central);
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    m_pUser = lineEdit("lineUsername");
    m_pPassword = lineEdit("linePassword");
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pIp = lineEdit("lineNewIP");
    m_pMask = lineEdit("lineSubMask");
    m_pGateway = lineEdit("lineGateWay");
    m_pPort = lineEdit("linePort");
    // Slot HINT_NONE (index 0) is never filled and stays null; HideHints skips it and HintLabel
    // never returns it.
    m_hints[HINT_USER] = label("labHintUsername", nullptr);
    m_hints[HINT_IP] = label("labHintIP", nullptr);
    m_hints[HINT_MASK] = label("labHintMask", nullptr);
    m_hints[HINT_GATEWAY] = label("labHintGateWay", nullptr);
    m_hints[HINT_PORT] = label("labHintPort", nullptr);
    for (int hint = HINT_USER; hint <= HINT_PORT; ++hint)
        m_hints[size_t(hint)]->setStyleSheet(QStringLiteral("color:red;"));
    grid->addWidget(label("labUsername", "Device.Username:"), 0, 0);
    grid->addWidget(m_pUser, 0, 1);
    grid->addWidget(m_hints[HINT_USER], 1, 1);
    grid->addWidget(label("labPassword", "Device.Password:"), 2, 0);
    grid->addWidget(m_pPassword, 2, 1);
    grid->addWidget(label("labNewIP", "Device.New IP:"), 3, 0);
    grid->addWidget(m_pIp, 3, 1);
    grid->addWidget(m_hints[HINT_IP], 5, 1);
    grid->addWidget(label("labSubMask", "Device.SubMask:"), 6, 0);
    grid->addWidget(m_pMask, 6, 1);
    grid->addWidget(m_hints[HINT_MASK], 7, 1);
    grid->addWidget(label("labGateWay", "Device.GateWay:"), 8, 0);
    grid->addWidget(m_pGateway, 8, 1);
    grid->addWidget(m_hints[HINT_GATEWAY], 9, 1);
    grid->addWidget(label("labPort", "Device.Port:"), 10, 0);
    grid->addWidget(m_pPort, 10, 1);
    grid->addWidget(m_hints[HINT_PORT], 11, 1);
    column->addLayout(grid);
    QPushButton *ok = nullptr, *cancel = nullptr;
    column->addLayout(DeviceDialogParts::OkCancelRow("Device.Ok", &ok, &cancel));
    contentLayout->addWidget(inner);
    setTitle(Tr("Device.Modify Device IP"));

    // With auto-fill on, the credentials from the application context are filled in, so accepting
    // at once sends those.
    const CAppContext *context = CAppContext::GetInstance();
    if (context->m_bDeviceAutoFill) {
        m_pUser->setText(context->m_strDeviceUser);
        m_pPassword->setText(context->m_strDevicePassword);
    }
    HideHints();
    resize(300, 230);
    connect(ok, &QPushButton::clicked, this, &CDeviceModifyDialog::btnOk_click);
    connect(cancel, &QPushButton::clicked, this, &CDeviceModifyDialog::btnCancel_click);
}

CDeviceModifyDialog::~CDeviceModifyDialog() = default;

void CDeviceModifyDialog::SetSearchRecord(const VG_SEARCH_DEVICE_INFO &record)
{
    // The IP field comes from the record's text address, while mask and gateway come from its
    // binary network block.
    m_pIp->setText(QString::fromUtf8(FieldText(record.szDevIP)));
    m_pPort->setText(QString::number(record.dwPort));
    m_pMask->setText(dotted(record.netCommon.dwMask));
    m_pGateway->setText(dotted(record.netCommon.dwGateway));
    // The whole block is kept so that btnOk_click overwrites only address, mask, gateway and port,
    // and the rest goes back to the device as it came.
    m_net = record.netCommon;
}

void CDeviceModifyDialog::HideHints()
{
    for (QLabel *hint : m_hints)
        if (hint)
            hint->hide();
}

QLabel *CDeviceModifyDialog::HintLabel(int hint) const
{
    // Guards the index: HINT_NONE or any value outside HINT_USER..HINT_PORT gives null, which
    // shownHintText turns into an empty string.
    return hint > HINT_NONE && hint <= HINT_PORT ? m_hints[size_t(hint)] : nullptr;
}

QLineEdit *CDeviceModifyDialog::field(int hint) const
{
    switch (hint) {
    case HINT_USER: return m_pUser;
    case HINT_IP: return m_pIp;
    case HINT_MASK: return m_pMask;
    case HINT_GATEWAY: return m_pGateway;
    case HINT_PORT: return m_pPort;
    default: return nullptr;
    }
}

void CDeviceModifyDialog::ShowHint(int hint, const char *key)
{
    // Every hint is hidden first, so at most one shows at a time; shownHint relies on that to
    // report a single one.
    HideHints();
    QLabel *label = HintLabel(hint);
    label->setText(Tr(key));
    label->show();
}

int CDeviceModifyDialog::shownHint() const
{
    // Walks in enum order and reports the first visible hint; after ShowHint there is only one.
    for (int hint = HINT_USER; hint <= HINT_PORT; ++hint)
        if (!m_hints[size_t(hint)]->isHidden())
            return hint;
    return HINT_NONE;
}

QString CDeviceModifyDialog::shownHintText() const
{
    const QLabel *label = HintLabel(shownHint());
    return label ? label->text() : QString();
}

QString CDeviceModifyDialog::userName() const
{
    return m_pUser->text();
}

QString CDeviceModifyDialog::password() const
{
    return m_pPassword->text();
}

bool CDeviceModifyDialog::ParseIPv4(const QString &text, uint8_t bytes[4])
{
    // Zeroed first so every failure leaves 0.0.0.0.
    std::memset(bytes, 0, 4);
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    uint8_t parsed[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok, 10);
        if (!ok || value < 0 || value > 255 || parts[i].trimmed() != parts[i])
            return false;
        parsed[i] = uint8_t(value);
    }
    // Copied only after all four parts passed, so bytes never hold a half-parsed address.
    std::memcpy(bytes, parsed, 4);
    return true;
}

void CDeviceModifyDialog::btnOk_click()
{
    struct Check
    {
        int hint;
        const char *empty;
    };
    static const Check kChecks[] = {{HINT_IP, "Device.IP name can not be empty!"},
                                    {HINT_MASK, "Device.SubMask name can not be empty!"},
                                    {HINT_GATEWAY, "Device.GateWay name can not be empty!"},
                                    {HINT_PORT, "Device.Port can not be empty!"}};
    // Empty fields are checked first, in the order IP, mask, gateway, port; the first empty one
    // shows its hint and returns, so later fields are not looked at.
    for (const Check &check : kChecks)
        if (field(check.hint)->text().isEmpty()) {
            ShowHint(check.hint, check.empty);
            return;
        }
    // A malformed address or port would be sent to the device as it stands: refuse it here.
    uint8_t ip[4], mask[4], gateway[4];
    const struct
    {
        int hint;
        uint8_t *bytes;
    } addresses[] = {{HINT_IP, ip}, {HINT_MASK, mask}, {HINT_GATEWAY, gateway}};
    // Same order for parsing; address.bytes points at ip, mask or gateway, so each pass fills the
    // matching local array.
    for (const auto &address : addresses)
        if (!ParseIPv4(field(address.hint)->text(), address.bytes)) {
            ShowHint(address.hint, "Device.DomainName or Ip address error");
            return;
        }
    bool portOk = false;
    const int port = m_pPort->text().toInt(&portOk, 10);
    // toInt fails on empty or non-numeric text such as "80a"; a number outside the shared
    // PORT_MIN..PORT_MAX range is refused as well.
    if (!portOk || port < DeviceDialogParts::PORT_MIN || port > DeviceDialogParts::PORT_MAX) {
        ShowHint(HINT_PORT, "Device.The port must be from 1 to 65535!");
        return;
    }
    HideHints();
    // m_net is written only here, after every check, so a failed attempt leaves the block as the
    // search record gave it.
    putAddress(&m_net.dwIp, ip);
    putAddress(&m_net.dwMask, mask);
    putAddress(&m_net.dwGateway, gateway);
    m_net.dwPort = uint32_t(port);
    accept();
}

void CDeviceModifyDialog::btnCancel_click()
{
    reject();
}

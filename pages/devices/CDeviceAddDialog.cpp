/*
 * Builds the manual add and modify form for one device, checks what the operator typed, and hands
 * the record on. The constructor builds the widgets first, fills the model, method, type and group
 * lists, and only then connects the combo signals. A caller switches to modify mode afterwards
 * through InitDevice, which locks every field except name, user name and password. On a click,
 * slo_AddDevice runs Check, an ordered list whose first failure is shown in the red hint under its
 * field. It then copies the fields into m_info and passes it to the devices page host, or posts a
 * cloud message for METHOD_P2P_V6, and writes the operation log.
 */
#include "pages/devices/CDeviceAddDialog.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/OperationLogMessage.h"
#include "app/Tr.h"
#include "core/ToolFunctions.h"
#include "engine/CDeviceRef.h"
#include "engine/FieldText.h"
#include "model/CDataCenter.h"
#include "model/CDeviceListRoom.h"
#include "model/StoreResult.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/DeviceDialogParts.h"
#include "widgets/CHintDialog.h"
#include "widgets/ComboRows.h"
#include "widgets/InformationBox.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// These are the values kept in DEVICE_INFO::bIp and carried as the method combo's row data; the
// numbering has gaps, and logPrefix treats the unnamed value 2 as a serial connection.
enum Method {
    METHOD_IP = 0,
    METHOD_DOMAIN = 1,
    METHOD_P2P_V1 = 3,
    METHOD_P2P_V3 = 5,
    METHOD_P2P_V4 = 7,
    METHOD_P2P_V5 = 8,
    METHOD_P2P_V6 = 9
};
// One translation key for every length failure in Check; Refuse translates it when it is shown.
const char *const kTooLong = "Device.The text is too long!";

// Only IP and domain use the port field, and only they get the empty-or-too-long address check and
// the port checks.
bool isAddressMethod(int method)
{
    return method == METHOD_IP || method == METHOD_DOMAIN;
}

// Accepts every named P2P value and also 4. Any other value, such as 2, is neither address nor
// cloud, so slo_cmbMethod_changed leaves the port and label as they were.
bool isCloudMethod(int method)
{
    return method == 3 || method == 4 || method == 5 || method == 7 || method == 8 || method == 9;
}

// Bytes the text takes in a field, its terminating zero left out.
int utf8Size(const QString &text)
{
    // Example: "é" is one character but two UTF-8 bytes, so this counts 2, and a name can fit on
    // screen yet still fail Check's length limit.
    return text.toUtf8().size();
}

// Creates a red, centred error line of fixed height; the constructor's ShowHint(HINT_NONE) hides
// all four before the dialog is first shown.
QLabel *hintLabel(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedHeight(23);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color:red;"));
    return label;
}

// The log text's prefix by connect type; a domain counts as an address and every cloud kind as a
// cloud id.
const char *logPrefix(int connectType, bool added)
{
    // Example: connect type 1 (domain) gives "Device.Add device,Ip:", 2 gives the serial prefix,
    // and 9 or any other value gives the CloudID prefix.
    if (connectType == METHOD_IP || connectType == METHOD_DOMAIN)
        return added ? "Device.Add device,Ip:" : "Device.Edit device,Ip:";
    if (connectType == 2)
        return added ? "Device.Add device,Serial:" : "Device.Edit device,Serial:";
    return added ? "Device.Add device,CloudID:" : "Device.Edit device,CloudID:";
}
} // namespace

// BuildForm must run before everything else, because every later step reaches the widgets through
// m_form.
CDeviceAddDialog::CDeviceAddDialog(QWidget *parent) : CTitleDialog(parent), m_pContext(CAppContext::GetInstance())
{
    m_info.Clear();
    BuildForm();
    setTitle(Tr("Device.ManualAdd"));
    FillMethodsByP2PRule();
    m_form.cmbMethod->setCurrentIndex(0);
    CDataCenter *center = CDataCenter::GetInstance();
    // The loop goes on while GetFirstSdkInfo or GetNextSdkInfo returns 0, and each call refills
    // sdk.
    SdkInfo sdk;
    // Only adapters whose library loaded: a device added for one that did not could never log in.
    for (int more = center->GetFirstSdkInfo(&sdk); more == 0; more = center->GetNextSdkInfo(&sdk))
        if (sdk.valid)
            AddModelRow(sdk);
    // The cloud adapter comes first in the list but finds nothing on a LAN.
    DeviceDialogParts::SelectLanAdapter(m_form.cmbModel, 0);
    // Each type row carries 1, 2 or 4 as its data; SelectType and DevType match by this data, not
    // by the row's position.
    AddComboRow(m_form.cmbType, Tr("Device.DVR"), 1);
    AddComboRow(m_form.cmbType, Tr("Device.IPC"), 2);
    AddComboRow(m_form.cmbType, Tr("Device.NVR"), 4);
    // A placeholder row until InitDevice refills the combo from the group tree, clearing it first.
    AddComboRow(m_form.cmbGroup, Tr("Device.Default Group"));
    ShowHint(HINT_NONE);
    // ResetForm fills the port, user and password fields with the context's defaults.
    if (m_pContext->m_bDeviceAutoFill)
        ResetForm();

    // Return adds and closes; "Save and Continue" stays a click of its own.
    setDefaultButton(m_form.btnadd);
    // Both buttons reach the same slot; slo_AddDevice tells them apart through sender().
    connect(m_form.btnadd, &QPushButton::clicked, this, &CDeviceAddDialog::slo_AddDevice);
    connect(m_form.btnSaveContinue, &QPushButton::clicked, this, &CDeviceAddDialog::slo_AddDevice);
    connect(m_form.btnCancel, &QPushButton::clicked, this, &CDeviceAddDialog::btnCancel_click);
    connect(m_form.cmbModel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDeviceAddDialog::slo_cmbModel_changed);
    connect(m_form.cmbMethod, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDeviceAddDialog::slo_cmbMethod_changed);
    // The model was chosen before currentIndexChanged was connected, so this direct call brings
    // the method list in line with that model.
    slo_cmbModel_changed(m_form.cmbModel->currentIndex());
}

CDeviceAddDialog::~CDeviceAddDialog() = default;

void CDeviceAddDialog::BuildForm()
{
    // The form is created without a parent; adding it to the content layout reparents it to the
    // dialog, which then owns it.
    auto *inner = new QDialog(nullptr, Qt::WindowFlags());
    inner->setObjectName(QStringLiteral("CDeviceAddDialogClass"));
    inner->resize(495, 335);
    // The page shows the dialog taller than the form; growing lets the painted background reach
    // the dialog's bottom instead of leaving an unpainted strip under the buttons.
    inner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *outer = new QHBoxLayout(inner);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("centralWidget"));
    // The fields and buttons stand at fixed places; this keeps room for all of them.
    central->setMinimumSize(450, 335);
    outer->addWidget(central);

    // The fields stand at a fixed geometry inside central, not in a layout of central, so
    // central's minimum size is what keeps room for them.
    auto *fields = new QWidget(central);
    fields->setObjectName(QStringLiteral("widget_2"));
    fields->setGeometry(30, 0, 401, 291);
    auto *grid = new QGridLayout(fields);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // These helpers create parentless widgets; the grid reparents each one when it is added.
    auto fieldLabel = [](const char *name, const char *key) {
        auto *label = new QLabel(Tr(key));
        label->setObjectName(QString::fromLatin1(name));
        label->setMinimumHeight(23);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    auto line = [](const char *name) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMinimumHeight(23);
        return edit;
    };
    auto combo = [](const char *name) {
        auto *box = new QComboBox;
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumHeight(23);
        SetComboRowHeight(box);
        return box;
    };
    // Grid row 2 and column 1 stay empty; each hint spans all three columns directly under its
    // field.
    Form &f = m_form;
    f.lineDeviceName = line("lineDeviceName");
    f.lineIPDomain = line("lineIPDomain");
    f.linePort = line("linePort");
    f.lineUserName = line("lineUserName");
    f.linePassword = line("linePassword");
    f.linePassword->setEchoMode(QLineEdit::Password);
    f.cmbModel = combo("cmbModel");
    f.cmbMethod = combo("cmbMethod");
    f.cmbType = combo("cmbType");
    f.cmbGroup = combo("cmbGroup");
    f.labIPDomain = fieldLabel("labIPDomain", "Device.IP/Domain Name:");
    f.labPort = fieldLabel("labPort", "Device.Port:");
    f.labHintDName = hintLabel("labHintDName");
    f.labHintIPName = hintLabel("labHintIPName");
    f.labHintPort = hintLabel("labHintPort");
    f.labHintUName = hintLabel("labHintUName");

    grid->addWidget(fieldLabel("labDeviceName", "Device.Decice Name:"), 0, 0);
    grid->addWidget(f.lineDeviceName, 0, 2);
    grid->addWidget(f.labHintDName, 1, 0, 1, 3);
    grid->addWidget(fieldLabel("labModel", "Device.Model"), 3, 0);
    grid->addWidget(f.cmbModel, 3, 2);
    grid->addWidget(fieldLabel("labMethodAdd", "Device.Method to add:"), 4, 0);
    grid->addWidget(f.cmbMethod, 4, 2);
    grid->addWidget(fieldLabel("labType", "Device.Type"), 5, 0);
    grid->addWidget(f.cmbType, 5, 2);
    grid->addWidget(f.labIPDomain, 6, 0);
    grid->addWidget(f.lineIPDomain, 6, 2);
    grid->addWidget(f.labHintIPName, 7, 0, 1, 3);
    grid->addWidget(f.labPort, 8, 0);
    grid->addWidget(f.linePort, 8, 2);
    grid->addWidget(f.labHintPort, 9, 0, 1, 3);
    grid->addWidget(fieldLabel("labGroup", "Device.Group name:"), 10, 0);
    grid->addWidget(f.cmbGroup, 10, 2);
    grid->addWidget(fieldLabel("labUserName", "Device.User Name:"), 11, 0);
    grid->addWidget(f.lineUserName, 11, 2);
    grid->addWidget(f.labHintUName, 12, 0, 1, 3);
    grid->addWidget(fieldLabel("labPassword", "Device.Password:"), 13, 0);
    grid->addWidget(f.linePassword, 13, 2);

    // The buttons are placed absolutely in central, below the fields' area, which ends at y 291.
    auto button = [central](const char *name, const char *key, const QRect &place) {
        auto *push = new QPushButton(Tr(key), central);
        push->setObjectName(QString::fromLatin1(name));
        push->setGeometry(place);
        return push;
    };
    f.btnSaveContinue = button("btnSaveContinue", "Device.Save and Continue", QRect(130, 310, 131, 23));
    f.btnadd = button("btnadd", "Device.Add", QRect(280, 310, 75, 23));
    f.btnCancel = button("btnCancel", "Device.Cancel", QRect(370, 310, 75, 23));
    contentLayout->addWidget(inner);
}

// Example: with m_nP2p 5 and the LT cloud not disabled, the rows are IP, Domain, P2P_V1 and
// P2P_V4, plus P2P_V6 when m_bCloudLogin is set.
void CDeviceAddDialog::FillMethodsByP2PRule()
{
    QComboBox *methods = m_form.cmbMethod;
    const int p2p = m_pContext->m_nP2p;
    AddComboRow(methods, Tr("Device.IP"), METHOD_IP);
    AddComboRow(methods, Tr("Device.Domain"), METHOD_DOMAIN);
    if ((p2p & 1) && !m_pContext->m_bDisableLtCloud)
        AddComboRow(methods, Tr("Device.P2P_V1"), METHOD_P2P_V1);
    if ((p2p & 2) && !m_pContext->m_bDisableHsCloud)
        AddComboRow(methods, Tr("Device.P2P_V3"), METHOD_P2P_V3);
    if (p2p & 4)
        AddComboRow(methods, Tr("Device.P2P_V4"), METHOD_P2P_V4);
    if (p2p & 8)
        AddComboRow(methods, Tr("Device.P2P_V5"), METHOD_P2P_V5);
    if (m_pContext->m_bCloudLogin)
        AddComboRow(methods, Tr("Device.P2P_V6"), METHOD_P2P_V6);
}

// Adapter 0 gets the context's P2P rules; every other adapter gets the same three rows, the last
// carrying METHOD_P2P_V1. Clearing and refilling the combo re-runs slo_cmbMethod_changed for its
// new rows.
void CDeviceAddDialog::slo_cmbModel_changed(int index)
{
    const int fac = ComboRowValue(m_form.cmbModel, index);
    m_form.cmbMethod->clear();
    if (fac == 0) {
        FillMethodsByP2PRule();
        m_form.cmbMethod->setCurrentIndex(0);
    } else {
        AddComboRow(m_form.cmbMethod, Tr("Device.IP"), METHOD_IP);
        AddComboRow(m_form.cmbMethod, Tr("Device.Domain"), METHOD_DOMAIN);
        AddComboRow(m_form.cmbMethod, Tr("Could"), METHOD_P2P_V1);
    }
}

void CDeviceAddDialog::slo_cmbMethod_changed(int index)
{
    const int method = ComboRowValue(m_form.cmbMethod, index);
    if (isAddressMethod(method)) {
        m_form.labPort->show();
        m_form.linePort->show();
        m_form.labIPDomain->setText(Tr("Device.IP/Domain Name:"));
    } else if (isCloudMethod(method)) {
        m_form.labPort->hide();
        m_form.linePort->hide();
        m_form.labIPDomain->setText(Tr("Device.Cloud ID:"));
    }
}

// startGroupId is the root of the group tree listed in the group combo. With no device the dialog
// stays in add mode; with one it switches to modify and keeps a copy of the record.
void CDeviceAddDialog::InitDevice(int startGroupId, DEVICE_INFO *device)
{
    m_nStartGroup = startGroupId;
    m_form.cmbGroup->setEditable(false);
    FillGroupCombo(startGroupId, m_form.cmbGroup, true);
    if (!device) {
        m_nMode = MODE_ADD;
        setTitle(Tr("Device.ManualAdd"));
        return;
    }
    m_form.btnSaveContinue->hide();
    m_form.btnadd->setText(Tr("Device.Save"));
    m_nMode = MODE_MODIFY;
    setTitle(Tr("Device.Modify"));
    m_info.Assign(*device);

    // A stored device of an adapter that did not load still shows its model (the field is locked).
    SdkInfo sdk;
    // The constructor skipped adapters whose library did not load; this adds the stored device's
    // model from the data center's record so findData can find it.
    if (m_form.cmbModel->findData(m_info.DevFac, Qt::UserRole, Qt::MatchExactly) < 0
        && CDataCenter::GetInstance()->GetSdkInfo(m_info.DevFac, &sdk) == 0)
        AddModelRow(sdk);
    // Selecting the model rebuilds the method list through slo_cmbModel_changed, so this must come
    // before the method lookup. When no row matches, findData gives -1 and the combo is left with
    // no selection.
    m_form.cmbModel->setCurrentIndex(m_form.cmbModel->findData(m_info.DevFac, Qt::UserRole, Qt::MatchExactly));
    m_form.cmbMethod->setCurrentIndex(m_form.cmbMethod->findData(m_info.bIp, Qt::UserRole, Qt::MatchExactly));
    if (isAddressMethod(m_info.bIp))
        m_form.labIPDomain->setText(Tr("Device.IP/Domain Name:"));
    else if (isCloudMethod(m_info.bIp))
        m_form.labIPDomain->setText(Tr("Device.Cloud ID:"));
    const QString address = QString::fromUtf8(FieldText(m_info.Adress));
    const QString name = QString::fromUtf8(FieldText(m_info.DevName));
    m_form.lineIPDomain->setText(address);
    m_form.linePort->setText(QString::number(m_info.Port));
    // An empty stored name shows the address instead, so the name field passes Check's empty test
    // on save.
    m_form.lineDeviceName->setText(name.isEmpty() ? address : name);
    m_form.lineUserName->setText(QString::fromUtf8(FieldText(m_info.UserName)));
    m_form.linePassword->setText(QString::fromUtf8(FieldText(m_info.PassWord)));
    SelectType(m_info.DevType);
    // The locked fields are not read back: slo_AddDevice reloads the stored record in modify mode
    // and copies over only name, user name and password.
    for (QWidget *locked : std::initializer_list<QWidget *>{m_form.cmbMethod, m_form.cmbModel, m_form.cmbGroup,
                                                            m_form.lineIPDomain, m_form.linePort, m_form.cmbType})
        locked->setEnabled(false);
    // OrgID is looked up as qlonglong, the same type FillGroupCombo stores as row data.
    const int group = m_form.cmbGroup->findData(qlonglong(m_info.OrgID), Qt::UserRole, Qt::MatchExactly);
    if (group != 0)
        m_form.cmbGroup->setCurrentIndex(group);
}

void CDeviceAddDialog::AddModelRow(const SdkInfo &sdk)
{
    AddComboRow(m_form.cmbModel, CInitLanguage::GetInstance()->translate(QString::fromUtf8(FieldText(sdk.info))),
                sdk.fac);
}

// Walks depth first, adding each parent before its children. Example: group 1 with children 2 and
// 3, where 2 has child 4, gives rows 1, 2, 4, 3. A child equal to its parent is skipped, and a
// group the data center cannot read ends that branch without a row.
void CDeviceAddDialog::FillGroupCombo(int groupId, QComboBox *combo, bool clearFirst)
{
    if (clearFirst)
        combo->clear();
    GroupOrgRecord group;
    if (CDataCenter::GetInstance()->GetGroupOrg(groupId, &group) != 0)
        return;
    AddComboRow(combo, QString::fromUtf8(FieldText(group.szName)), qlonglong(groupId));
    for (int child : group.childIds)
        if (child != groupId)
            FillGroupCombo(child, combo, false);
}

// A type that has no row gives -1 and leaves the combo with no selection.
void CDeviceAddDialog::SelectType(int type)
{
    m_form.cmbType->setCurrentIndex(m_form.cmbType->findData(type, Qt::UserRole, Qt::MatchExactly));
}

// Returns null for HINT_NONE and any other value; ShowHint and shownHintText rely on that.
QLabel *CDeviceAddDialog::HintLabel(int which) const
{
    switch (which) {
    case HINT_NAME: return m_form.labHintDName;
    case HINT_ADDRESS: return m_form.labHintIPName;
    case HINT_PORT: return m_form.labHintPort;
    case HINT_USER: return m_form.labHintUName;
    default: return nullptr;
    }
}

// Hides all four hints, then shows at most one; HINT_NONE only hides.
void CDeviceAddDialog::ShowHint(int which)
{
    for (int hint = HINT_NAME; hint <= HINT_USER; ++hint)
        HintLabel(hint)->hide();
    if (QLabel *label = HintLabel(which))
        label->show();
}

// Uses isHidden rather than isVisible, so the answer holds even while the dialog itself is not
// shown.
int CDeviceAddDialog::shownHint() const
{
    for (int hint = HINT_NAME; hint <= HINT_USER; ++hint)
        if (!HintLabel(hint)->isHidden())
            return hint;
    return HINT_NONE;
}

QString CDeviceAddDialog::shownHintText() const
{
    const QLabel *label = HintLabel(shownHint());
    return label ? label->text() : QString();
}

// Keeps the model, method and type; moves the group to its first row and puts the context's
// defaults into port, user and password.
void CDeviceAddDialog::ResetForm()
{
    m_form.lineDeviceName->clear();
    m_form.lineIPDomain->clear();
    m_form.cmbGroup->setCurrentIndex(0);
    m_form.linePort->setText(m_pContext->m_strDevicePort);
    m_form.lineUserName->setText(m_pContext->m_strDeviceUser);
    m_form.linePassword->setText(m_pContext->m_strDevicePassword);
    ShowHint(HINT_NONE);
}

void CDeviceAddDialog::btnCancel_click()
{
    close();
}

// HINT_NONE is 0, so slo_AddDevice uses the result as a boolean; key is written only on a failure.
int CDeviceAddDialog::Check(bool addMode, QString *key) const
{
    const Form &f = m_form;
    struct Failure
    {
        int hint;
        const char *key;
    };
    const int method = ComboRowValue(f.cmbMethod, f.cmbMethod->currentIndex());
    // Example: an address of only spaces is not empty as typed, but it simplifies to empty, so an
    // IP or domain device is refused here. For a cloud method it passes, since it counts 0 bytes.
    const QString address = f.lineIPDomain->text().simplified();
    bool portOk = false;
    // Example: "70000" converts with portOk true but lies above PORT_MAX, so it is refused in add
    // mode. In modify mode the port is locked and not checked.
    const int port = f.linePort->text().toInt(&portOk);
    // In the order the operator reads them; the first failure is the one shown.
    const std::pair<bool, Failure> checks[] = {
        {f.lineDeviceName->text().isEmpty(), {HINT_NAME, "Device.Place input a Device Name."}},
        {f.lineIPDomain->text().isEmpty(), {HINT_ADDRESS, "Device.IP/Domain Name or Cloud ID can not be to empty!"}},
        {f.lineUserName->text().isEmpty(), {HINT_USER, "Device.Place input a User Name."}},
        // A text that does not fit its field is refused, never cut into another text.
        {utf8Size(f.lineDeviceName->text().simplified()) >= DEVICE_INFO::NAME_LEN, {HINT_NAME, kTooLong}},
        {utf8Size(f.lineUserName->text().simplified()) >= DEVICE_INFO::USER_LEN, {HINT_USER, kTooLong}},
        {utf8Size(f.linePassword->text().simplified()) >= DEVICE_INFO::PASSWORD_LEN, {HINT_USER, kTooLong}},
        {isAddressMethod(method) && (address.isEmpty() || utf8Size(address) >= DEVICE_INFO::ADDRESS_LEN),
         {HINT_ADDRESS, "Device.DomainName or Ip address error"}},
        {!isAddressMethod(method) && utf8Size(address) >= DEVICE_INFO::ADDRESS_LEN, {HINT_ADDRESS, kTooLong}},
        // Without an adapter whose library loaded, a device added could never log in.
        {addMode && f.cmbModel->currentIndex() < 0,
         {HINT_NAME, "Device.No adapter library was loaded: no device can be added."}},
        {isAddressMethod(method) && f.linePort->text().isEmpty(),
         {HINT_PORT, "Device.Device port can not be to empty!"}},
        // A port the operator typed must be one a device can listen on.
        {addMode && isAddressMethod(method)
             && (!portOk || port < DeviceDialogParts::PORT_MIN || port > DeviceDialogParts::PORT_MAX),
         {HINT_PORT, "Device.The port must be from 1 to 65535!"}},
    };
    // Every condition is computed when the array is built; the loop only picks the first true one,
    // by its place in the list.
    for (const auto &check : checks) {
        if (check.first) {
            *key = QString::fromUtf8(check.second.key);
            return check.second.hint;
        }
    }
    return HINT_NONE;
}

// hint must be one of the four named hints, because HintLabel returns null for any other value.
void CDeviceAddDialog::Refuse(int hint, const QString &key)
{
    HintLabel(hint)->setText(CInitLanguage::GetInstance()->translate(key));
    ShowHint(hint);
}

void CDeviceAddDialog::slo_AddDevice()
{
    const bool addMode = m_nMode == MODE_ADD;
    QString key;
    // A failure shows its hint and leaves the dialog open with everything as typed.
    if (const int hint = Check(addMode, &key)) {
        Refuse(hint, key);
        return;
    }
    const Form &f = m_form;
    const QString name = f.lineDeviceName->text().simplified();
    const QString user = f.lineUserName->text().simplified();
    const QString password = f.linePassword->text().simplified();
    const int method = ComboRowValue(f.cmbMethod, f.cmbMethod->currentIndex());

    // before keeps the stored record so NoRoomForChange can compare it with the changed one.
    DEVICE_INFO before;
    before.Clear();
    if (!addMode) {
        // If the device is gone from the store, nothing is saved and the dialog stays open.
        const CDeviceRef stored(m_info.ID);
        if (!stored)
            return;
        // Reloads the stored record, so the locked fields are saved as stored, not as the form
        // shows them.
        m_info.Assign(*stored.get());
        before.Assign(m_info);
        // Only name, user name and password are open to change here; every other field keeps its
        // stored value, also where its list has no entry for it.
    } else {
        m_info.Clear();
        CopyBounded(m_info.Adress, sizeof m_info.Adress, f.lineIPDomain->text().simplified());
        m_info.Port = f.linePort->text().simplified().toInt();
        m_info.DevType = ComboRowValue(f.cmbType, f.cmbType->currentIndex());
        m_info.DevFac = ComboRowValue(f.cmbModel, f.cmbModel->currentIndex());
        m_info.bIp = method;
        // The group's row data is read as qlonglong and narrowed to the int OrgID.
        m_info.OrgID = int(f.cmbGroup->currentData(Qt::UserRole).toLongLong());
    }
    CopyBounded(m_info.DevName, sizeof m_info.DevName, name);
    CopyBounded(m_info.UserName, sizeof m_info.UserName, user);
    // An empty password changes nothing: in add mode the field stays cleared, in modify mode the
    // stored password is kept.
    if (!password.isEmpty())
        CopyBounded(m_info.PassWord, sizeof m_info.PassWord, password);

    CDevicesPageHost *host = CDevicesPageHost::Get();
    // A P2P_V6 device never goes through AddDevice or UpdateDevice, and no log is written for it
    // here. The message is posted only when the operator agrees, and the dialog closes either way.
    if (m_info.bIp == METHOD_P2P_V6) {
        // The account adds or renames it, and the device list follows: the change is the operator's.
        if (host && host->AskToChange(Tr(addMode ? "Device.Add" : "Device.Modify")))
            PostCloudMessage(addMode ? MSG_CLOUD_ADD_DEVICE : MSG_CLOUD_EDIT_DEVICE);
        close();
        return;
    }
    if (!addMode) {
        // With no host the result is -1, which falls through to the generic name refusal below.
        const int updated = host ? host->UpdateDevice(m_info) : -1;
        // Refused for this user: said on screen and logged already.
        if (updated == STORE_NO_RIGHT) {
            close();
            return;
        }
        // Refused by the list's file, the device stays as it was and the dialog open.
        if (updated == STORE_TOO_LARGE) {
            InformationBox::Show(CDeviceListRoom::NoRoomForChange(before, m_info));
            return;
        }
        // Any other nonzero result is reported as a name already in use.
        if (updated != 0) {
            Refuse(HINT_NAME, QStringLiteral("Device.The device name has been used by other device!"));
            return;
        }
        WriteLog(false);
    } else {
        // The id is reset to 0 on every add; it never comes from the form.
        m_info.ID = 0;
        const int added = host ? host->AddDevice(m_info) : -1;
        if (added == STORE_NO_RIGHT) {
            close();
            return;
        }
        if (added == STORE_FULL) {
            Refuse(HINT_NAME, QStringLiteral("Device.Every device id has been given out."));
            return;
        }
        if (added == STORE_TOO_LARGE) {
            InformationBox::Show(CDeviceListRoom::NoRoomForDevice(m_info));
            return;
        }
        if (added != 0) {
            Refuse(HINT_NAME, QStringLiteral("Device.The device name or the devIp or the devmac has already exist!"));
            return;
        }
        WriteLog(true);
        // The confirmation is created without a parent.
        auto *toast = new CHintDialog;
        toast->setContent(Tr("Device.These selected devices have been added successfully."), 0);
        toast->showHint();
    }
    // Return triggers the default button btnadd, so it closes; only the "Save and Continue" button
    // clears the form for the next device.
    if (sender() == f.btnSaveContinue)
        ResetForm();
    else
        close();
}

// Address and name go into the message's first two text slots, each copy given both the target and
// the source size.
void CDeviceAddDialog::PostCloudMessage(int msgId)
{
    Inner_Msg_t msg;
    msg.msgId = msgId;
    msg.kind = MSG_KIND_NOTIFY;
    CopyBounded(msg.text[0], sizeof msg.text[0], m_info.Adress, sizeof m_info.Adress);
    CopyBounded(msg.text[1], sizeof msg.text[1], m_info.DevName, sizeof m_info.DevName);
    if (CDevicesPageHost *host = CDevicesPageHost::Get())
        host->PostLogicMsg(&msg);
}

// The log line is the prefix chosen by connect type followed by the stored address, pushed onto
// the context's GUI message queue.
void CDeviceAddDialog::WriteLog(bool added)
{
    const Inner_Msg_t msg =
        OperationLogMessage(Tr(logPrefix(m_info.bIp, added)) + QString::fromUtf8(FieldText(m_info.Adress)));
    m_pContext->PushGuiMessage(&msg);
}

/*
 * Dialog asking for one user name, password and group. The constructor lays out the fields inside
 * the shared inner form, fills the group combo, and when the app context has auto-fill on,
 * pre-fills the user name and password from it. OK stores the entered values in the public members
 * and accepts only when a user name is given; otherwise it shows a red hint and stays open. Cancel
 * rejects and leaves the members as they were.
 */
#include "pages/devices/CDeviceLogindialog.h"

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/devices/DeviceDialogParts.h"
#include "widgets/ComboRows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel *fieldLabel(const char *key)
{
    auto *label = new QLabel(Tr(key));
    // Same height as the line edits so each label lines up with its field.
    label->setFixedHeight(23);
    return label;
}

QLineEdit *lineEdit(const QString &name)
{
    auto *line = new QLineEdit;
    line->setObjectName(name);
    line->setFixedSize(130, 23);
    return line;
}
} // namespace

CDeviceLogindialog::CDeviceLogindialog(QWidget *parent) : CTitleDialog(parent, true)
{
    QWidget *central = nullptr;
    // The inner form hands back its central widget through the pointer; the column layout is built
    // on it.
    QDialog *inner = DeviceDialogParts::InnerForm(QStringLiteral("CDeviceLogindialog"), 265, 170, &central);
    auto *column = new QVBoxLayout(central);
    column->setSpacing(6);
    column->setContentsMargins(9, 9, 9, 9);
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    grid->setContentsMargins(10, 10, 10, 10);
    m_pUser = lineEdit(QStringLiteral("lineUserName"));
    m_pPassword = lineEdit(QStringLiteral("linePassword"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pGroup = new QComboBox;
    m_pGroup->setObjectName(QStringLiteral("cmbGroup"));
    m_pGroup->setFixedSize(130, 23);
    m_pHint = new QLabel;
    m_pHint->setObjectName(QStringLiteral("labHintUserName"));
    m_pHint->setStyleSheet(QStringLiteral("color:red;"));
    grid->addWidget(fieldLabel("Device.User name:"), 0, 0);
    grid->addWidget(m_pUser, 0, 1);
    // The hint sits in its own row under the user name and stays hidden until OK finds the name
    // empty.
    grid->addWidget(m_pHint, 1, 1);
    grid->addWidget(fieldLabel("Device.Password:"), 2, 0);
    grid->addWidget(m_pPassword, 2, 1);
    grid->addWidget(fieldLabel("Device.Group Name:"), 3, 0);
    grid->addWidget(m_pGroup, 3, 1);
    column->addLayout(grid);
    QPushButton *ok = nullptr, *cancel = nullptr;
    column->addLayout(DeviceDialogParts::OkCancelRow("Device.Ok", &ok, &cancel));
    contentLayout->addWidget(inner);
    setTitle(Tr("Device.Login information"));
    m_pHint->hide();

    SetComboRowHeight(m_pGroup);
    CDeviceAddDialog::FillGroupCombo(0, m_pGroup, true);
    const CAppContext *context = CAppContext::GetInstance();
    // Only the user name and password are pre-filled; the group stays at the combo's first choice.
    if (context->m_bDeviceAutoFill) {
        m_pUser->setText(context->m_strDeviceUser);
        m_pPassword->setText(context->m_strDevicePassword);
    }
    resize(250, 150);
    connect(ok, &QPushButton::clicked, this, &CDeviceLogindialog::btnOk_click);
    connect(cancel, &QPushButton::clicked, this, &CDeviceLogindialog::btnCancel_click);
}

CDeviceLogindialog::~CDeviceLogindialog() = default;

void CDeviceLogindialog::btnOk_click()
{
    // The password may be empty; only the user name is required.
    if (m_pUser->text().isEmpty()) {
        m_pHint->setText(Tr("Device.Please input a user name!"));
        m_pHint->show();
        return;
    }
    m_strUser = m_pUser->text();
    m_strPassword = m_pPassword->text();
    // Stores the value kept in the chosen row, not the row's index.
    m_nGroupId = ComboRowValue(m_pGroup, m_pGroup->currentIndex());
    accept();
}

void CDeviceLogindialog::btnCancel_click()
{
    reject();
}

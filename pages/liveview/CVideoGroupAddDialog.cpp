/*
 * Asks for one name and stores it. In add mode it creates a device group through the page host, or
 * a view group in the view store. In rename mode it renames the device group, view group or saved
 * view whose id is in m_nId. The Add button closes the dialog only when AddItem or RenameItem
 * returns true. "Save and continue" keeps the dialog open and clears the field after each add that
 * succeeds. A refusal is shown in a red label under the field, which stays hidden until the first
 * refusal.
 */
#include "pages/liveview/CVideoGroupAddDialog.h"

#include "app/Tr.h"
#include "model/CDataCenter.h"
#include "model/GroupOrgRecord.h"
#include "model/StoreResult.h"
#include "model/XMLViewInfo.h"
#include "pages/liveview/CLivePageHost.h"
#include "pages/liveview/CLiveViewWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cstring>

namespace {
QSpacerItem *VSpacer()
{
    // A new spacer is made for each call, because each layout takes ownership of the item it is
    // given.
    return new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

void CopyName(GroupOrgRecord *group, const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    // The whole field is zeroed and at most NAME_LEN - 1 bytes are copied, so the name always ends
    // in a zero byte. If NAME_LEN were 32, a 40-byte name would keep its first 31 bytes.
    std::memset(group->szName, 0, sizeof group->szName);
    std::memcpy(group->szName, bytes.constData(), size_t(qMin(bytes.size(), int(GroupOrgRecord::NAME_LEN) - 1)));
}
} // namespace

CVideoGroupAddDialog::CVideoGroupAddDialog(QWidget *parent) : CTitleDialog(parent)
{
    BuildForm();
    // The texts are set after BuildForm, which creates the labels and buttons they go on.
    setTitle(Tr("LiveView.Add Group"));
    m_labGroudName->setText(Tr("LiveView.Groud Name:"));
    m_btnSaveContinue->setText(Tr("LiveView.Save Add Cantinue"));
    m_btnOk->setText(Tr("LiveView.Add"));
    m_btnCancel->setText(Tr("LiveView.Cancel"));
    m_labHint->hide();
    // Return adds and closes; "Save and continue" stays a click of its own.
    setDefaultButton(m_btnOk);
    // When KeepNameFitting puts the old text back, textChanged fires again with text that fits,
    // and that second call just stores the same name again.
    connect(m_lineGroudName, &QLineEdit::textChanged, this, &CVideoGroupAddDialog::KeepNameFitting);
    connect(m_btnOk, &QPushButton::clicked, this, &CVideoGroupAddDialog::slot_btnAdd);
    connect(m_btnSaveContinue, &QPushButton::clicked, this, &CVideoGroupAddDialog::slot_btnSave);
    connect(m_btnCancel, &QPushButton::clicked, this, &CVideoGroupAddDialog::slot_btnCancel);
}

CVideoGroupAddDialog::~CVideoGroupAddDialog() = default;

void CVideoGroupAddDialog::BuildForm()
{
    // The form is built on an inner dialog, which is then placed in the title dialog's content
    // layout.
    auto *inner = new QDialog(this);
    inner->setObjectName(QStringLiteral("CVideoGroupAddDialog"));
    inner->resize(318, 127);
    auto *horizontalLayout_3 = new QHBoxLayout(inner);
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    auto *centralWidget = new QWidget(inner);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    horizontalLayout_3->addWidget(centralWidget);
    auto *verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->addItem(VSpacer());
    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setContentsMargins(20, 0, 20, 0);
    m_labGroudName = new QLabel(centralWidget);
    m_labGroudName->setObjectName(QStringLiteral("labGroudName"));
    m_labGroudName->setFixedHeight(23);
    m_lineGroudName = new QLineEdit(centralWidget);
    m_lineGroudName->setObjectName(QStringLiteral("lineGroudName"));
    m_lineGroudName->setFixedHeight(23);
    m_lineGroudName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalLayout_2->addWidget(m_labGroudName);
    horizontalLayout_2->addWidget(m_lineGroudName);
    verticalLayout->addLayout(horizontalLayout_2);
    verticalLayout->addItem(VSpacer());
    m_labHint = new QLabel(centralWidget);
    m_labHint->setObjectName(QStringLiteral("labHint"));
    m_labHint->setFixedHeight(23);
    m_labHint->setStyleSheet(QStringLiteral("color:red;"));
    m_labHint->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(m_labHint);
    verticalLayout->addItem(VSpacer());
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnSaveContinue = new QPushButton(centralWidget);
    m_btnSaveContinue->setObjectName(QStringLiteral("btnSaveContinue"));
    m_btnSaveContinue->setFixedSize(130, 23);
    m_btnOk = new QPushButton(centralWidget);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setFixedSize(75, 23);
    m_btnCancel = new QPushButton(centralWidget);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setFixedSize(75, 23);
    horizontalLayout->addWidget(m_btnSaveContinue);
    horizontalLayout->addWidget(m_btnOk);
    horizontalLayout->addWidget(m_btnCancel);
    verticalLayout->addLayout(horizontalLayout);
    verticalLayout->addItem(VSpacer());
    contentLayout->addWidget(inner);
}

void CVideoGroupAddDialog::SetRenameMode()
{
    // From here on, slot_btnAdd calls RenameItem. "Save and continue" is hidden because it only
    // ever adds. The caller has to call this before exec.
    m_bAddMode = false;
    setTitle(Tr("LiveView.Rename"));
    m_btnSaveContinue->hide();
}

void CVideoGroupAddDialog::ShowHint(const char *key)
{
    m_labHint->setText(Tr(key));
    m_labHint->show();
}

void CVideoGroupAddDialog::KeepNameFitting(const QString &text)
{
    // The limit counts UTF-8 bytes, so a Chinese character uses three of them. The text is refused
    // at NAME_LEN bytes because one byte is kept for the closing zero. Only device groups are
    // limited.
    if (m_nKind == DeviceGroup && text.toUtf8().size() >= GroupOrgRecord::NAME_LEN) {
        m_lineGroudName->setText(m_strFittingName);
        return;
    }
    m_strFittingName = text;
}

bool CVideoGroupAddDialog::AddItem()
{
    const QString name = m_lineGroudName->text();
    // An empty name is refused in both kinds before anything is written.
    if (name.isEmpty()) {
        ShowHint("LiveView.Place input a Groud Name.");
        return false;
    }
    if (m_nKind == DeviceGroup) {
        GroupOrgRecord group;
        CopyName(&group, name);
        CLivePageHost *host = CLiveViewWidget::PageHost();
        // The main window refuses a name that a device group has already.
        const int added = host ? host->AddGroupOrg(&group) : -1;
        // Refused for this user: said on screen and logged already; nothing more to enter here.
        if (added == STORE_NO_RIGHT)
            return true;
        if (added == STORE_FULL) {
            ShowHint("LiveView.Every group id has been given out.");
            return false;
        }
        // No room in the device list's file: told in a box; the dialog stays for a shorter name.
        if (added == STORE_TOO_LARGE)
            return false;
        if (added != 0) {
            ShowHint("LiveView.Groud name existed.");
            return false;
        }
        return true;
    }
    if (m_nKind == ViewGroup) {
        // The duplicate name is checked here, before the store is written; Stored then reports how
        // the write went.
        if (XMLViewInfo::GroupNameExists(name)) {
            ShowHint("LiveView.Groud name existed.");
            return false;
        }
        return Stored(XMLViewInfo::AddGroup(name));
    }
    return false;
}

bool CVideoGroupAddDialog::Stored(int result)
{
    // A full or read-only folder: the dialog stays, so that the operator can try again.
    if (result != STORE_OK) {
        ShowHint("LiveView.The change could not be saved.");
        return false;
    }
    emit sig_updateView();
    return true;
}

bool CVideoGroupAddDialog::RenameItem()
{
    const QString name = m_lineGroudName->text();
    if (name.isEmpty()) {
        ShowHint("LiveView.Place input a Groud Name.");
        return false;
    }
    switch (m_nKind) {
    case DeviceGroup: {
        GroupOrgRecord group;
        CLivePageHost *host = CLiveViewWidget::PageHost();
        // The current record is read by m_nId and only its name is replaced, so its other fields
        // are written back unchanged. A missing host or record returns false without a hint.
        if (!host || CDataCenter::GetInstance()->GetGroupOrg(m_nId, &group) != 0)
            return false;
        CopyName(&group, name);
        // Any result other than STORE_TOO_LARGE counts as done and closes the dialog.
        return host->EditGroupOrg(group) != STORE_TOO_LARGE;
    }
    // The view store takes ids as decimal text.
    case ViewGroup: return Stored(XMLViewInfo::RenameGroup(QString::number(m_nId), name));
    case View: return Stored(XMLViewInfo::RenameView(QString::number(m_nId), name));
    default: return false;
    }
}

void CVideoGroupAddDialog::slot_btnAdd()
{
    // Return also reaches this slot, because Add is the default button.
    if (m_bAddMode ? AddItem() : RenameItem())
        slot_Close();
}

void CVideoGroupAddDialog::slot_btnSave()
{
    // A name that was refused or not saved stays for the next try.
    if (AddItem())
        m_lineGroudName->clear();
}

void CVideoGroupAddDialog::slot_btnCancel()
{
    // Closes the dialog without writing anything.
    slot_Close();
}

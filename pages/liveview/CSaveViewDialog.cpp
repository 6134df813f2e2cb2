/*
 * Builds the save-view form inside a nested dialog placed in the title dialog's content area and
 * fills the group combo from XMLViewInfo's group list. On OK it checks, in order, that a group is
 * chosen, the name is not empty, no saved view has that name, and the store accepted the write.
 * Each failed check shows a red hint and leaves the dialog open. SetView turns the page's window
 * entries into the string record that OK stores; SaveView runs both on a dialog of its own.
 */
#include "pages/liveview/CSaveViewDialog.h"

#include "app/Tr.h"
#include "model/StoreResult.h"
#include "model/XMLViewInfo.h"
#include "widgets/ComboRows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CSaveViewDialog::CSaveViewDialog(QWidget *parent) : CTitleDialog(parent)
{
    BuildForm();
    QMap<QString, QString> groups;
    // Keys are group ids and values are their names. A QMap with QString keys iterates in string
    // order, so ids "2" and "10" become rows "10", "2". Each row keeps its id as an int through
    // key().toInt().
    XMLViewInfo::GetGroupList(groups);
    // The hint stays hidden unless there are no groups. In that case the combo is empty, its
    // current index is -1, and OK repeats the same hint.
    m_labHint->hide();
    if (groups.isEmpty())
        ShowHint("LiveView.Please create a view group!");
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        AddComboRow(m_cmbGroup, it.value(), it.key().toInt());
    if (m_cmbGroup->count() > 0)
        m_cmbGroup->setCurrentIndex(0);
    setTitle(Tr("LiveView.Save View"));
    m_labName->setText(Tr("LiveView.View Name:"));
    m_labGroup->setText(Tr("LiveView.View Group:"));
    m_btnOk->setText(Tr("LiveView.Ok"));
    m_btnCancel->setText(Tr("LiveView.Cancel"));
    resize(263, 130);
    connect(m_btnCancel, &QPushButton::clicked, this, &CSaveViewDialog::btnCancel_click);
    connect(m_btnOk, &QPushButton::clicked, this, &CSaveViewDialog::btnOk_click);
}

CSaveViewDialog::~CSaveViewDialog() = default;

void CSaveViewDialog::BuildForm()
{
    // A child QDialog used as a plain widget: it is added to contentLayout at the end of
    // BuildForm.
    auto *inner = new QDialog(this);
    inner->setObjectName(QStringLiteral("CSaveViewDialog"));
    inner->resize(263, 132);
    auto *verticalLayout = new QVBoxLayout(inner);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto *centralWidget = new QWidget(inner);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout->addWidget(centralWidget);
    auto *verticalLayout_2 = new QVBoxLayout(centralWidget);
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(11, 11, 11, 11);
    auto *gridLayout = new QGridLayout;
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(20, 0, 20, 0);
    m_labName = new QLabel(centralWidget);
    m_labName->setObjectName(QStringLiteral("labName"));
    m_lineName = new QLineEdit(centralWidget);
    m_lineName->setObjectName(QStringLiteral("lineName"));
    m_lineName->setMinimumHeight(23);
    m_labHint = new QLabel(centralWidget);
    m_labHint->setObjectName(QStringLiteral("labHint"));
    m_labHint->setMinimumHeight(23);
    m_labHint->setStyleSheet(QStringLiteral("color:red;"));
    m_labGroup = new QLabel(centralWidget);
    m_labGroup->setObjectName(QStringLiteral("labGroup"));
    m_cmbGroup = new QComboBox(centralWidget);
    m_cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    m_cmbGroup->setMinimumHeight(23);
    SetComboRowHeight(m_cmbGroup);
    gridLayout->addWidget(m_labName, 0, 0);
    gridLayout->addWidget(m_lineName, 0, 1);
    // The hint takes row 1 under the name field, so it appears between the name and the group.
    gridLayout->addWidget(m_labHint, 1, 1);
    gridLayout->addWidget(m_labGroup, 2, 0);
    gridLayout->addWidget(m_cmbGroup, 2, 1);
    verticalLayout_2->addLayout(gridLayout);
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(6);
    horizontalLayout->addStretch();
    m_btnOk = new QPushButton(centralWidget);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setMinimumSize(75, 23);
    m_btnCancel = new QPushButton(centralWidget);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setMinimumSize(75, 23);
    horizontalLayout->addWidget(m_btnOk);
    horizontalLayout->addWidget(m_btnCancel);
    verticalLayout_2->addLayout(horizontalLayout);
    contentLayout->addWidget(inner);
}

void CSaveViewDialog::ShowHint(const char *key)
{
    m_labHint->setText(Tr(key));
    m_labHint->show();
}

void CSaveViewDialog::btnOk_click()
{
    const QString name = m_lineName->text();
    // Without a group the view would go under an id no group has and never be listed.
    if (m_cmbGroup->currentIndex() < 0) {
        ShowHint("LiveView.Please create a view group!");
        return;
    }
    if (name.isEmpty()) {
        ShowHint("LiveView.Please input a view name!");
        return;
    }
    // The check gets the name alone, not the chosen group.
    if (XMLViewInfo::ViewNameExists(name)) {
        ShowHint("LiveView.View name existed.");
        return;
    }
    // The row's stored value is the group's map key, turned back into the string id the record
    // keeps.
    const QString groupId = QString::number(ComboRowValue(m_cmbGroup, m_cmbGroup->currentIndex()));
    // Edits a copy, so a failed write leaves m_view as SetView made it and OK can be pressed
    // again.
    ViewRecord view = m_view;
    view.Groudid = groupId;
    view.Name = name;
    // A full or read-only folder: the operator can free space and press OK again.
    if (XMLViewInfo::AddView(view) != STORE_OK) {
        ShowHint("LiveView.The change could not be saved.");
        return;
    }
    // The two results are set only after a successful write, just before the dialog is accepted.
    m_strViewName = name;
    m_strGroupId = groupId;
    done(QDialog::Accepted);
}

void CSaveViewDialog::btnCancel_click()
{
    done(QDialog::Rejected);
}

void CSaveViewDialog::SetView(int layoutCount, const QList<LiveViewWindowEntry> &windows)
{
    // Resets first, so a second call replaces the windows rather than adding to them. Every field
    // is written as a decimal string.
    m_view = ViewRecord();
    m_view.ScreenNumber = QString::number(layoutCount);
    for (const LiveViewWindowEntry &w : windows) {
        ViewWndRecord wnd;
        wnd.WndNo = QString::number(w.wndNo);
        wnd.RealPlayType = QString::number(w.realPlayType);
        wnd.DevID = QString::number(w.devId);
        wnd.ChannelNo = QString::number(w.channelNo);
        wnd.PlayStatus = QString::number(w.playStatus);
        // ShowType is always "0"; the bool neverFocus is stored as "0" or "1".
        wnd.ShowType = QStringLiteral("0");
        wnd.NerverFocus = QString::number(uint(w.neverFocus));
        m_view.wnds << wnd;
    }
}

bool CSaveViewDialog::SaveView(int layoutCount, const QList<LiveViewWindowEntry> &windows)
{
    // A parentless, modal run. Accepted follows only a successful write, so true means the view
    // was stored.
    CSaveViewDialog dialog;
    dialog.SetView(layoutCount, windows);
    return dialog.exec() == QDialog::Accepted;
}

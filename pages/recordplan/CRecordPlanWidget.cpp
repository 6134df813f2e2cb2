/*
 * Builds the Record Plan page and wires it up: a left column with the run switch and two tab
 * buttons, and a stack whose page 0 holds the device tree, the scrolling channel list and its
 * Save, and page 1 the weekly plan. Double-clicking a channel in the tree adds it to the list, and
 * a save from either page comes back through slot_save, which offers the restart. Every run-state
 * action goes through the host. The switch and its label are redrawn from the host's state after
 * each click and on each state broadcast.
 */
#include "pages/recordplan/CRecordPlanWidget.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/OperationLogMessage.h"
#include "app/Tr.h"
#include "msg/AlarmMsgFields.h"
#include "msg/InnerMsg.h"
#include "pages/recordplan/CChannelWidget.h"
#include "pages/recordplan/CRecordPlanHost.h"
#include "pages/recordplan/CRecordTimeWidget.h"
#include "widgets/CIconButton.h"
#include "widgets/CInformation.h"
#include "widgets/CLoginDeviceTree.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstring>

// mainWindow is both the object the tree follows and the source of the broadcasts. When no
// broadcasts are found, the switch is refreshed only by its own clicks, and device removals never
// reach the channel list.
CRecordPlanWidget::CRecordPlanWidget(QWidget *parent, QObject *mainWindow, CRecordPlanHost *host)
    : QWidget(parent), m_host(host)
{
    CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/RecordPlansheet.qss"), context->m_strResourceDir));
    setObjectName(QStringLiteral("CRecordPlanWidget"));
    resize(783, 544);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    auto *tabs = new QWidget(this);
    tabs->setObjectName(QStringLiteral("TabWidget"));
    tabs->setMinimumWidth(180);
    auto *tabColumn = new QVBoxLayout(tabs);
    tabColumn->setSpacing(0);
    auto *frame = new QFrame(tabs);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setMinimumHeight(45);
    auto *runRow = new QHBoxLayout(frame);
    m_labRun = new QLabel(frame);
    m_labRun->setObjectName(QStringLiteral("labRun"));
    m_btnRun = new QPushButton(frame);
    m_btnRun->setObjectName(QStringLiteral("btnRun"));
    m_btnRun->setFixedSize(36, 18);
    m_btnRun->setCheckable(true);
    runRow->addWidget(m_labRun);
    runRow->addWidget(m_btnRun);
    tabColumn->addWidget(frame);
    m_btnChannelManagement = new CIconButton(tabs);
    m_btnChannelManagement->setObjectName(QStringLiteral("btnChannelManagement"));
    m_btnRecordPlan = new CIconButton(tabs);
    m_btnRecordPlan->setObjectName(QStringLiteral("btnRecordPlan"));
    const QString dir = context->m_strResourceDir;
    m_btnChannelManagement->setImage(dir + QStringLiteral("/RecordPlan/channelmgr.png"));
    m_btnRecordPlan->setImage(dir + QStringLiteral("/RecordPlan/record_plan.png"));
    m_btnChannelManagement->setText(Tr("RecordPlan.Channel Management"));
    m_btnRecordPlan->setText(Tr("RecordPlan.Record Plan"));
    for (CIconButton *button : {m_btnChannelManagement, m_btnRecordPlan}) {
        button->setMinimumHeight(45);
        button->setCheckable(true);
        button->setIconSize(QSize(26, 26));
        tabColumn->addWidget(button);
    }
    tabColumn->addStretch();
    row->addWidget(tabs);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto *pageRow = new QHBoxLayout(page);
    m_tree = new CLoginDeviceTree(page, 0);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setFixedWidth(210);
    m_tree->Follow(mainWindow);
    pageRow->addWidget(m_tree);
    auto *board = new QWidget(page);
    board->setObjectName(QStringLiteral("widget_3"));
    auto *boardColumn = new QVBoxLayout(board);
    // A recorder's many channels scroll: Save stays on the screen under them.
    auto *scroll = new QScrollArea(board);
    scroll->setObjectName(QStringLiteral("ChannelScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_channels = new CChannelWidget;
    m_channels->setObjectName(QStringLiteral("ChannelWidget"));
    scroll->setWidget(m_channels);
    boardColumn->addWidget(scroll, 1);
    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch();
    m_btnSave = new QPushButton(Tr("RecordPlan.Save"), board);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnSave->setMinimumSize(75, 23);
    saveRow->addWidget(m_btnSave);
    boardColumn->addLayout(saveRow);
    pageRow->addWidget(board, 1);
    m_stack->addWidget(page);
    m_week = new CRecordTimeWidget;
    m_week->setObjectName(QStringLiteral("TimeWidget"));
    m_stack->addWidget(m_week);
    row->addWidget(m_stack, 1);

    m_btnChannelManagement->setChecked(true);
    m_stack->setCurrentIndex(0);
    // Sets the switch from the host before any signal is connected, so the page opens showing the
    // program's current state.
    slot_ChangeBackUpBtn();

    connect(m_btnRun, &QPushButton::clicked, this, &CRecordPlanWidget::slot_btnRunclick);
    connect(m_btnSave, &QPushButton::clicked, this, &CRecordPlanWidget::slot_btnSaveclick);
    connect(m_btnRecordPlan, &QAbstractButton::clicked, this, &CRecordPlanWidget::slot_tabclick);
    connect(m_btnChannelManagement, &QAbstractButton::clicked, this, &CRecordPlanWidget::slot_tabclick);
    connect(m_tree, &CLoginDeviceTree::sig_ChannelDouble, this, &CRecordPlanWidget::slot_ChannelDouble);
    connect(m_week, &CRecordTimeWidget::sig_save, this, &CRecordPlanWidget::slot_save);
    connect(m_channels, &CChannelWidget::sig_save, this, &CRecordPlanWidget::slot_save);
    if (const CBroadcasts *b = CBroadcasts::Of(mainWindow)) {
        connect(b, &CBroadcasts::sig_BackStatusChange, this, &CRecordPlanWidget::slot_ChangeBackUpBtn);
        // The channel list is the lambda's context object, so Qt drops this connection when the
        // list is destroyed; the second broadcast argument is ignored.
        connect(b, &CBroadcasts::sig_DelDevice, m_channels,
                [channels = m_channels](long deviceId, long) { channels->RemoveDevice(deviceId); });
    }
}

void CRecordPlanWidget::slot_tabclick()
{
    // Only the plan tab's button selects page 1; any other sender, including a direct call with no
    // sender, shows the channel page. Both buttons are set explicitly because each is checkable on
    // its own, and a click alone would toggle just the one clicked.
    const bool plan = sender() == m_btnRecordPlan;
    m_btnChannelManagement->setChecked(!plan);
    m_btnRecordPlan->setChecked(plan);
    m_stack->setCurrentIndex(plan ? 1 : 0);
}

void CRecordPlanWidget::slot_ChannelDouble(int deviceId, int channel)
{
    m_channels->AddChannel(deviceId, channel);
}

void CRecordPlanWidget::slot_btnSaveclick()
{
    // Only failure is handled here; the restart offer is reached through the list's sig_save,
    // which is connected to slot_save.
    if (!m_channels->SaveChannels()) {
        CInformation box;
        box.setText(Tr("RecordPlan.The record plan could not be saved."));
        box.exec();
    }
}

void CRecordPlanWidget::slot_save()
{
    CInformation box;
    box.showCancelButton();
    box.setText(Tr("RecordPlan.Restart the backup progress to use the configure?"));
    // The restart runs only when the dialog returns 1 and a host exists; the operation log entry
    // is pushed in every case, restart or not.
    if (box.exec() == 1 && m_host)
        m_host->RestartBackUp();
    PushOperationLog(Tr("RecordPlan.Edit backup configure!"));
}

void CRecordPlanWidget::slot_btnRunclick()
{
    if (m_host) {
        // 0 starts the program by the plan, 2 pauses it, 1 and 3 both resume it, and any other
        // value does nothing.
        switch (m_host->RecordProgramState()) {
        case 0: m_host->StartBackUpProcess(true); break;
        case 2: m_host->PauseBackUp(); break;
        case 1:
        case 3: m_host->ResumeBackUp(); break;
        default: break;
        }
    }
    // The run button is checkable, so the click has already toggled it; this sets it back to what
    // the host now reports. For example, a click at state 0 calls start, and the button shows
    // checked only if the host then reports 2.
    slot_ChangeBackUpBtn();
}

void CRecordPlanWidget::slot_ChangeBackUpBtn()
{
    // Only state 2 counts as running; a paused program (3), and the case with no host, both show
    // unchecked with the stop text.
    const bool recording = m_host && m_host->RecordProgramState() == 2;
    m_btnRun->setChecked(recording);
    m_labRun->setText(Tr(recording ? "RecordPlan.Running" : "RecordPlan.Stop"));
}

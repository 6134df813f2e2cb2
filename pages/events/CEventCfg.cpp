/*
 * Runs the alarm linkage page. A channel picked in the left tree chooses a source, the list picks
 * one of its alarm types, and the tabs edit that type's notify switches, linked video windows and
 * weekly schedule. Edits land in m_pWorkDevice, a copy of the source's record in the shared model
 * taken under the model's lock. m_pCurEvent points at the chosen type inside that copy, and every
 * widget slot writes through it. Only Save copies the work back under the lock and writes the
 * model out; choosing another source first overwrites unsaved edits.
 */
#include "pages/events/CEventCfg.h"

#include "app/AppStartup.h"
#include "app/CAlarmTypes.h"
#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/Tr.h"
#include "model/CAlarmLinkConfig.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "pages/events/CDefenceTimeWidget.h"
#include "platform/videownd/CVideoWnd.h"
#include "widgets/CHintDialog.h"
#include "widgets/CInformation.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/CmbStreamDelegate.h"
#include "widgets/ComboboxDelegate.h"
#include "widgets/TimeDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <algorithm>

#include <mutex>

namespace {
// The record lengths offered, in seconds; each item's text is parsed back, and a stored TimeAfter
// outside this list leaves the box with no selection.
const int kTimeAfterChoices[] = {20, 40, 60, 80, 100, 120};

QIcon TransparentIcon()
{
    // A blank 1 × 24 icon for every choice, matching the box's icon size.
    QPixmap pixmap(1, 24);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

// The name of a device the data center still knows; false when it does not.
bool DeviceName(uint32_t deviceId, QString *name)
{
    DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(static_cast<int>(deviceId));
    if (!device)
        return false;
    *name = QString::fromUtf8(device->DevName, static_cast<int>(qstrnlen(device->DevName, sizeof device->DevName)));
    device->Release();
    return true;
}

// The live model is read by the alarm thread: every touch of it holds the model's lock.
struct AlarmLinkLock
{
    // The lock is held for a scope, taken on construction and given up on destruction, early
    // returns included; copying is deleted so each lock has exactly one unlock.
    AlarmLinkLock() { CDataCenter::GetInstance()->LockAlarmLinks(); }
    ~AlarmLinkLock() { CDataCenter::GetInstance()->UnlockAlarmLinks(); }
    AlarmLinkLock(const AlarmLinkLock &) = delete;
    AlarmLinkLock &operator=(const AlarmLinkLock &) = delete;
};

// The model's record of a source, made empty when there is none; the caller holds the lock.
CAlarmLinkDevice *LiveRecord(int deviceId, int channel, int type)
{
    CAlarmLinkConfig *model = CDataCenter::GetInstance()->GetAlarmLinkConfig();
    CAlarmLinkDevice *record = model->FindDevice(deviceId, channel, type);
    // For a source with no record yet, AddDevice is asked for a new one.
    return record ? record : model->AddDevice(deviceId, channel, type);
}

// A row's cell widget: the row's own text and selection show through it.
QWidget *TransparentHolder()
{
    // Created without a parent: setItemWidget or setCellWidget takes it over.
    auto *holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    holder->setStyleSheet(QStringLiteral("QWidget{background: transparent;}"));
    return holder;
}

QPushButton *Toggle(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(36, 18);
    button->setCheckable(true);
    return button;
}
} // namespace

CEventCfg::CEventCfg(QWidget *parent, QObject *mainWindow) : QWidget(parent)
{
    CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/Alarmsheet.qss"), context->m_strResourceDir));
    buildForm();
    // A blank working record keyed 0, 0, 0, so code that reads m_pWorkDevice has something before
    // any source is chosen.
    m_pWorkDevice = std::make_unique<CAlarmLinkDevice>(0, 0, 0);

    m_pDevTree = new CLoginDeviceTree(m_treewidget, 1);
    m_treewidget->layout()->addWidget(m_pDevTree);
    m_pDevTree->setObjectName(QStringLiteral("treeWnd"));
    m_pDevTree->setDragAllowed(false);
    m_pDevTree->Follow(mainWindow);
    m_pLinkTree->Follow(mainWindow);
    // Deleted devices reach DeviceDeleted only through the main window's broadcasts; without them
    // the page never learns of a deletion.
    if (const CBroadcasts *b = mainWindow ? CBroadcasts::Of(mainWindow) : nullptr)
        connect(b, &CBroadcasts::sig_DelDevice, this, [this](long deviceId, long) { DeviceDeleted(deviceId); });

    m_labAlarmEvent->setText(Tr("EventCfg.Alarm Event"));
    m_labEmap->setText(Tr("EventCfg.Locition Emap:"));
    m_labPicture->setText(Tr("EventCfg.Capture Picture:"));
    m_labSound->setText(Tr("EventCfg.Sound:"));
    m_btnSave->setText(Tr("EventCfg.Save"));
    // A first list from the settings codes; choosing a source replaces it with the codes of that
    // source's type.
    for (int code : CAlarmTypes::SettingsCodes())
        AddAlarmType(CAlarmTypes::EventCfgText(code), code);
    // Row 0 is chosen before the list's signal is connected, so no slot runs yet.
    m_listWidget->setCurrentRow(0);
    m_tabWidget->setTabText(0, Tr("EventCfg.Notify"));
    m_tabWidget->setTabText(1, Tr("EventCfg.Link Video"));
    m_tabWidget->setTabText(2, Tr("EventCfg.Defence Time"));

    auto *gridLayout = new QGridLayout(m_widget6);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(2);
    m_pVideoWnd = new CVideoWnd(m_widget6, WND_TYPE_PREVIEW, 75);
    gridLayout->addWidget(m_pVideoWnd, 0, 0);
    gridLayout->addWidget(m_tableWidget, 1, 0);
    // Four windows until an alarm type sets its own count.
    m_pVideoWnd->SetShowWndNo(4);

    m_pRecordBox = new QCheckBox(Tr("EventCfg.Start recording in(S):"), this);
    m_pTimeAfterBox = new QComboBox(this);
    m_pTimeAfterBox->setIconSize(QSize(1, 24));
    const QIcon blank = TransparentIcon();
    for (int seconds : kTimeAfterChoices)
        m_pTimeAfterBox->addItem(blank, QString::number(seconds), seconds);
    m_pVideoWnd->addWidget(m_pTimeAfterBox);
    m_pVideoWnd->addWidget(m_pRecordBox);

    setupLinkTable();
    // Both panes stay disabled until a source is chosen.
    slot_disable();
    // buildForm left the schedule tab in front; the page opens on the notify tab.
    m_tabWidget->setCurrentIndex(0);

    connect(m_pDevTree, &CLoginDeviceTree::sig_disable, this, &CEventCfg::slot_disable);
    connect(m_pDevTree, &CLoginDeviceTree::sig_currentCHNNL, this, &CEventCfg::slot_currentCHNNL);
    connect(m_listWidget, &QListWidget::currentRowChanged, this, &CEventCfg::slot_currentRowChanged);
    connect(m_btnOpen, &QPushButton::clicked, this, &CEventCfg::slot_btnOpenclick);
    connect(m_btnEmap, &QPushButton::clicked, this, &CEventCfg::slot_btnEmapclick);
    connect(m_btnPicture, &QPushButton::clicked, this, &CEventCfg::slot_btnPictureclick);
    connect(m_btnSound, &QPushButton::clicked, this, &CEventCfg::slot_btnSoundclick);
    connect(m_pRecordBox, &QCheckBox::stateChanged, this, &CEventCfg::slot_cbkStatechange);
    connect(m_pTimeAfterBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CEventCfg::slot_cmbcurrentChanged);
    connect(m_pVideoWnd, &CVideoWnd::sig_wndNumberChanged, this, &CEventCfg::slot_wndNumberChanged);
    connect(m_btnSave, &QPushButton::clicked, this, &CEventCfg::slot_btnSaveclick);
    connect(m_pVideoWnd, &CVideoWnd::sig_DragEvent, this, &CEventCfg::slot_DragEvent);
    connect(m_pVideoWnd, &CVideoWnd::sig_ChangeWnd, this, &CEventCfg::slot_ChangeWnd);
    connect(m_tableWidget, &QTableWidget::itemChanged, this, &CEventCfg::slot_itemChange);
    connect(m_tableWidget, &QTableWidget::currentItemChanged, this, &CEventCfg::slot_currentItemChanged);
}

CEventCfg::~CEventCfg() = default;

void CEventCfg::buildForm()
{
    setObjectName(QStringLiteral("CEventCfg"));
    setWindowTitle(QStringLiteral("CEventCfg"));
    resize(846, 493);
    // Three columns from left to right: the source tree and the alarm type list, both 210 px wide,
    // then the event pane, which takes the rest.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_treewidget = new QWidget(this);
    m_treewidget->setObjectName(QStringLiteral("treewidget"));
    m_treewidget->setFixedWidth(210);
    auto *treeLayout = new QVBoxLayout(m_treewidget);
    treeLayout->setSpacing(0);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_treewidget);

    m_listWnd = new QWidget(this);
    m_listWnd->setObjectName(QStringLiteral("listWnd"));
    m_listWnd->setFixedWidth(210);
    auto *listLayout = new QVBoxLayout(m_listWnd);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_labAlarmEvent = new QLabel(m_listWnd);
    m_labAlarmEvent->setObjectName(QStringLiteral("labAlarmEvent"));
    m_labAlarmEvent->setFixedHeight(45);
    m_listWidget = new QListWidget(m_listWnd);
    m_listWidget->setObjectName(QStringLiteral("listWidget"));
    listLayout->addWidget(m_labAlarmEvent);
    listLayout->addWidget(m_listWidget);
    row->addWidget(m_listWnd);

    m_eventWnd = new QWidget(this);
    m_eventWnd->setObjectName(QStringLiteral("eventWnd"));
    m_eventWnd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *eventLayout = new QVBoxLayout(m_eventWnd);
    eventLayout->setContentsMargins(0, 0, 0, 0);
    eventLayout->setSpacing(0);
    auto *header = new QWidget(m_eventWnd);
    header->setObjectName(QStringLiteral("widget_2"));
    header->setFixedHeight(45);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setSpacing(20);
    m_labAlarmType = new QLabel(header);
    m_labAlarmType->setObjectName(QStringLiteral("labAlarmType"));
    m_btnOpen = Toggle(header, "btnOpen");
    headerLayout->addWidget(m_labAlarmType);
    headerLayout->addWidget(m_btnOpen);
    headerLayout->addStretch();
    eventLayout->addWidget(header);

    m_tabWidget = new QTabWidget(m_eventWnd);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto *notify = new QWidget;
    notify->setObjectName(QStringLiteral("tabNotify"));
    auto *notifyGrid = new QGridLayout(notify);
    notifyGrid->setSpacing(6);
    m_labEmap = new QLabel(notify);
    m_labEmap->setObjectName(QStringLiteral("labEmap"));
    m_labPicture = new QLabel(notify);
    m_labPicture->setObjectName(QStringLiteral("labPicture"));
    m_labSound = new QLabel(notify);
    m_labSound->setObjectName(QStringLiteral("labSound"));
    m_btnEmap = Toggle(notify, "btnEmap");
    m_btnPicture = Toggle(notify, "btnPicture");
    m_btnSound = Toggle(notify, "btnSound");
    // The labels go to rows 0, 1 and 2 in list order, each beside its switch.
    int r = 0;
    for (QLabel *label : {m_labEmap, m_labPicture, m_labSound}) {
        label->setMinimumHeight(23);
        notifyGrid->addWidget(label, r++, 0);
    }
    notifyGrid->addWidget(m_btnEmap, 0, 1);
    notifyGrid->addWidget(m_btnPicture, 1, 1);
    notifyGrid->addWidget(m_btnSound, 2, 1);
    notifyGrid->setColumnStretch(2, 1);
    notifyGrid->setRowStretch(3, 1);
    m_tabWidget->addTab(notify, QString());

    auto *linkVideo = new QWidget;
    linkVideo->setObjectName(QStringLiteral("tabLinKVideo"));
    auto *linkLayout = new QHBoxLayout(linkVideo);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    auto *widget4 = new QWidget(linkVideo);
    widget4->setObjectName(QStringLiteral("widget_4"));
    auto *w4Layout = new QHBoxLayout(widget4);
    w4Layout->setContentsMargins(0, 0, 0, 0);
    m_pLinkTree = new CLoginDeviceTree(widget4, 0);
    m_pLinkTree->setObjectName(QStringLiteral("widget_5"));
    m_pLinkTree->setFixedWidth(210);
    m_widget6 = new QWidget(widget4);
    m_widget6->setObjectName(QStringLiteral("widget_6"));
    w4Layout->addWidget(m_pLinkTree);
    w4Layout->addWidget(m_widget6, 1);
    linkLayout->addWidget(widget4);
    m_tableWidget = new QTableWidget(m_widget6);
    m_tableWidget->setObjectName(QStringLiteral("tableWidget"));
    m_tableWidget->setFixedHeight(200);
    m_tableWidget->verticalHeader()->hide();
    m_tabWidget->addTab(linkVideo, QString());

    // Created without a parent: addTab reparents it to the tab widget.
    m_tabTime = new CDefenceTimeWidget;
    m_tabTime->setObjectName(QStringLiteral("tabTime"));
    m_tabWidget->addTab(m_tabTime, QString());
    m_tabWidget->setCurrentIndex(2);
    eventLayout->addWidget(m_tabWidget, 1);

    auto *footer = new QWidget(m_eventWnd);
    footer->setObjectName(QStringLiteral("widget_7"));
    footer->setFixedHeight(50);
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->addSpacerItem(new QSpacerItem(294, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnSave = new QPushButton(footer);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnSave->setFixedSize(75, 23);
    footerLayout->addWidget(m_btnSave);
    eventLayout->addWidget(footer);
    row->addWidget(m_eventWnd, 1);
}

void CEventCfg::setupLinkTable()
{
    // headers and widths must each have COLUMNS entries, in column order.
    m_tableWidget->setColumnCount(COLUMNS);
    const char *const headers[COLUMNS] = {"EventCfg.WindowID",     "EventCfg.Device Name", "EventCfg.Channel No",
                                          "EventCfg.Preset point", "EventCfg.Stream Type", "EventCfg.Duration",
                                          "EventCfg.Opreation"};
    const int widths[COLUMNS] = {100, 150, 100, 100, 150, 100, 100};
    QStringList texts;
    for (const char *key : headers)
        texts << Tr(key);
    m_tableWidget->setHorizontalHeaderLabels(texts);
    for (int c = 0; c < COLUMNS; ++c)
        m_tableWidget->setColumnWidth(c, widths[c]);
    m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Preset, stream and duration get their own editors, and slot_itemChange writes their results
    // back; the preset editor also offers a none entry.
    auto *presets = new ComboboxDelegate(m_tableWidget);
    presets->withNone = true;
    m_tableWidget->setItemDelegateForColumn(COL_PRESET, presets);
    m_tableWidget->setItemDelegateForColumn(COL_STREAM, new CmbStreamDelegate(m_tableWidget));
    m_tableWidget->setItemDelegateForColumn(COL_DURATION, new TimeDelegate(m_tableWidget));
}

void CEventCfg::AddAlarmType(const QString &text, int code)
{
    auto *item = new QListWidgetItem(text, m_listWidget);
    // The alarm code sits in UserRole; UserRole + 1 keeps the address of the row's open mark as an
    // integer for OpenMark.
    item->setData(Qt::UserRole, code);
    auto *holder = TransparentHolder();
    auto *layout = new QHBoxLayout(holder);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 10, 0);
    layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *mark = new QPushButton(holder);
    mark->setObjectName(QStringLiteral("btnChoose"));
    mark->setFixedSize(18, 18);
    // The mark shows only while the type's Open switch is on; UpdateOpenMarks and
    // slot_btnOpenclick set it.
    mark->hide();
    layout->addWidget(mark);
    item->setData(Qt::UserRole + 1, static_cast<qlonglong>(reinterpret_cast<quintptr>(mark)));
    m_listWidget->setItemWidget(item, holder);
}

QPushButton *CEventCfg::OpenMark(int row) const
{
    const QListWidgetItem *item = m_listWidget->item(row);
    // Turns the stored integer back into the button; the button lives only as long as the item's
    // widget, so the value holds only until the list is cleared.
    return item ? reinterpret_cast<QPushButton *>(static_cast<quintptr>(item->data(Qt::UserRole + 1).toLongLong()))
                : nullptr;
}

void CEventCfg::UpdateOpenMarks()
{
    for (int row = 0; row < m_listWidget->count(); ++row) {
        // A type with no event in the working copy counts as closed.
        const CAlarmLinkEvent *event = m_pWorkDevice->FindEvent(m_listWidget->item(row)->data(Qt::UserRole).toInt());
        if (QPushButton *mark = OpenMark(row))
            mark->setVisible(event && event->Open != 0);
    }
}

void CEventCfg::slot_disable()
{
    m_listWnd->setEnabled(false);
    m_eventWnd->setEnabled(false);
}

void CEventCfg::slot_currentCHNNL(int deviceId, int channel, int type)
{
    // Only source types from SOURCE_VIDEO_CHANNEL to SOURCE_DEVICE are taken; any other pick
    // leaves the page as it is.
    if (type < CAlarmTypes::SOURCE_VIDEO_CHANNEL || type > CAlarmTypes::SOURCE_DEVICE)
        return;
    m_listWnd->setEnabled(true);
    m_eventWnd->setEnabled(true);
    // The shown record is about to go: nothing may keep pointing into it.
    m_tabTime->SetSchedule(nullptr);
    m_pCurEvent = nullptr;
    {
        // The live record is found or added and copied into the working one within a single locked
        // scope, and the lock is released before any widget work.
        AlarmLinkLock lock;
        m_pLiveDevice = LiveRecord(deviceId, channel, type);
        m_pWorkDevice->SetKey(deviceId, channel, type);
        m_pWorkDevice->CopyFrom(m_pLiveDevice);
    }
    {
        // The blocker keeps clear() from signalling the row slot while the items go.
        const QSignalBlocker blocker(m_listWidget);
        m_listWidget->clear();
    }
    // The list is rebuilt from the codes of this source's type.
    for (int code : CAlarmTypes::EventCfgCodes(type))
        AddAlarmType(CAlarmTypes::EventCfgText(code), code);
    m_listWidget->setCurrentRow(0);
    // The marks come from the fresh copy; then the first type is filled in, and with an empty list
    // the row slot returns at its range check.
    UpdateOpenMarks();
    slot_currentRowChanged(0);
}

void CEventCfg::DeviceDeleted(long deviceId)
{
    if (!m_pLiveDevice)
        return;
    // The edited source itself is gone: the page lets go of every pointer into it and of the live
    // record, so Save does nothing until another source is chosen.
    if (long(m_pWorkDevice->GetDevID()) == deviceId) {
        m_tabTime->SetSchedule(nullptr);
        m_pCurEvent = nullptr;
        m_pLiveDevice = nullptr;
        m_tableWidget->setRowCount(0);
        slot_disable();
        return;
    }
    bool linked = false;
    // Otherwise each event of the working copy loses every link to that device; find_if starts
    // over after each removal, because RemovePolicy changes the list being searched. The live
    // model is not touched here.
    for (const auto &event : m_pWorkDevice->Events())
        while (CAlarmLinkEvent *e = event.second) {
            const auto &policies = e->Policies();
            const auto it = std::find_if(policies.begin(), policies.end(),
                                         [deviceId](const AlarmLinkPolicy &p) { return long(p.DevID) == deviceId; });
            if (it == policies.end())
                break;
            e->RemovePolicy(int(it->DevID), it->Channel);
            linked = true;
        }
    // The table is refilled only when a link was removed.
    if (linked)
        slot_currentRowChanged(m_listWidget->currentRow());
}

void CEventCfg::slot_currentRowChanged(int row)
{
    if (row < 0 || row >= m_listWidget->count())
        return;
    QListWidgetItem *item = m_listWidget->item(row);
    m_labAlarmType->setText(item->text());
    // The code picks the event in the working copy; a type opened for the first time gets a new
    // event with its schedule reset.
    const int code = item->data(Qt::UserRole).toInt();
    m_pCurEvent = m_pWorkDevice->FindEvent(code);
    if (!m_pCurEvent) {
        m_pCurEvent = m_pWorkDevice->AddEvent(code);
        m_pCurEvent->ResetSchedule();
    }
    m_pVideoWnd->SetShowWndNo(m_pCurEvent->WndCount);
    // setChecked on the switches emits no clicked, so these fills do not write back; the check box
    // and the time box do signal, but they write back the same values.
    m_btnOpen->setChecked(m_pCurEvent->Open != 0);
    m_btnEmap->setChecked(m_pCurEvent->Emap != 0);
    m_btnPicture->setChecked(m_pCurEvent->Capture != 0);
    m_btnSound->setChecked(m_pCurEvent->Sound != 0);
    m_pRecordBox->setChecked(m_pCurEvent->AlarmRecord != 0);
    // A TimeAfter of 60 selects the third choice; 30 matches none, and index -1 clears the box,
    // which slot_cmbcurrentChanged ignores.
    int index = -1;
    for (int i = 0; i < m_pTimeAfterBox->count(); ++i) {
        if (m_pTimeAfterBox->itemText(i).toInt() == m_pCurEvent->TimeAfter) {
            index = i;
            break;
        }
    }
    m_pTimeAfterBox->setCurrentIndex(index);

    if (m_tableWidget->rowCount() > 0) {
        m_tableWidget->clearContents();
        m_tableWidget->setRowCount(0);
    }
    m_pVideoWnd->clearText();
    // A copy: AddLinkRow may change the record's list while we walk it.
    const std::vector<AlarmLinkPolicy> policies = m_pCurEvent->Policies();
    // Only links whose device the data center still knows get a row; the others stay in the
    // record, unseen.
    for (const AlarmLinkPolicy &policy : policies) {
        QString name;
        if (DeviceName(policy.DevID, &name))
            AddLinkRow(policy);
    }
    // Bound last, to this event's schedule inside the working copy.
    m_tabTime->SetSchedule(&m_pCurEvent->Schedule[0][0]);
}

void CEventCfg::slot_btnOpenclick()
{
    if (!m_pCurEvent)
        return;
    m_pCurEvent->Open = m_btnOpen->isChecked() ? 1 : 0;
    // The list mark of the current row follows the switch at once.
    if (QPushButton *mark = OpenMark(m_listWidget->currentRow()))
        mark->setVisible(m_pCurEvent->Open != 0);
}

void CEventCfg::slot_btnEmapclick()
{
    if (m_pCurEvent)
        m_pCurEvent->Emap = m_btnEmap->isChecked() ? 1 : 0;
}

void CEventCfg::slot_btnPictureclick()
{
    if (m_pCurEvent)
        m_pCurEvent->Capture = m_btnPicture->isChecked() ? 1 : 0;
}

void CEventCfg::slot_btnSoundclick()
{
    if (m_pCurEvent)
        m_pCurEvent->Sound = m_btnSound->isChecked() ? 1 : 0;
}

void CEventCfg::slot_cbkStatechange(int state)
{
    if (m_pCurEvent)
        m_pCurEvent->AlarmRecord = state == Qt::Checked ? 1 : 0;
}

void CEventCfg::slot_cmbcurrentChanged(int index)
{
    // No selection means a stored length none of the choices shows: it is kept as it is.
    if (!m_pCurEvent || index < 0)
        return;
    bool ok = false;
    const int seconds = m_pTimeAfterBox->itemText(index).toInt(&ok, 10);
    // Text that is not a number leaves TimeAfter unchanged.
    if (ok)
        m_pCurEvent->TimeAfter = static_cast<int16_t>(seconds);
}

void CEventCfg::slot_wndNumberChanged(int count)
{
    // Keeps the number of windows the video area shows for this type.
    if (m_pCurEvent)
        m_pCurEvent->WndCount = count;
}

void CEventCfg::slot_btnSaveclick()
{
    if (!m_pLiveDevice)
        return;
    {
        // Found again by its key: the model may have replaced the record since it was chosen.
        AlarmLinkLock lock;
        m_pLiveDevice = LiveRecord(static_cast<int>(m_pWorkDevice->GetDevID()), m_pWorkDevice->GetChannel(),
                                   m_pWorkDevice->GetChannelType());
        m_pLiveDevice->CopyFrom(m_pWorkDevice.get());
    }
    // A negative result means the write failed; by then the live model already holds the edits,
    // and only the writing out did not happen.
    if (CDataCenter::GetInstance()->SaveAlarmLinks() < 0) {
        CInformation box;
        box.setText(Tr("EventCfg.Alarm scheme could not be saved."));
        box.exec();
        return;
    }
    // The hint gets the page as its parent rather than living in a scope.
    auto *hint = new CHintDialog(this);
    hint->setContent(Tr("EventCfg.Alarm scheme is saved sucessfully."), 0);
    hint->showHint();
}

// ------------------------------------------------------------------ link-video table

void CEventCfg::AddLinkRow(AlarmLinkPolicy policy)
{
    // Rows stay sorted by window: the new row goes before the first row with a later window, or
    // replaces a row on the same window, whose policy RemoveLinkRow also drops. For example, rows
    // on windows 0 and 2 take a link for window 1 as row 1.
    int pos = m_tableWidget->rowCount();
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        const int w = m_tableWidget->item(row, COL_WINDOW)->text().toInt() - 1;
        if (w > policy.window) {
            pos = row;
            break;
        }
        if (w == policy.window) {
            RemoveLinkRow(row);
            pos = row;
            break;
        }
    }
    m_tableWidget->insertRow(pos);
    auto centred = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        return item;
    };
    auto readOnly = [&](const QString &text) {
        QTableWidgetItem *item = centred(text);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        return item;
    };
    // Window and channel show one-based; the device id and the raw channel are kept in
    // WhatsThisRole for rowPolicy and RemoveLinkRow.
    m_tableWidget->setItem(pos, COL_WINDOW, readOnly(QString::number(policy.window + 1)));
    QString name;
    const bool known = DeviceName(policy.DevID, &name);
    QTableWidgetItem *device = readOnly(known ? name : QString());
    device->setData(Qt::WhatsThisRole, static_cast<qulonglong>(policy.DevID));
    m_tableWidget->setItem(pos, COL_DEVICE, device);
    // The video window gets a "name:channel" label with a one-based channel: channel 2 of a device
    // named Gate reads Gate:3.
    if (known)
        m_pVideoWnd->setAlarm(policy.window, QStringLiteral("%1:%2").arg(name).arg(policy.Channel + 1));
    QTableWidgetItem *channel = readOnly(QString::number(policy.Channel + 1));
    channel->setData(Qt::WhatsThisRole, static_cast<int>(policy.Channel));
    m_tableWidget->setItem(pos, COL_CHANNEL, channel);
    // Preset 0 shows as None; stream 1 shows as main, 2 as sub, and any other value as empty.
    m_tableWidget->setItem(pos, COL_PRESET,
                           centred(policy.Prepoint == 0 ? Tr("EventCfg.None") : QString::number(policy.Prepoint)));
    m_tableWidget->setItem(pos, COL_STREAM,
                           centred(policy.Stream == 1       ? Tr("EventCfg.Main Stream")
                                       : policy.Stream == 2 ? Tr("EventCfg.Sub Stream")
                                                            : QString()));
    m_tableWidget->setItem(pos, COL_DURATION, centred(QString::number(policy.stayTime)));
    // An empty item, so the cell exists under its widget.
    m_tableWidget->setItem(pos, COL_OPERATION, new QTableWidgetItem);
    auto *holder = TransparentHolder();
    auto *layout = new QHBoxLayout(holder);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *remove = new QPushButton(holder);
    remove->setObjectName(QStringLiteral("btnDelete"));
    remove->setFixedSize(18, 18);
    remove->setToolTip(Tr("EventCfg.Delete"));
    layout->addWidget(remove);
    layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_tableWidget->setCellWidget(pos, COL_OPERATION, holder);
    // slot_btnDeleteclick finds the row through the button's holder, since rows shift as others
    // are added or removed.
    connect(remove, &QPushButton::clicked, this, &CEventCfg::slot_btnDeleteclick);
}

QPushButton *CEventCfg::DeleteButton(int row) const
{
    QWidget *holder = m_tableWidget->cellWidget(row, COL_OPERATION);
    // Looked up by object name inside the cell's holder; null when the cell has no holder.
    return holder ? holder->findChild<QPushButton *>(QStringLiteral("btnDelete")) : nullptr;
}

bool CEventCfg::rowPolicy(int row, AlarmLinkPolicy *policy) const
{
    if (!m_pCurEvent || row < 0 || row >= m_tableWidget->rowCount())
        return false;
    // The policy is fetched again from the row's hidden device id and channel, so callers get the
    // record's values rather than the cells' text; GetPolicy returning 0 means it was found.
    const uint32_t devId =
        static_cast<uint32_t>(m_tableWidget->item(row, COL_DEVICE)->data(Qt::WhatsThisRole).toULongLong());
    const int channel = m_tableWidget->item(row, COL_CHANNEL)->data(Qt::WhatsThisRole).toInt();
    return m_pCurEvent->GetPolicy(static_cast<int>(devId), channel, policy) == 0;
}

void CEventCfg::RemoveLinkRow(int row)
{
    if (row < 0 || row >= m_tableWidget->rowCount())
        return;
    // The window number is read before the row goes: that window's video label is cleared, and the
    // row's policy is dropped from the current event.
    m_pVideoWnd->setAlarm(m_tableWidget->item(row, COL_WINDOW)->text().toInt() - 1, QString());
    if (m_pCurEvent) {
        const auto devId =
            static_cast<uint32_t>(m_tableWidget->item(row, COL_DEVICE)->data(Qt::WhatsThisRole).toULongLong());
        m_pCurEvent->RemovePolicy(static_cast<int>(devId),
                                  m_tableWidget->item(row, COL_CHANNEL)->data(Qt::WhatsThisRole).toInt());
    }
    m_tableWidget->removeRow(row);
}

int CEventCfg::FindLinkRow(int window) const
{
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        // Matched on the shown one-based number; -1 when no row shows that window.
        if (m_tableWidget->item(row, COL_WINDOW)->text() == QString::number(window + 1))
            return row;
    }
    return -1;
}

void CEventCfg::slot_DragEvent(QTreeWidgetItem *item, int window)
{
    // Only channel items of the tree are taken, and only for a device the data center still knows.
    if (!item || !m_pCurEvent || item->data(0, CLoginDeviceTree::ROLE_KIND).toInt() != CLoginDeviceTree::KIND_CHANNEL)
        return;
    const int devId = item->data(0, CLoginDeviceTree::ROLE_DEVICE).toInt();
    QString name;
    if (!DeviceName(static_cast<uint32_t>(devId), &name))
        return;
    m_pVideoWnd->SetActiveWnd(window);
    const int channel = item->data(0, CLoginDeviceTree::ROLE_ID).toInt();
    // A channel links to one window at most: its earlier link goes first, through its table row if
    // it has one.
    if (m_pCurEvent->HasPolicy(devId, channel)) {
        AlarmLinkPolicy old;
        m_pCurEvent->GetPolicy(devId, channel, &old);
        const int row = FindLinkRow(old.window);
        if (row >= 0)
            RemoveLinkRow(row);
        else
            m_pCurEvent->RemovePolicy(devId, channel); // shown nowhere: its device had gone
    }
    AlarmLinkPolicy policy;
    policy.DevID = static_cast<uint32_t>(devId);
    policy.Channel = static_cast<int16_t>(channel);
    policy.window = static_cast<int16_t>(window);
    policy.Prepoint = 0;
    // A new link starts with no preset, 20 s, stream 2 and DecoderChanner -1.
    policy.stayTime = 20;
    policy.Stream = 2;
    policy.Decoder = 0;
    policy.DecoderChanner = -1;
    // The window's former link leaves first, so the new policy is not taken for it.
    const int former = FindLinkRow(window);
    if (former >= 0)
        RemoveLinkRow(former);
    m_pCurEvent->AddPolicy(policy);
    AddLinkRow(policy);
}

void CEventCfg::moveLink(int fromRow, int toWindow)
{
    AlarmLinkPolicy policy;
    // rowPolicy copies the stored policy out before the row and the policy go, so the copy
    // survives RemoveLinkRow.
    if (!rowPolicy(fromRow, &policy))
        return;
    policy.window = static_cast<int16_t>(toWindow);
    RemoveLinkRow(fromRow);
    m_pCurEvent->AddPolicy(policy);
    AddLinkRow(policy);
}

void CEventCfg::slot_ChangeWnd(int from, int to)
{
    if (!m_pCurEvent || from == to)
        return;
    const int ra = FindLinkRow(from);
    const int rb = FindLinkRow(to);
    // With nothing on either window there is nothing to swap; with one side empty, the other link
    // simply moves.
    if (ra < 0 && rb < 0)
        return;
    if (ra < 0) {
        moveLink(rb, from);
        return;
    }
    if (rb < 0) {
        moveLink(ra, to);
        return;
    }
    AlarmLinkPolicy a;
    AlarmLinkPolicy b;
    // Both links are read before either is removed, then both are added back on swapped windows,
    // so AddLinkRow finds neither window taken.
    if (!rowPolicy(ra, &a) || !rowPolicy(rb, &b))
        return;
    a.window = static_cast<int16_t>(to);
    b.window = static_cast<int16_t>(from);
    // Removing the lower row first would shift the other one.
    RemoveLinkRow(std::max(ra, rb));
    RemoveLinkRow(std::min(ra, rb));
    m_pCurEvent->AddPolicy(a);
    AddLinkRow(a);
    m_pCurEvent->AddPolicy(b);
    AddLinkRow(b);
}

void CEventCfg::slot_btnDeleteclick()
{
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        // The sender's parent is the holder set as the cell widget, which identifies the row.
        if (m_tableWidget->cellWidget(row, COL_OPERATION) == button->parentWidget()) {
            m_tableWidget->selectRow(row);
            RemoveLinkRow(row);
            return;
        }
    }
}

void CEventCfg::slot_itemChange(QTableWidgetItem *item)
{
    // Only the current row's edits count, and only once its device and channel cells exist so the
    // policy can be found.
    if (!item || !m_pCurEvent || item->row() != m_tableWidget->currentRow())
        return;
    const int row = item->row();
    if (!m_tableWidget->item(row, COL_DEVICE) || !m_tableWidget->item(row, COL_CHANNEL))
        return;
    AlarmLinkPolicy policy;
    if (!rowPolicy(row, &policy))
        return;
    const QString text = item->text();
    switch (item->column()) {
    case COL_PRESET: {
        bool ok = false;
        const int preset = text.toInt(&ok, 10);
        // A preset that is not a number, such as the None text, is stored as 0.
        policy.Prepoint = static_cast<int16_t>(ok ? preset : 0);
        break;
    }
    // Any text other than the translated main-stream name means stream 2; a duration that is not a
    // number becomes 0.
    case COL_STREAM: policy.Stream = text == Tr("EventCfg.Main Stream") ? 1 : 2; break;
    case COL_DURATION: policy.stayTime = text.toInt(nullptr, 10); break;
    default: return;
    }
    // The edited copy replaces the policy found by its device and channel.
    m_pCurEvent->UpdatePolicy(static_cast<int>(policy.DevID), policy.Channel, policy);
}

void CEventCfg::slot_currentItemChanged(QTableWidgetItem *current, QTableWidgetItem *)
{
    if (!current)
        return;
    const QTableWidgetItem *window = m_tableWidget->item(current->row(), COL_WINDOW);
    // Selecting a cell activates the video window shown in its row.
    if (window)
        m_pVideoWnd->SetActiveWnd(window->text().toInt() - 1);
}

CEventCfg *CreateEventCfg(QObject *mainWindow)
{
    // Created without a parent: the caller owns the page.
    return new CEventCfg(nullptr, mainWindow);
}

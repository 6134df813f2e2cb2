/*
 * The playback side panel: it builds its form, a device tree kept by CPlaybackDeviceTree, and the
 * query conditions, then turns the user's choice into record queries. In device mode the user
 * checks channels, each becomes a RecordQueryInfo, and SendQueryAt and QueryNext send them one at
 * a time through CPlaybackStore and CPlaybackHandle while the search button stays disabled. In
 * local mode the current channel item is searched at once in CStorageIndex and the results go out
 * by signal. The panel's shared state is m_nRecordType (the panel's kind count, plus 10 for
 * pictures), m_start and m_end (set by validateTimes), and the last queries in m_single or
 * m_cursor. Other parts of the page read these through the request-id and result slots.
 */
#include "pages/playback/CPlaybackMenuwnd.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>

#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/Tr.h"
#include "decode/CDecodeChannel.h"
#include "engine/CDeviceRef.h"
#include "model/CPlaybackStore.h"
#include "model/CStorageIndex.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "pages/playback/CPlaybackPageRules.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "video/CPlaybackHandle.h"
#include "widgets/CSearchEdit.h"
#include "widgets/DefDateTimeEdit.h"
#include "widgets/InformationBox.h"

namespace {
// A blank 24x24 icon, so that combo entries without an image line up with those that have one
// (both combos use a 24x24 icon size).
QIcon Transparent24()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

// Tree items keep their id, device id and kind as ints in column 0, under the tree's roles.
int ItemInt(const QTreeWidgetItem *item, int role)
{
    return item->data(0, role).toInt();
}

// The adapters' codes are 1 time, 2 manual, 3 alarm, 4 motion, while the panel (and the local
// index) count 1 alarm, 2 motion, 3 time, 4 manual. The table turns either count into the other:
// it is its own inverse.
const int kSwapKindCount[] = {0, 3, 4, 1, 2, 5};

// A device query carries the adapters' code of the chosen kind, so that "alarm" finds alarm
// recordings.
int DeviceRecordType(int code)
{
    // Only the last digit is swapped, so the 10 added for pictures survives: panel alarm 1 gives 0
    // + 3 = 3, and panel picture alarm 11 gives 10 + 3 = 13. A last digit of 6 to 9, or a negative
    // code, passes unchanged.
    const int base = code % 10;
    return base >= 0 && base <= 5 ? code - base + kSwapKindCount[base] : code;
}

void CopyAddress(RecordQueryInfo *query, const DEVICE_INFO &device)
{
    // The buffer is zeroed first so that the bytes after a short address are all zero; qstrncpy
    // copies at most size - 1 characters and always ends the string.
    std::memset(query->szDeviceAddress, 0, sizeof query->szDeviceAddress);
    qstrncpy(query->szDeviceAddress, device.Adress, sizeof query->szDeviceAddress);
}
} // namespace

CPlaybackMenuwnd::CPlaybackMenuwnd(QWidget *parent, int mode) : QWidget(parent), m_nMode(mode)
{
    // A zeroed single query starts with request id 0, which is what the first search's
    // ClearQueryResults removes.
    std::memset(&m_single, 0, sizeof m_single);
    buildForm();
    spacebtn->hide();
    lineSearch->setTreeWidget(m_tree);
    m_tree->setHeaderHidden(true);
    m_tree->setMouseTracking(true);
    btnDevicetree->setText(Tr("PlayBack.Device Tree"));
    btnQueryCondition->setText(Tr("PlayBack.Query Condition"));
    btnSearch->setText(Tr("PlayBack.Search"));
    btnSearchResults->setText(Tr("PlayBack.Results"));
    CAppContext *context = CAppContext::GetInstance();
    m_textColor = context->m_nStyle == 1 ? QStringLiteral("#ebebeb") : QStringLiteral("#000000");
    m_dimColor = QStringLiteral("#7e7e7e");
    applyConditionSheet();
    rdoRecord->setText(Tr("PlayBack.Record"));
    rdoPicture->setText(Tr("PlayBack.Picture"));
    labRecordType->setText(Tr("PlayBack.Record Type:"));
    labStreamType->setText(Tr("PlayBack.Stream Type:"));
    labStartTime->setText(Tr("PlayBack.Start Time:"));
    labFinishTime->setText(Tr("PlayBack.Finish Time:"));
    rdoRecord->setChecked(true);
    // setChecked does not emit clicked, so the handler runs by hand to set m_nPicture and show the
    // stream row.
    rdoRecord_click();
    fillRecordTypes();
    cmbStreamType->addItem(Transparent24(), Tr("PlayBack.Main Stream"));
    cmbStreamType->addItem(Transparent24(), Tr("PlayBack.Sub Stream"));
    // Today from its first moment: a search needs both ends on one day (the field itself opens at
    // the first moment of its range).
    dateTimeEditStart->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    dateTimeEditFinish->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));

    CPlaybackDeviceTree::Rules rules;
    // Only device mode gets check boxes; the other modes search the current item.
    rules.checkable = m_nMode == ModeDevice;
    m_treeRules = new CPlaybackDeviceTree(m_tree, rules, this);
    // m_checked holds raw item pointers, so each channel item leaves the list before the tree
    // deletes it.
    connect(m_treeRules, &CPlaybackDeviceTree::sig_channelItemGoing, this,
            [this](QTreeWidgetItem *item) { m_checked.removeAll(item); });
    m_treeRules->InitGroupTree();
    if (m_nMode == ModeLocal) {
        // Only the Local panel's play position reaches the page.
        m_nTimerId = startTimer(TimerMs);
        // Local mode has no "All Records" entry, so index 1 is the manual entry (data 2).
        cmbRecordType->setCurrentIndex(1);
        btnSearchResults->hide();
        labStreamType->hide();
        cmbStreamType->hide();
        spacebtn->show();
        // LazyTreeFrom devices or more leave groups unfilled until expanded; the search fills them
        // first, since it looks at every item.
        m_treeRules->FillAllDevices(LazyTreeFrom);
        lineSearch->setBeforeSearch([this] { m_treeRules->BuildWaitingGroups(); });
    } else {
        // Other modes list only logged-in devices; FollowMainWindow then adds and removes them on
        // login and logout.
        m_treeRules->FillLoggedInDevices();
    }
    // The combo's index was set before currentIndexChanged was connected, so the kind is derived
    // once by hand.
    slot_OnChangeType(cmbRecordType->currentIndex());

    connect(rdoRecord, &QRadioButton::clicked, this, &CPlaybackMenuwnd::rdoRecord_click);
    connect(rdoPicture, &QRadioButton::clicked, this, &CPlaybackMenuwnd::rdoPicture_click);
    connect(cmbRecordType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CPlaybackMenuwnd::slot_OnChangeType);
    connect(btnQueryCondition, &QPushButton::clicked, this, &CPlaybackMenuwnd::btnQueryCondition_click);
    connect(btnSearch, &QPushButton::clicked, this, &CPlaybackMenuwnd::slot_btnSearch);
    connect(btnSearchResults, &QPushButton::clicked, this, &CPlaybackMenuwnd::btnSearchResults_click);
    connect(m_tree, &QTreeWidget::itemClicked, this, &CPlaybackMenuwnd::slot_itemClick);
    connect(m_tree, &QTreeWidget::itemChanged, this, &CPlaybackMenuwnd::slot_itemChange);
    connect(this, &CPlaybackMenuwnd::sig_EnableSearch, this, &CPlaybackMenuwnd::slot_EnableSearch);
    // Both edits follow either edit's date, because validateTimes demands that both ends fall on
    // one day.
    connect(dateTimeEditStart, &QDateTimeEdit::dateChanged, this, &CPlaybackMenuwnd::slot_DataChange);
    connect(dateTimeEditFinish, &QDateTimeEdit::dateChanged, this, &CPlaybackMenuwnd::slot_DataChange);
}

CPlaybackMenuwnd::~CPlaybackMenuwnd()
{
    // Items going with the tree must not reach the checked list any more.
    disconnect(m_treeRules, nullptr, this, nullptr);
}

void CPlaybackMenuwnd::buildForm()
{
    setObjectName(QStringLiteral("CPlaybackMenuwndClass"));
    resize(281, 594);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    outer->addLayout(column);

    btnDevicetree = new QPushButton(this);
    btnDevicetree->setObjectName(QStringLiteral("btnDevicetree"));
    btnDevicetree->setFixedHeight(40);
    column->addWidget(btnDevicetree);
    frameDevicetree = new QFrame(this);
    frameDevicetree->setObjectName(QStringLiteral("frameDevicetree"));
    frameDevicetree->setFrameShape(QFrame::StyledPanel);
    frameDevicetree->setFrameShadow(QFrame::Raised);
    frameDevicetree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *treeColumn = new QVBoxLayout(frameDevicetree);
    treeColumn->setObjectName(QStringLiteral("verticalLayout_4"));
    treeColumn->setSpacing(6);
    treeColumn->setContentsMargins(11, 11, 11, 11);
    lineSearch = new CSearchEdit(frameDevicetree);
    lineSearch->setObjectName(QStringLiteral("lineSearch"));
    lineSearch->setMinimumHeight(23);
    treeColumn->addWidget(lineSearch);
    m_tree = new QTreeWidget(frameDevicetree);
    m_tree->setObjectName(QStringLiteral("Backtree"));
    m_tree->headerItem()->setText(0, QStringLiteral("1"));
    treeColumn->addWidget(m_tree);
    column->addWidget(frameDevicetree);

    btnQueryCondition = new QPushButton(this);
    btnQueryCondition->setObjectName(QStringLiteral("btnQueryCondition"));
    btnQueryCondition->setFixedHeight(40);
    column->addWidget(btnQueryCondition);
    frameQueryCondition = new QFrame(this);
    frameQueryCondition->setObjectName(QStringLiteral("frameQueryCondition"));
    frameQueryCondition->setFrameShape(QFrame::StyledPanel);
    frameQueryCondition->setFrameShadow(QFrame::Raised);
    auto *conditions = new QVBoxLayout(frameQueryCondition);
    conditions->setObjectName(QStringLiteral("verticalLayout_2"));
    conditions->setSpacing(3);
    conditions->setContentsMargins(11, 11, 11, 2);
    auto *picWnd = new QWidget(frameQueryCondition);
    picWnd->setObjectName(QStringLiteral("PICWnd"));
    auto *picRow = new QHBoxLayout(picWnd);
    picRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    picRow->setSpacing(15);
    picRow->setContentsMargins(11, 11, 11, 11);
    rdoRecord = new QRadioButton(picWnd);
    rdoRecord->setObjectName(QStringLiteral("rdoRecord"));
    rdoRecord->setMinimumHeight(23);
    rdoPicture = new QRadioButton(picWnd);
    rdoPicture->setObjectName(QStringLiteral("rdoPicture"));
    rdoPicture->setMinimumHeight(23);
    picRow->addStretch();
    picRow->addWidget(rdoRecord);
    picRow->addWidget(rdoPicture);
    picRow->addStretch();
    conditions->addWidget(picWnd);
    // The label is created here and written back into the member through the reference; the label
    // goes above its field, both at least 23 high.
    auto addField = [&](QLabel *&label, const char *labelName, QWidget *field) {
        label = new QLabel(frameQueryCondition);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setMinimumHeight(23);
        field->setMinimumHeight(23);
        conditions->addWidget(label);
        conditions->addWidget(field);
    };
    cmbRecordType = new QComboBox(frameQueryCondition);
    cmbRecordType->setObjectName(QStringLiteral("cmbRecordType"));
    cmbRecordType->setIconSize(QSize(24, 24));
    addField(labRecordType, "labRecordType", cmbRecordType);
    cmbStreamType = new QComboBox(frameQueryCondition);
    cmbStreamType->setObjectName(QStringLiteral("cmbStreamType"));
    cmbStreamType->setIconSize(QSize(24, 24));
    addField(labStreamType, "labStreamType", cmbStreamType);
    dateTimeEditStart = new DefDateTimeEdit(frameQueryCondition);
    dateTimeEditStart->setObjectName(QStringLiteral("dateTimeEditStart"));
    addField(labStartTime, "labStartTime", dateTimeEditStart);
    dateTimeEditFinish = new DefDateTimeEdit(frameQueryCondition);
    dateTimeEditFinish->setObjectName(QStringLiteral("dateTimeEditFinish"));
    addField(labFinishTime, "labFinishTime", dateTimeEditFinish);
    auto *buttons = new QFrame(frameQueryCondition);
    buttons->setObjectName(QStringLiteral("frame"));
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->setSpacing(0);
    buttonRow->setContentsMargins(11, 7, 11, 9);
    // The label matches the results button's size; it is shown only where that button is hidden,
    // so the search button stays centred between the two stretches.
    spacebtn = new QLabel(buttons);
    spacebtn->setObjectName(QStringLiteral("spacebtn"));
    spacebtn->setFixedSize(75, 23);
    btnSearch = new QPushButton(buttons);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setFixedSize(75, 23);
    btnSearchResults = new QPushButton(buttons);
    btnSearchResults->setObjectName(QStringLiteral("btnSearchResults"));
    btnSearchResults->setFixedSize(75, 23);
    buttonRow->addWidget(spacebtn);
    buttonRow->addStretch();
    buttonRow->addWidget(btnSearch);
    buttonRow->addStretch();
    buttonRow->addWidget(btnSearchResults);
    conditions->addWidget(buttons);
    column->addWidget(frameQueryCondition);
}

void CPlaybackMenuwnd::fillRecordTypes()
{
    // The item data is the adapters' code (1 time to 5 intelligent, 0 all); slot_OnChangeType
    // turns it into the panel's count.
    const QString res = CAppContext::GetInstance()->m_strResourceDir;
    struct Item
    {
        const char *key;
        const char *image; // null: a transparent icon
        int data;
        bool deviceOnly;
    };
    const Item items[] = {
        {"PlayBack.All Records", nullptr, 0, true},
        {"PlayBack.Time Records", "/Playback/Normal.png", 1, false},
        {"PlayBack.Manual Record", "/Playback/Manual.png", 2, false},
        {"PlayBack.Alarm Sensor", "/Playback/Alarm.png", 3, false},
        {"PlayBack.Montion Record", "/Playback/MotionDetect.png", 4, false},
        {"PlayBack.Intelligent Record", "/Playback/Intelligent.png", 5, true},
    };
    for (const Item &item : items) {
        // "All Records" and the intelligent entry are for device mode only, so in local mode entry
        // i carries data i + 1.
        if (item.deviceOnly && m_nMode != ModeDevice)
            continue;
        const QIcon icon = item.image ? QIcon(res + QLatin1String(item.image)) : Transparent24();
        cmbRecordType->addItem(icon, Tr(item.key), item.data);
    }
}

void CPlaybackMenuwnd::applyConditionSheet()
{
    const QString res = CAppContext::GetInstance()->m_strResourceDir;
    // Shown conditions use the normal text colour throughout; collapsed ones are dimmed and take
    // the normal colour on hover.
    if (m_bConditionsShown)
        btnQueryCondition->setStyleSheet(
            QStringLiteral("QPushButton{border-image: url(%1/Playback/checkitem.png);color:%2;}"
                           "QPushButton:hover{border-image: url(%1/Playback/checkitem_hover.png);color:%2;}")
                .arg(res, m_textColor));
    else
        btnQueryCondition->setStyleSheet(
            QStringLiteral("QPushButton{border-image: url(%1/Playback/uncheckitem.png);color:%2;}"
                           "QPushButton:hover{border-image: url(%1/Playback/uncheckitem_hover.png);color:%3;}")
                .arg(res, m_dimColor, m_textColor));
}

void CPlaybackMenuwnd::FollowMainWindow(QObject *mainWindow)
{
    const CBroadcasts *b = CBroadcasts::Of(mainWindow);
    // Without a broadcaster for the main window nothing is connected and the tree stays as built.
    if (!b)
        return;
    using T = CPlaybackMenuwnd;
    // Local mode lists every device, so an added device is inserted and a login only updates its
    // item; the other modes list logged-in devices, so login inserts and logout removes.
    if (m_nMode == ModeLocal) {
        connect(b, &CBroadcasts::sig_AddDevice, this, &T::slot_InsertDevice);
        connect(b, &CBroadcasts::sig_LoginDevice, this, &T::slot_UpDateDevice);
    } else {
        connect(b, &CBroadcasts::sig_LoginDevice, this, &T::slot_insertDeviceToPlaybackDlg);
        connect(b, &CBroadcasts::sig_LogoutDevice, this, &T::slot_delDeviceToPlaybackDlg);
    }
    b->FollowTreeChanges(this);
}

// ---- conditions

void CPlaybackMenuwnd::rdoRecord_click()
{
    m_nPicture = 0;
    if (m_nMode == ModeDevice) {
        labStreamType->show();
        cmbStreamType->show();
    }
    // The 10 marks pictures; the test keeps a second click on the same radio from taking it off
    // twice.
    if (m_nRecordType > 9)
        m_nRecordType -= 10;
}

void CPlaybackMenuwnd::rdoPicture_click()
{
    m_nPicture = 1;
    labStreamType->hide();
    cmbStreamType->hide();
    // The guard keeps a repeated click from adding 10 twice.
    if (m_nRecordType < 10)
        m_nRecordType += 10;
}

void CPlaybackMenuwnd::slot_OnChangeType(int index)
{
    const int data = cmbRecordType->itemData(index).toInt();
    // The combo data is the adapters' code, turned into the panel's count: "Alarm Sensor" has data
    // 3, giving 1, or 11 for pictures. Data 0 ("All Records") gives 0.
    m_nRecordType = data >= 1 && data <= 5 ? kSwapKindCount[data] : 0;
    if (m_nPicture)
        m_nRecordType += 10;
}

void CPlaybackMenuwnd::btnQueryCondition_click()
{
    m_bConditionsShown = !m_bConditionsShown;
    applyConditionSheet();
    frameQueryCondition->setVisible(m_bConditionsShown);
}

void CPlaybackMenuwnd::slot_DataChange(QDate date)
{
    // Only the date is copied and each end keeps its time. The blocker stops the copied date from
    // firing dateChanged back into this slot.
    for (DefDateTimeEdit *edit : {dateTimeEditStart, dateTimeEditFinish})
        if (edit->date() != date) {
            const QSignalBlocker block(edit);
            edit->setDate(date);
        }
}

void CPlaybackMenuwnd::slot_ShowWndNo(int count)
{
    m_nShownWnd = count;
}

void CPlaybackMenuwnd::slot_EnableSearch(bool enable)
{
    btnSearch->setEnabled(enable);
}

void CPlaybackMenuwnd::EmitEnableSearch(bool enable)
{
    // Going through the signal rather than the slot lets a caller on another thread reach the
    // button, since Qt's automatic connection then queues the call to the panel's thread.
    emit sig_EnableSearch(enable);
}

void CPlaybackMenuwnd::btnSearchResults_click()
{
    emit sig_ShowSearchResults();
}

void CPlaybackMenuwnd::slot_ChangeStream(int)
{
    // The stream is kept as the combo's index: 0 main, 1 sub.
    CPlaybackStore::GetInstance()->playbackStream = cmbStreamType->currentIndex();
}

// ---- checked channels

QList<QTreeWidgetItem *> CPlaybackMenuwnd::CheckedChannels()
{
    // A copy in check order, oldest first.
    return m_checked;
}

void CPlaybackMenuwnd::slot_itemChange(QTreeWidgetItem *item, int)
{
    // Only channel items in device mode count; group and device items and the other modes are
    // ignored.
    if (m_nMode != ModeDevice || !item
        || ItemInt(item, CPlaybackDeviceTree::TreeTypeRole) != CPlaybackDeviceTree::Channel)
        return;
    // An item already listed only ever leaves the list here; a second Checked change does not
    // append it twice.
    if (m_checked.contains(item)) {
        if (item->checkState(0) != Qt::Checked)
            m_checked.removeAll(item);
        return;
    }
    if (item->checkState(0) != Qt::Checked)
        return;
    // When the list is full the oldest item is taken out before it is unchecked. The itemChanged
    // that unchecking raises then finds it gone and unchecked, and returns at the state test.
    QTreeWidgetItem *pushedOut = m_checked.size() >= MaxChecked ? m_checked.takeFirst() : nullptr;
    m_checked.append(item);
    if (pushedOut)
        pushedOut->setCheckState(0, Qt::Unchecked);
}

void CPlaybackMenuwnd::RemoveCheckedChannels(int devId)
{
    // The walk runs backwards so that removeAt does not skip the entry after the one removed. The
    // items keep their check marks in the tree.
    for (int i = m_checked.size() - 1; i >= 0; --i)
        if (ItemInt(m_checked[i], CPlaybackDeviceTree::TreeDeviceRole) == devId)
            m_checked.removeAt(i);
}

void CPlaybackMenuwnd::slot_MultiChecked(bool on)
{
    emit sig_MultiChecked(on);
    if (on)
        return;
    // Each item is taken out before it is unchecked, so the itemChanged it raises does not touch
    // the list and the loop ends.
    while (!m_checked.isEmpty())
        m_checked.takeFirst()->setCheckState(0, Qt::Unchecked);
}

// ---- search

QString CPlaybackMenuwnd::SearchText() const
{
    return CPlaybackPageRules::SearchSpanText(m_start, m_end);
}

bool CPlaybackMenuwnd::validateTimes()
{
    // The two times are kept for the queries, SearchText and the result signals, even when the
    // check below fails.
    m_start = dateTimeEditStart->dateTime();
    m_end = dateTimeEditFinish->dateTime();
    // A span ending at or before its start is refused, for example 10:00 to 09:00; so is 23:00 to
    // 01:00 on the next day, by the same-day rule below.
    if (m_start >= m_end) {
        InformationBox::Show(Tr("PlayBack.End time earlier than the start time!"));
        return false;
    }
    if (m_start.date() != m_end.date()) {
        InformationBox::Show(Tr("PlayBack.Start time and end times need to be on the same day!"));
        return false;
    }
    return true;
}

void CPlaybackMenuwnd::ClearQueryResults()
{
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    if (m_nMode == ModeLocal) {
        store->RemoveRecordResult(m_single.nRequestId);
        emit sig_ClearResult();
        return;
    }
    if (m_bSeveral) {
        for (const RecordQueryInfo &query : m_cursor.list)
            store->RemoveRecordResult(query.nRequestId);
    } else {
        store->RemoveRecordResult(m_single.nRequestId);
    }
}

bool CPlaybackMenuwnd::BuildQueryList()
{
    if (!validateTimes())
        return false;
    const QList<QTreeWidgetItem *> checked = CheckedChannels();
    if (checked.isEmpty()) {
        InformationBox::Show(Tr("PlayBack.Please select channel to search!"));
        return false;
    }
    m_cursor.list.clear();
    // Pictures are asked for with type 9 whatever kind is chosen; recordings carry the adapters'
    // code.
    const int type = m_nPicture ? 9 : DeviceRecordType(m_nRecordType);
    for (QTreeWidgetItem *item : checked) {
        // Channels whose device has left the data center are skipped, so the list can end up
        // shorter than the checked items, or empty.
        CDeviceRef device(ItemInt(item, CPlaybackDeviceTree::TreeDeviceRole));
        if (!device)
            continue;
        RecordQueryInfo query;
        std::memset(&query, 0, sizeof query);
        query.bPicture = uint8_t(m_nPicture ? 1 : 0);
        query.bLoginByte = device->LoginInfo32;
        query.dwDeviceId = uint32_t(device->ID);
        query.nChannel = ItemInt(item, CPlaybackDeviceTree::TreeIdRole);
        query.tStart = quvo_time_t(m_start.toSecsSinceEpoch());
        query.tEnd = quvo_time_t(m_end.toSecsSinceEpoch());
        query.nRecordType = type;
        // The request id stays 0 from the memset until SendQueryAt gives one.
        query.nPageSize = MaxFiles;
        query.nLocal = 0;
        CopyAddress(&query, *device.get());
        m_cursor.nIndex = 0;
        m_cursor.list.append(query);
    }
    return true;
}

bool CPlaybackMenuwnd::BuildSingleQuery()
{
    if (!validateTimes())
        return false;
    if (m_nMode == ModeDevice) {
        // The list is emptied so that GetQueryRequestId falls back to m_single.
        m_cursor.list.clear();
        const QList<QTreeWidgetItem *> checked = CheckedChannels();
        if (checked.isEmpty()) {
            InformationBox::Show(Tr("PlayBack.Please select one channel to search!"));
            return false;
        }
        // A single query takes the first checked channel, which is the oldest check.
        QTreeWidgetItem *item = checked.first();
        std::memset(&m_single, 0, sizeof m_single);
        m_single.bPicture = uint8_t(m_nPicture ? 1 : 0);
        m_single.dwDeviceId = uint32_t(ItemInt(item, CPlaybackDeviceTree::TreeDeviceRole));
        m_single.nChannel = ItemInt(item, CPlaybackDeviceTree::TreeIdRole);
        m_single.tStart = quvo_time_t(m_start.toSecsSinceEpoch());
        m_single.tEnd = quvo_time_t(m_end.toSecsSinceEpoch());
        m_single.nRecordType = DeviceRecordType(m_nRecordType);
        m_single.nPageSize = MaxFiles;
        m_single.nLocal = 0;
        CDeviceRef device(static_cast<int>(m_single.dwDeviceId));
        // The address is left empty when the device is gone; the query is still accepted.
        if (device)
            CopyAddress(&m_single, *device.get());
        return true;
    }
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || ItemInt(item, CPlaybackDeviceTree::TreeTypeRole) != CPlaybackDeviceTree::Channel) {
        InformationBox::Show(Tr("PlayBack.Please select one channel to search!"));
        return false;
    }
    CDeviceRef device(ItemInt(item, CPlaybackDeviceTree::TreeDeviceRole));
    if (!device)
        return false;
    // Local searches never go through SendQueryAt, so the request id is taken here; it is the id
    // ClearQueryResults removes next time.
    m_single.nRequestId = CAppContext::GetInstance()->NextSequence();
    m_single.tStart = quvo_time_t(m_start.toSecsSinceEpoch());
    m_single.tEnd = quvo_time_t(m_end.toSecsSinceEpoch());
    m_single.nChannel = ItemInt(item, CPlaybackDeviceTree::TreeIdRole);
    m_single.dwDeviceId = uint32_t(device->ID);
    m_single.nPageSize = MaxFiles;
    // The local index counts kinds the panel's way, so the kind is not converted here.
    m_single.nRecordType = m_nRecordType;
    CopyAddress(&m_single, *device.get());
    m_single.nLocal = 1;
    m_single.bPicture = uint8_t(m_nPicture ? 1 : 0);
    return true;
}

void CPlaybackMenuwnd::SendQueryAt(int index)
{
    // Each send gets a fresh sequence id, so an answer to an earlier send of the same query has a
    // different id from the current one.
    const int id = CAppContext::GetInstance()->NextSequence();
    if (m_bSeveral) {
        // Past the end of the list there is nothing left to send, so the search button comes back.
        if (index >= m_cursor.list.size()) {
            emit sig_EnableSearch(true);
            return;
        }
        m_cursor.nIndex = index;
        m_cursor.list[index].nRequestId = id;
        // The store is given the address of the panel's own entry in the list.
        CPlaybackStore::GetInstance()->SetRecordQuery(id, &m_cursor.list[index]);
    } else {
        m_single.nRequestId = id;
        CPlaybackStore::GetInstance()->SetRecordQuery(id, &m_single);
    }
    m_nLastRequestId = id;
    CPlaybackHandle::GetInstance()->QueryRecordFile(id);
}

void CPlaybackMenuwnd::QueryNext()
{
    // For a list of 3 at index 2, 3 < 3 fails and the button is enabled again.
    if (m_cursor.nIndex + 1 < m_cursor.list.size())
        SendQueryAt(m_cursor.nIndex + 1);
    else
        emit sig_EnableSearch(true);
}

int CPlaybackMenuwnd::GetQueryRequestId(int index, bool listOnly) const
{
    // An index in the list gives that query's id. Otherwise the answer is 0 when listOnly is set
    // or a list exists, and only with an empty list the single query's id.
    if (index >= 0 && index < m_cursor.list.size())
        return m_cursor.list[index].nRequestId;
    if (listOnly || !m_cursor.list.isEmpty())
        return 0;
    return m_single.nRequestId;
}

void CPlaybackMenuwnd::slot_btnSearch()
{
    ClearQueryResults();
    if (m_nMode == ModeDevice) {
        CPlaybackStore::GetInstance()->playbackStream = cmbStreamType->currentIndex();
        const QList<QTreeWidgetItem *> checked = CheckedChannels();
        // Two or more checked channels make a list of queries; one or none makes a single query.
        m_bSeveral = checked.size() > 1;
        // The button stays disabled until the last answer, QueryNext or SendQueryAt past the end
        // enables it again, or until a build fails here.
        btnSearch->setEnabled(false);
        if (!(m_bSeveral ? BuildQueryList() : BuildSingleQuery())) {
            btnSearch->setEnabled(true);
            return;
        }
        if (m_bSeveral && m_cursor.list.isEmpty()) {
            // Every checked channel's device has gone: nothing to ask.
            btnSearch->setEnabled(true);
            return;
        }
        SendQueryAt(0);
        // checked is not empty here, since both builds fail on an empty list.
        QTreeWidgetItem *first = checked.first();
        m_tree->setCurrentItem(first);
        emit sig_Searched(ItemInt(first, CPlaybackDeviceTree::TreeDeviceRole),
                          ItemInt(first, CPlaybackDeviceTree::TreeIdRole), SearchText(), m_bSeveral ? 2 : 0);
        return;
    }
    if (!BuildSingleQuery())
        return;
    // The local search fills at most nPageSize (MaxFiles) records, and the count is clamped to the
    // buffer before it is handed over.
    std::vector<VG_Record_File_Info> found(size_t(m_single.nPageSize));
    const int count = CStorageIndex::GetInstance()->Search(m_single, found.data(), int(found.size()));
    if (count > 0) {
        found.resize(size_t(qMin(count, int(found.size()))));
        emit sig_InsertRecords(CSeachResultsDialog::HandOver(found));
    } else {
        InformationBox::Show(Tr(m_nPicture ? "PlayBack.There is no picture!" : "PlayBack.There is no record!"));
    }
    QTreeWidgetItem *item = m_tree->currentItem();
    // The results are shown only when the current item is a channel.
    if (item && ItemInt(item, CPlaybackDeviceTree::TreeTypeRole) == CPlaybackDeviceTree::Channel) {
        emit sig_Searched(ItemInt(item, CPlaybackDeviceTree::TreeDeviceRole),
                          ItemInt(item, CPlaybackDeviceTree::TreeIdRole), SearchText(), 1);
        if (count > 0)
            emit sig_ShowSearchResults();
    }
}

// ---- one channel's results

void CPlaybackMenuwnd::slot_itemClick(QTreeWidgetItem *item, int)
{
    // Clicking a checked channel shows its own results.
    if (item && m_checked.contains(item) && item->checkState(0) == Qt::Checked)
        slot_chanelListChange(item);
}

void CPlaybackMenuwnd::announceChannel(int devId, int channel)
{
    // Every list query for this device and channel is announced. One not yet sent (request id 0)
    // clears the result view instead.
    for (const RecordQueryInfo &query : m_cursor.list) {
        if (int(query.dwDeviceId) != devId || query.nChannel != channel)
            continue;
        if (query.nRequestId < 1)
            emit sig_ClearResult();
        else
            emit sig_chanelListChange(devId, channel, m_start, m_end, query.nRequestId);
    }
}

void CPlaybackMenuwnd::slot_chanelListChange(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int devId = ItemInt(item, CPlaybackDeviceTree::TreeDeviceRole);
    {
        // The reference is held only for this existence check, in its own block.
        CDeviceRef device(devId);
        if (!device)
            return;
    }
    announceChannel(devId, ItemInt(item, CPlaybackDeviceTree::TreeIdRole));
}

void CPlaybackMenuwnd::slot_ShowLastQueryResult()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || ItemInt(item, CPlaybackDeviceTree::TreeTypeRole) != CPlaybackDeviceTree::Channel)
        return;
    const int devId = ItemInt(item, CPlaybackDeviceTree::TreeDeviceRole);
    {
        CDeviceRef device(devId);
        if (!device)
            return;
    }
    // With a single query its channel and request id are announced, not the current item's
    // channel.
    if (m_bSeveral)
        announceChannel(devId, ItemInt(item, CPlaybackDeviceTree::TreeIdRole));
    else
        emit sig_chanelListChange(devId, m_single.nChannel, m_start, m_end, m_single.nRequestId);
}

// ---- time playback

int CPlaybackMenuwnd::GetTimePlayList(TimePlaybackInfo *out, int hour, int minute, int second, bool *several)
{
    const QDate day = dateTimeEditStart->date();
    const QDateTime dayStart(day, QTime(0, 0, 0));
    const QDateTime selected(day, QTime(hour, minute, second));
    // The end is the finish edit's time on the start edit's day; the finish date is not read.
    const QDateTime end(day, dateTimeEditFinish->time());
    if (several)
        *several = false;
    // An impossible time, such as hour 25, gives an invalid QDateTime and is refused, as is any
    // time at or after the end.
    if (!selected.isValid() || selected >= end) {
        InformationBox::Show(Tr("PlayBack.The set time is error!"));
        return 0;
    }
    const QList<QTreeWidgetItem *> checked = CheckedChannels();
    if (checked.isEmpty()) {
        InformationBox::Show(Tr("PlayBack.Please select channel to play!"));
        return 0;
    }
    int count = 0;
    // At most MaxChecked entries are written, so out must have room for that many.
    for (int i = 0; i < checked.size() && i < MaxChecked; ++i) {
        const int devId = ItemInt(checked[i], CPlaybackDeviceTree::TreeDeviceRole);
        const int channel = ItemInt(checked[i], CPlaybackDeviceTree::TreeIdRole);
        {
            CDeviceRef device(devId);
            if (!device)
                continue;
        }
        // A channel counts only when the store holds a search result for it, so channels that were
        // never searched are skipped.
        if (!CPlaybackStore::GetInstance()->HasRecordResultFor(devId, channel))
            continue;
        TimePlaybackInfo &info = out[count++];
        info.field2 = 0;
        info.rangeStart = int32_t(dayStart.toSecsSinceEpoch());
        info.playFrom = int32_t(selected.toSecsSinceEpoch());
        info.rangeEnd = int32_t(end.toSecsSinceEpoch());
        info.deviceId = devId;
        info.channel = channel;
    }
    if (several)
        *several = count > 1;
    if (count == 0)
        InformationBox::Show(Tr("PlayBack.Please make sure you have searched the record!"));
    return count;
}

// ---- timer

void CPlaybackMenuwnd::timerEvent(QTimerEvent *event)
{
    // Only this panel's timer is handled here; any other goes to QWidget.
    if (event->timerId() == m_nTimerId)
        UpdateLocalPose();
    else
        QWidget::timerEvent(event);
}

void CPlaybackMenuwnd::UpdateLocalPose()
{
    // Only the active playback window is followed, and only while it plays local recordings.
    const int window = CAppContext::GetInstance()->m_nActivePlaybackWnd;
    CPlayWndInfo *wnd = CAppContext::GetInstance()->GetPlaybackWnd(window);
    if (!wnd || wnd->m_nMode != CPlaybackHandle::StatusLocal)
        return;
    CDecodeChannel *channel = CPlaybackHandle::Channel(window);
    if (!channel)
        return;
    // The play position is a fraction scaled to thousandths: 0.4567 gives 456. Anything outside 0
    // to 1000 becomes 0.
    int value = int(channel->GetPlayPos(0) * 1000);
    if (value < 0 || value > 1000)
        value = 0;
    emit sig_setWndPose(window, ulong(value), false);
}

// ---- the slot that nothing connects

void CPlaybackMenuwnd::slot_btnTimeLoad()
{
    // The question is asked while remind is true; it stays true only while Ask returns 1, so any
    // other answer stops it for the rest of the run.
    static bool remind = true;
    m_start = dateTimeEditStart->dateTime();
    m_end = dateTimeEditFinish->dateTime();
    if (remind)
        remind = InformationBox::Ask(Tr(
                     "PlayBack.The Function can only be effective on ZQ Device,Next time you need to remind or not?"))
            == 1;
    if (m_start >= m_end) {
        InformationBox::Show(Tr("PlayBack.The set time is error!"));
        return;
    }
    for (QTreeWidgetItem *item : CheckedChannels())
        CDeviceRef device(ItemInt(item, CPlaybackDeviceTree::TreeDeviceRole));
}

// ---- tree

void CPlaybackMenuwnd::slot_InsertDevice(long lDevID)
{
    // Every tree slot of the panel passes its ids straight to the tree; the login and logout slots
    // use the same insert and delete as the others.
    m_treeRules->slot_InsertDevice(lDevID);
}
void CPlaybackMenuwnd::slot_insertDeviceToPlaybackDlg(long lDevID)
{
    m_treeRules->slot_InsertDevice(lDevID);
}
void CPlaybackMenuwnd::slot_UpDateDevice(long lDevID)
{
    m_treeRules->slot_UpDateDevice(lDevID);
}
void CPlaybackMenuwnd::slot_delDeviceToPlaybackDlg(long lDevID, long lOrgID)
{
    m_treeRules->slot_DelDevice(lDevID, lOrgID);
}
void CPlaybackMenuwnd::slot_DelDevice(long lDevID, long lOrgID)
{
    m_treeRules->slot_DelDevice(lDevID, lOrgID);
}
void CPlaybackMenuwnd::slot_DropDevice(long lDevID, long lOrgID)
{
    m_treeRules->slot_DropDevice(lDevID, lOrgID);
}
void CPlaybackMenuwnd::slot_AddGroupOrg(long lOrgID)
{
    m_treeRules->slot_AddGroupOrg(lOrgID);
}
void CPlaybackMenuwnd::slot_UpDateGroup(long lOrgID)
{
    m_treeRules->slot_UpDateGroup(lOrgID);
}
void CPlaybackMenuwnd::slot_DelGroup(long lOrgID)
{
    m_treeRules->slot_DelGroup(lOrgID);
}
void CPlaybackMenuwnd::slot_DropGroup(long lChildID, long lParentID)
{
    m_treeRules->slot_DropGroup(lChildID, lParentID);
}
void CPlaybackMenuwnd::slot_refreshChannel(QTreeWidgetItem *deviceItem)
{
    m_treeRules->slot_refreshChannel(deviceItem);
}

/*
 * Builds the event page: a counters row with a handle-all button and a stop-refresh box, a table
 * of alarms with the newest on top, and a pager bound to that table. Alarm ids arrive through
 * slot_InsertAlarmInfo; while stop-refresh is checked they wait in m_heldIds and go in oldest
 * first once it is unchecked. InsertAlarmRow copies the record and returns it to the pool, puts a
 * row at 0, raises the listed and unhandled counters, and then syncs the row buttons and the
 * pager. HandleRow is reached from a row's button or from the handle-all button; it marks the row
 * handled and moves one count from unhandled to handled.
 */
#include "pages/events/CEventWidget.h"

#include "app/AppStartup.h"
#include "app/CAlarmTypes.h"
#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/CInitLanguage.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "pages/events/CEventNumberItem.h"
#include "video/LiveWindowWalk.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CPortTable.h"
#include "widgets/CTurePageWidget.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// Shared by the occur time of a new row and the handling time written by HandleRow.
const char *const kTimeFormat = "yyyy-MM-dd hh:mm:ss";
// Rows below the lowest one in view that have their button too: a view that grows by less than a
// row shows part of one more row without changing its scroll range.
const int kRowsBelowView = 2;

QString Tr(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key));
}

// The item is unowned until a setItem call hands it to the table.
QTableWidgetItem *CentredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}
} // namespace

CEventWidget::CEventWidget(QWidget *parent) : QWidget(parent)
{
    const CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/logsheet.qss"), context->m_strResourceDir));
    setObjectName(QStringLiteral("CEventWidgetClass"));
    resize(800, 600);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(9, 9, 9, 9);
    outer->addLayout(grid);
    auto *row = new QHBoxLayout;
    row->setSpacing(25);
    row->setContentsMargins(10, 10, 10, 10);
    m_btnHandel = new QPushButton(Tr("Event.Handel"), this);
    m_btnHandel->setObjectName(QStringLiteral("btnHandel"));
    m_btnHandel->setMinimumSize(75, 23);
    m_labHandlenum = new QLabel(this);
    m_labHandlenum->setObjectName(QStringLiteral("labHandlenum"));
    m_ckbStopRefresh = new QCheckBox(Tr("Event.Stop Refresh"), this);
    m_ckbStopRefresh->setObjectName(QStringLiteral("ckbStopRefresh"));
    row->addWidget(m_btnHandel);
    row->addWidget(m_labHandlenum);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_ckbStopRefresh);
    grid->addLayout(row, 0, 0);
    m_tableEvent = new CPortTable(this);
    m_tableEvent->setObjectName(QStringLiteral("tableEvent"));
    grid->addWidget(m_tableEvent, 1, 0);
    m_pager = new CTurePageWidget(this);
    m_pager->setObjectName(QStringLiteral("widget"));
    grid->addWidget(m_pager, 2, 0);

    // Fills the label from the context's counters as they stand, before any row of this page is
    // listed.
    RefreshCounters();
    m_pager->setView(m_tableEvent);

    // The headers array is sized by the same enum, so each column gets exactly one translated key.
    m_tableEvent->setColumnCount(COLUMNS);
    const char *const headers[COLUMNS] = {"Event.Check All",    "Event.Occur Time",     "Event.Event Type",
                                          "Event.Device Name",  "Event.Channel Name",   "Event.Handing Preson",
                                          "Event.Handing Time", "Event.Handing Remake", "Event.Handing Status"};
    QStringList labels;
    for (const char *key : headers)
        labels << Tr(key);
    m_tableEvent->setHorizontalHeaderLabels(labels);
    // The header draws a check box over COL_CHECK. InsertAlarmRow sets that box to a new state on
    // each new row.
    m_header = new CCheckBoxHeaderView(COL_CHECK, Qt::Horizontal, m_tableEvent);
    m_tableEvent->setCheckHeader(m_header);
    m_tableEvent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_tableEvent->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableEvent->setSelectionMode(QAbstractItemView::SingleSelection);
    // Numbers come from the column-0 items (CEventNumberItem): the table's own numbering would
    // rewrite every row for each alarm.

    // Rows come into view by scrolling, or by a change of height, which changes the scroll range.
    QScrollBar *bar = m_tableEvent->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &CEventWidget::SyncRowButtons);
    connect(bar, &QScrollBar::rangeChanged, this, &CEventWidget::SyncRowButtons);
    // Handle-all and stop-refresh are the only controls of the top row; each row's own button is
    // connected as it is made in MakeRowButton.
    connect(m_btnHandel, &QPushButton::clicked, this, &CEventWidget::slot_btnHandelclick);
    connect(m_ckbStopRefresh, &QCheckBox::stateChanged, this, &CEventWidget::slot_ckbStopChange);
}

CEventWidget::~CEventWidget() = default;

// The key is the number of rows listed before this row went in. With 5 rows, row 0 (the newest)
// went in after 4 others, so its key is 4; rows out of range, or out of view, give null.
QPushButton *CEventWidget::RowButton(int row) const
{
    const int rows = m_tableEvent->rowCount();
    return row >= 0 && row < rows ? m_rowButtons.value(rows - 1 - row, nullptr) : nullptr;
}

// The button sits between two expanding spacers in a cell widget. Its enabled state is read from
// the row's ROLE_HANDLED each time it is made, so a row handled while out of view comes back with
// its button disabled.
QPushButton *CEventWidget::MakeRowButton(int row)
{
    auto *cell = new QWidget(m_tableEvent);
    auto *layout = new QHBoxLayout(cell);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(cell);
    button->setObjectName(QStringLiteral("btndone"));
    button->setMinimumSize(16, 16);
    button->setMaximumSize(16, 16);
    const QTableWidgetItem *timeItem = m_tableEvent->item(row, COL_TIME);
    button->setEnabled(!timeItem || !timeItem->data(ROLE_HANDLED).toBool());
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(button);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    connect(button, &QPushButton::clicked, this, &CEventWidget::slot_btndoneclick);
    m_tableEvent->setCellWidget(row, COL_STATUS, cell);
    return button;
}

// A cell widget costs the view work on every insert and layout, so only the rows in view have one.
void CEventWidget::SyncRowButtons()
{
    // An empty table has no rows to give a button, and rowAt would find none.
    const int rows = m_tableEvent->rowCount();
    if (rows == 0)
        return;
    const int height = m_tableEvent->viewport()->height();
    // rowAt returns -1 where no row is under the point, so the top is held at row 0.
    const int top = qMax(0, m_tableEvent->rowAt(0));
    const int lowest = m_tableEvent->rowAt(height - 1);
    // Past the last row the view is empty; a view of no height shows no row.
    const int bottom = qMin(rows - 1, (lowest >= 0 ? lowest : height > 0 ? rows - 1 : top) + kRowsBelowView);
    // Drops the buttons of rows that have left the range. Erasing while iterating is done through
    // the iterator that erase returns.
    for (auto it = m_rowButtons.begin(); it != m_rowButtons.end();) {
        const int row = rows - 1 - it.key();
        if (row >= top && row <= bottom) {
            ++it;
            continue;
        }
        // The cell's pointer is read while the button still exists; the QPointer reads null if the
        // cell is gone by the time it is deleted.
        const QPointer<QWidget> cell = it.value()->parentWidget();
        m_tableEvent->removeCellWidget(row, COL_STATUS);
        if (cell)
            cell->deleteLater();
        it = m_rowButtons.erase(it);
    }
    // Makes a button for each row in range that has none. Rows that keep theirs are not rebuilt.
    for (int row = top; row <= bottom; ++row) {
        const int key = rows - 1 - row;
        if (!m_rowButtons.contains(key))
            m_rowButtons.insert(key, MakeRowButton(row));
    }
}

void CEventWidget::slot_InsertAlarmInfo(long eventId)
{
    // While refresh is stopped, nothing touches the table or the counters; the id only waits.
    if (m_ckbStopRefresh->isChecked()) {
        m_heldIds.append(eventId);
        return;
    }
    InsertAlarmRow(eventId);
}

// Checking the box does nothing here. Unchecking inserts every held id, oldest first, so the last
// one to arrive ends on top. Each id pays the full cost of InsertAlarmRow.
void CEventWidget::slot_ckbStopChange(int)
{
    if (m_ckbStopRefresh->isChecked())
        return;
    while (!m_heldIds.isEmpty())
        InsertAlarmRow(m_heldIds.takeFirst());
}

// An unknown id is ignored. An event whose device no longer resolves is not listed either; its
// record has already gone back to the pool by then.
void CEventWidget::InsertAlarmRow(long eventId)
{
    CAppContext *context = CAppContext::GetInstance();
    const AlarmEventRecord *found = context->GetEventRecord(int(eventId));
    if (!found)
        return;
    // The row keeps what it shows: the record goes back to the pool, or every alarm would hold one
    // for as long as the program runs.
    const AlarmEventRecord copy = *found;
    const AlarmEventRecord *record = &copy;
    context->FreeEventRecord(int(eventId));
    // The stored time is read as unsigned 32-bit seconds since the epoch and shown in local time.
    const QString time = QDateTime::fromSecsSinceEpoch(qint64(uint32_t(record->time)))
                             .toLocalTime()
                             .toString(QLatin1String(kTimeFormat));
    const CDeviceRef device(record->deviceId);
    if (!device)
        return;
    const QString deviceName = LiveWindowWalk::DeviceLabel(device.get());

    // Taken before insertRow. With 4 rows listed, the new item shows 5 - 4 = 1. Once the table
    // holds 8 rows, that same item sits at row 3 and shows 4.
    const int listed = m_tableEvent->rowCount();
    m_tableEvent->insertRow(0);
    auto *check = new CEventNumberItem(listed);
    check->setTextAlignment(Qt::AlignCenter);
    check->setCheckState(Qt::Unchecked);
    check->setFlags(check->flags() & ~Qt::ItemIsEditable);
    auto *timeItem = CentredItem(time);
    timeItem->setData(ROLE_HANDLED, false);
    timeItem->setData(ROLE_EVENT_ID, qint64(record->id));
    // Fills COL_TYPE to COL_HANDLE_TIME in order. The channel is shown counted from 1, so channel
    // 0 reads as channel 1. The handler and handling time stay "N/A" until the row is handled.
    const QString cells[] = {CAlarmTypes::EventText(record->eventType), deviceName,
                             Tr("Event.Channel") + QLatin1Char(' ') + QString::number(int(record->channel) + 1),
                             QStringLiteral("N/A"), QStringLiteral("N/A")};
    // The page's own writes must not count as the operator's check marks.
    const bool blocked = m_tableEvent->blockSignals(true);
    m_tableEvent->setItem(0, COL_CHECK, check);
    m_tableEvent->setItem(0, COL_TIME, timeItem);
    for (int i = 0; i < 5; ++i) {
        auto *item = CentredItem(cells[i]);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_tableEvent->setItem(0, COL_TYPE + i, item);
    }
    // The remark stays editable, unlike the other text cells, until HandleRow locks it.
    timeItem->setFlags(timeItem->flags() & ~Qt::ItemIsEditable);
    m_tableEvent->setItem(0, COL_REMARK, CentredItem(QString()));
    m_tableEvent->blockSignals(blocked);
    // The new row is unchecked, so the header's box stays unchecked or shows some rows checked;
    // recounting every row's mark would cost each alarm the whole list.
    m_header->setChecked(listed > 0 && m_header->checkState() != Qt::Unchecked ? Qt::PartiallyChecked : Qt::Unchecked);

    // Index 0 counts the listed events, 1 the unhandled ones and 2 the handled ones; every new row
    // is unhandled.
    ++context->m_nEventCount[1];
    ++context->m_nEventCount[0];
    RefreshCounters();
    // Lays the new row out now, not at the next event loop turn, before the pager measures it; the
    // row gets its button if it is in view.
    m_tableEvent->doItemsLayout();
    SyncRowButtons();
    m_pager->updatePageInfo();
    emit sig_RefreshAlarmCount();
}

// Does nothing for a row without a time item or one already handled, so a repeated click or
// handle-all never counts a row twice. A row out of view has no button to disable; its button
// reads ROLE_HANDLED when it is made.
void CEventWidget::HandleRow(int row)
{
    QTableWidgetItem *timeItem = m_tableEvent->item(row, COL_TIME);
    if (!timeItem || timeItem->data(ROLE_HANDLED).toBool())
        return;
    timeItem->setData(ROLE_HANDLED, true);
    if (QPushButton *button = RowButton(row))
        button->setEnabled(false);
    if (QTableWidgetItem *item = m_tableEvent->item(row, COL_HANDLER))
        item->setText(CDataCenter::GetInstance()->m_strCurrentUser);
    if (QTableWidgetItem *item = m_tableEvent->item(row, COL_HANDLE_TIME))
        item->setText(QDateTime::currentDateTime().toString(QLatin1String(kTimeFormat)) + QLatin1Char(' '));
    if (QTableWidgetItem *item = m_tableEvent->item(row, COL_REMARK))
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    CAppContext *context = CAppContext::GetInstance();
    ++context->m_nEventCount[2];
    --context->m_nEventCount[1];
    RefreshCounters();
}

// The sender is looked up by value in m_rowButtons. A button no longer tracked gives -1 and is
// ignored.
void CEventWidget::slot_btndoneclick()
{
    // The button's own row, even before the view has moved its cell after an insert.
    const int key = m_rowButtons.key(qobject_cast<QPushButton *>(sender()), -1);
    if (key < 0)
        return;
    // With 10 rows, key 3 maps to row 10 - 1 - 3 = 6.
    const int row = m_tableEvent->rowCount() - 1 - key;
    m_tableEvent->selectRow(row);
    HandleRow(row);
}

void CEventWidget::slot_btnHandelclick()
{
    // Scans every row. Rows already handled are skipped inside HandleRow, and the check marks are
    // left as they are.
    for (int row = 0; row < m_tableEvent->rowCount(); ++row) {
        const QTableWidgetItem *check = m_tableEvent->item(row, COL_CHECK);
        if (check && check->checkState() == Qt::Checked && m_tableEvent->item(row, COL_TIME))
            HandleRow(row);
    }
}

// Reads the three context counters each time, so it shows counts that were changed outside this
// page too.
void CEventWidget::RefreshCounters()
{
    const CAppContext *context = CAppContext::GetInstance();
    m_labHandlenum->setText(Tr("Event.Total") + QLatin1Char(' ') + QString::number(context->m_nEventCount[0])
                            + QLatin1Char(' ') + Tr("Event.records.") + QLatin1Char(' ') + Tr("Event.Handled:")
                            + QLatin1Char(' ') + QString::number(context->m_nEventCount[2]) + QStringLiteral(", ")
                            + Tr("Event.Unhandled:") + QLatin1Char(' ') + QString::number(context->m_nEventCount[1]));
}

// Widths come from the page's width less 10, not the table's width. At a page width of 810, the
// time column gets int(800 × 0.15) = 120 pixels.
void CEventWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width() - 10;
    const double shares[COLUMNS] = {0.12, 0.15, 0.10, 0.10, 0.09, 0.08, 0.15, 0.12, 0.10};
    for (int i = 0; i < COLUMNS; ++i)
        m_tableEvent->setColumnWidth(i, int(w * shares[i]));
}

// If no broadcasts object is found for `mainWindow`, the page is still returned but receives no
// alarms.
CEventWidget *CreateEventWidget(QObject *mainWindow)
{
    auto *page = new CEventWidget;
    if (const CBroadcasts *b = CBroadcasts::Of(mainWindow))
        QObject::connect(b, &CBroadcasts::sig_InsertAlarmInfo, page, &CEventWidget::slot_InsertAlarmInfo);
    return page;
}

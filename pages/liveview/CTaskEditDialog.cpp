/*
 * Edits one tour task in place: its name, its total time and, for each grid window, an ordered
 * list of channels with stay time and stream type. The table shows only the active window's
 * channels. It is rebuilt from the task when a window becomes active, and slot_saveTable writes it
 * back on the grid's sig_Activechangebefor and on OK. Channels come from dragging a tree channel
 * onto a grid window, using the stream and stay time of the grid's tool strip; each window's tour
 * mark is its channel count. setTask must come first; without a task most slots return at once.
 */
#include "pages/liveview/CTaskEditDialog.h"

#include "app/Tr.h"
#include "engine/CDeviceRef.h"
#include "model/XMLChannel.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"
#include "pages/liveview/CDeviceFacts.h"
#include "platform/videownd/CVideoWnd.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/CPortTable.h"
#include "widgets/CmbStreamDelegate.h"
#include "widgets/InformationBox.h"
#include "widgets/TimeDelegate.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// COLUMNS is the count, 6. COL_OPERATION holds the row's button cell widget rather than an item,
// so item loops stop before it.
enum { COL_NO, COL_DEVICE, COL_CHANNEL, COL_STAY, COL_STREAM, COL_OPERATION, COLUMNS };
// MAIN_STREAM and SUB_STREAM are the values stored per channel and in the stream cells.
// FIRST_WINDOWS is the grid's window count before a task is set, and DEFAULT_STAY seeds the tool
// strip's stay time.
enum { MAIN_STREAM = 1, SUB_STREAM = 2, GRID_WINDOWS = 75, FIRST_WINDOWS = 4, DEFAULT_STAY = 10 };

// Accepts a positive whole number of at most digits digits with no leading zero. For 3 the pattern
// is [1-9][0-9]{0,2}, which allows 1 to 999, so 0 and 007 are refused.
QValidator *SecondsValidator(int digits, QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]{0,%1}").arg(digits - 1)),
                                           parent);
}

// Items are centred. editable is false for the number, device and channel columns; the stay and
// stream columns are edited through their delegates.
QTableWidgetItem *Cell(const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Any value other than MAIN_STREAM shows as the sub stream.
QString StreamText(int streamType)
{
    return Tr(streamType == MAIN_STREAM ? "TourTask.Main Stream" : "TourTask.Sub Stream");
}

// known reports whether Read found the device; the label is returned either way, and the caller
// drops it when the device is unknown.
QString DeviceName(int devId, bool *known)
{
    CDeviceFacts device;
    *known = device.Read(devId);
    return device.label;
}
} // namespace

CTaskEditDialog::CTaskEditDialog(QWidget *parent) : CTitleDialog(parent, true)
{
    BuildForm();
    setTitle(Tr("TourTask.Task Editor"));
    // slot_saveTable writes the table into the window index it is given, while slot_updateTable
    // and slot_ChangeWnd rebuild the table from the active window. The save must therefore run
    // with the leaving window's index before a rebuild, or that window's edits are lost.
    connect(m_grid, &CVideoWnd::sig_wndNumberChanged, this, &CTaskEditDialog::slot_wndNumberChanged);
    connect(m_grid, &CVideoWnd::sig_activeWnd, this, &CTaskEditDialog::slot_updateTable);
    connect(m_grid, &CVideoWnd::sig_ChangeWnd, this, &CTaskEditDialog::slot_ChangeWnd);
    connect(m_grid, &CVideoWnd::sig_Activechangebefor, this, &CTaskEditDialog::slot_saveTable);
    connect(m_grid, &CVideoWnd::sig_DragEvent, this, &CTaskEditDialog::slot_DragEvent);
    // Not the tree's search button, which comes first in the tab order.
    setDefaultButton(m_btnOk);
    connect(m_btnOk, &QPushButton::clicked, this, &CTaskEditDialog::slot_btnOkclick);
    connect(m_btnCancel, &QPushButton::clicked, this, &CTaskEditDialog::slot_btnCancelclick);
}

CTaskEditDialog::~CTaskEditDialog() = default;

void CTaskEditDialog::BuildForm()
{
    auto *form = new QDialog;
    form->setObjectName(QStringLiteral("CTaskEditDialog"));
    form->resize(827, 663);
    auto *formLayout = new QGridLayout(form);
    formLayout->setSpacing(0);
    formLayout->setContentsMargins(0, 0, 0, 0);
    auto *central = new QWidget(form);
    central->setObjectName(QStringLiteral("centralWidget"));
    formLayout->addWidget(central, 0, 0);
    auto *column = new QVBoxLayout(central);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->setContentsMargins(9, 9, 9, 9);
    column->addLayout(row);

    m_tree = new CLoginDeviceTree(central, 0);
    m_tree->setObjectName(QStringLiteral("TreeWnd"));
    m_tree->setMinimumWidth(210);
    m_tree->setMaximumWidth(230);
    m_tree->setStyleSheet(QString());
    row->addWidget(m_tree);

    auto *taskWnd = new QWidget(central);
    taskWnd->setObjectName(QStringLiteral("TaskWnd"));
    taskWnd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(taskWnd);
    auto *taskColumn = new QVBoxLayout(taskWnd);
    taskColumn->setSpacing(6);
    taskColumn->setContentsMargins(0, 0, 0, 0);

    auto *nameRow = new QWidget(taskWnd);
    nameRow->setObjectName(QStringLiteral("widget_5"));
    nameRow->setMinimumHeight(23);
    auto *nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setSpacing(9);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    auto label = [&](const char *name, const char *key) {
        auto *l = new QLabel(Tr(key), nameRow);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumHeight(23);
        return l;
    };
    m_lineTaskName = new QLineEdit(nameRow);
    m_lineTaskName->setObjectName(QStringLiteral("lineTaskName"));
    m_lineTaskName->setMinimumHeight(23);
    m_lineTaskTime = new QLineEdit(nameRow);
    m_lineTaskTime->setObjectName(QStringLiteral("lineTaskTime"));
    m_lineTaskTime->setMinimumHeight(23);
    // Both validators are parented to their line edits and are deleted with them.
    m_lineTaskTime->setValidator(SecondsValidator(TASK_TIME_DIGITS, m_lineTaskTime));
    nameLayout->addWidget(label("labTaskName", "TourTask.Task Name:"));
    nameLayout->addWidget(m_lineTaskName);
    nameLayout->addStretch();
    nameLayout->addWidget(label("labTaskTime", "TourTask.Task Time:"));
    nameLayout->addWidget(m_lineTaskTime);
    nameLayout->addStretch();
    taskColumn->addWidget(nameRow);

    auto *gridHolder = new QWidget(taskWnd);
    gridHolder->setObjectName(QStringLiteral("widget_3"));
    gridHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *gridLayout = new QGridLayout(gridHolder);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(2);
    gridLayout->setSizeConstraint(QLayout::SetMaximumSize);
    // GRID_WINDOWS goes to the grid's constructor; FIRST_WINDOWS windows show until setTask
    // applies the task's count.
    m_grid = new CVideoWnd(gridHolder, WND_TYPE_PREVIEW, GRID_WINDOWS);
    gridLayout->addWidget(m_grid, 0, 0);
    m_grid->SetShowWndNo(FIRST_WINDOWS);
    taskColumn->addWidget(gridHolder);

    m_table = new CPortTable(taskWnd);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_table->setMaximumHeight(200);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setHighlightSections(true);
    m_table->setColumnCount(COLUMNS);
    m_table->setHorizontalHeaderLabels({Tr("TourTask.No."), Tr("TourTask.Device Name"), Tr("TourTask.Channel No"),
                                        Tr("TourTask.Stay Time(s)"), Tr("TourTask.Stream Type"),
                                        Tr("TourTask.Operation")});
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The six widths add up to 720 px, and the horizontal scroll bar is always shown.
    const int widths[COLUMNS] = {90, 140, 90, 120, 140, 140};
    for (int c = 0; c < COLUMNS; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->setRowNumbers();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only the stay and stream columns have delegates, matching the two cells AppendRow makes
    // editable.
    m_table->setItemDelegateForColumn(COL_STAY, new TimeDelegate(m_table));
    m_table->setItemDelegateForColumn(COL_STREAM, new CmbStreamDelegate(m_table));
    taskColumn->addWidget(m_table);

    auto *buttons = new QWidget(central);
    buttons->setObjectName(QStringLiteral("widget_2222"));
    buttons->setMinimumHeight(30);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setSpacing(6);
    buttonRow->setContentsMargins(11, 11, 11, 11);
    buttonRow->addStretch();
    m_btnOk = new QPushButton(Tr("TourTask.Ok"), buttons);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setMinimumSize(75, 23);
    m_btnCancel = new QPushButton(Tr("TourTask.Cancel"), buttons);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setMinimumSize(75, 23);
    buttonRow->addWidget(m_btnOk);
    buttonRow->addWidget(m_btnCancel);
    column->addWidget(buttons);
    contentLayout->addWidget(form);

    // The grid's tool strip: what a dropped channel gets.
    QPixmap blank(1, 24);
    blank.fill(Qt::transparent);
    m_stream = new QComboBox;
    m_stream->setObjectName(QStringLiteral("cmbStream"));
    m_stream->setIconSize(QSize(1, 24));
    m_stream->addItem(QIcon(blank), StreamText(MAIN_STREAM), int(MAIN_STREAM));
    m_stream->addItem(QIcon(blank), StreamText(SUB_STREAM), int(SUB_STREAM));
    // Index 1 is the sub stream, the default for dropped channels; slot_DragEvent reads index 0 as
    // main and any other index as sub.
    m_stream->setCurrentIndex(1);
    // Starts at 10 s. The validator keeps later input a positive number, though the field can be
    // left empty.
    m_stayTime = new QLineEdit(QString::number(DEFAULT_STAY));
    m_stayTime->setObjectName(QStringLiteral("lineStayTime"));
    m_stayTime->setValidator(SecondsValidator(STAY_TIME_DIGITS, m_stayTime));
    auto *stayLabel = new QLabel(Tr("TourTask.Stay Time(S):"));
    auto *streamLabel = new QLabel(Tr("TourTask.Stream Type:"));
    m_grid->addWidget(m_stream);
    m_grid->addWidget(streamLabel);
    m_grid->addWidget(m_stayTime);
    m_grid->addWidget(stayLabel);
}

void CTaskEditDialog::setTask(XMLTask *task)
{
    // The task is not owned: the dialog only keeps the pointer and edits the object. The table is
    // cleared first, so a null task leaves it empty.
    m_task = task;
    m_table->clearContents();
    m_table->setRowCount(0);
    if (!task)
        return;
    // The window count is applied before the marks and the table are built, so both use the task's
    // windows.
    m_grid->SetShowWndNo(task->GetWindowCount());
    m_lineTaskName->setText(QString::fromUtf8(task->GetName()));
    m_lineTaskTime->setText(QString::number(task->GetTime()));
    refreshTourMarks();
    slot_updateTable();
}

// Each window's mark is set to its channel count; windows the task returns as null keep their
// previous mark.
void CTaskEditDialog::refreshTourMarks()
{
    if (!m_task)
        return;
    for (int i = 0; i < m_task->GetWindowCount(); ++i)
        if (XMLWindow *window = m_task->GetWindow(i))
            m_grid->setTour(i, window->GetChannelCount());
}

// Returns false and adds nothing when the device is unknown. The user-role data keeps raw values
// for saving: the device id and the zero-based channel, so channel 0 shows as channel 1. Any
// stream other than MAIN_STREAM is stored as SUB_STREAM, so a channel read with 0 is saved back as
// 2.
bool CTaskEditDialog::AppendRow(int devId, int channel, int stayTime, int streamType)
{
    bool known = false;
    const QString name = DeviceName(devId, &known);
    if (!known)
        return false;
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // Left empty here; writeRowNumbers is called after each insert, move and delete.
    m_table->setItem(row, COL_NO, Cell(QString(), false));
    QTableWidgetItem *device = Cell(name, false);
    device->setData(Qt::UserRole, devId);
    m_table->setItem(row, COL_DEVICE, device);
    QTableWidgetItem *number = Cell(QStringLiteral("%1 %2").arg(Tr("TourTask.channel")).arg(channel + 1), false);
    number->setData(Qt::UserRole, channel);
    m_table->setItem(row, COL_CHANNEL, number);
    // Read back with text().toInt() on save, so text that is not a number becomes 0.
    m_table->setItem(row, COL_STAY, Cell(QString::number(stayTime), true));
    QTableWidgetItem *stream = Cell(StreamText(streamType), true);
    stream->setData(Qt::UserRole, streamType == MAIN_STREAM ? int(MAIN_STREAM) : int(SUB_STREAM));
    m_table->setItem(row, COL_STREAM, stream);

    SetRowButtons(row);
    m_table->writeRowNumbers();
    return true;
}

// One cell widget per row holds the up, down and delete buttons. Buttons do not capture their row,
// because a delete shifts the rows below. Each slot finds its row with RowOfButton at click time
// instead.
void CTaskEditDialog::SetRowButtons(int row)
{
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto button = [&](const char *name, const char *tip, void (CTaskEditDialog::*slot)()) {
        auto *b = new QPushButton(cell);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(18, 18);
        b->setToolTip(Tr(tip));
        connect(b, &QPushButton::clicked, this, slot);
        layout->addWidget(b);
    };
    button("btnMoveup", "TourTask.Move up", &CTaskEditDialog::btnup_click);
    button("btnMovedown", "TourTask.Move down", &CTaskEditDialog::btndown_click);
    button("btnDelete", "TourTask.Delete", &CTaskEditDialog::btnDelete_click);
    layout->addStretch();
    m_table->setCellWidget(row, COL_OPERATION, cell);
}

// Rebuilds from the active window. Channels whose device is unknown get no row, so the next save
// of this window leaves them out.
void CTaskEditDialog::slot_updateTable()
{
    m_table->clearContents();
    m_table->setRowCount(0);
    if (!m_task)
        return;
    XMLWindow *window = m_task->GetWindow(m_grid->activeWndNo());
    if (!window)
        return;
    for (const XMLChannel *channel : window->Channels())
        AppendRow(channel->id, channel->no, channel->timeSpan, channel->subStream);
}

// Clears the window and adds the rows back in table order, which becomes the tour order. With no
// task, or an index at or past the window count, nothing happens. Rows with a missing item, or
// with a device CDeviceRef rejects, are skipped.
void CTaskEditDialog::slot_saveTable(int index)
{
    XMLWindow *window = m_task && index < m_task->GetWindowCount() ? m_task->GetWindow(index) : nullptr;
    if (!window)
        return;
    window->ClearChannels();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *device = m_table->item(row, COL_DEVICE);
        const QTableWidgetItem *channel = m_table->item(row, COL_CHANNEL);
        const QTableWidgetItem *stay = m_table->item(row, COL_STAY);
        const QTableWidgetItem *stream = m_table->item(row, COL_STREAM);
        if (!device || !channel || !stay || !stream)
            continue;
        const int devId = device->data(Qt::UserRole).toInt();
        if (!CDeviceRef(devId))
            continue;
        window->AddChannel(devId, channel->data(Qt::UserRole).toInt(), stream->data(Qt::UserRole).toInt(),
                           stay->text().toInt(), 0);
    }
}

// Accepts only channel items dropped on an existing task window. The target window is made active
// before the append, because the table holds the active window's channels. The mark is updated
// only when AppendRow added a row.
void CTaskEditDialog::slot_DragEvent(QTreeWidgetItem *item, int index)
{
    if (!item || item->data(0, CLoginDeviceTree::ROLE_KIND).toInt() != CLoginDeviceTree::KIND_CHANNEL || !m_task
        || index < 0 || index >= m_task->GetWindowCount())
        return;
    const int devId = item->data(0, CLoginDeviceTree::ROLE_DEVICE).toInt();
    const int channel = item->data(0, CLoginDeviceTree::ROLE_ID).toInt();
    if (!CDeviceRef(devId))
        return;
    m_grid->SetActiveWnd(index);
    const int streamType = m_stream->currentIndex() == 0 ? MAIN_STREAM : SUB_STREAM;
    // An empty stay field gives 0 through toInt.
    if (AppendRow(devId, channel, m_stayTime->text().toInt(), streamType))
        m_grid->setTour(index, m_table->rowCount());
}

// A nonzero return from SetWindowCount is taken as failure and changes nothing. When the active
// window falls outside the new count, it moves to the last one: active 6 with a count of 4 becomes
// 3.
void CTaskEditDialog::slot_wndNumberChanged(int count)
{
    if (!m_task || m_task->SetWindowCount(count) != 0)
        return;
    if (m_grid->activeWndNo() >= count && count > 0)
        m_grid->SetActiveWnd(count - 1);
    refreshTourMarks();
}

// The swap happens in the task itself. The marks and the table are then redrawn for the new order,
// with to as the active window.
void CTaskEditDialog::slot_ChangeWnd(int from, int to)
{
    if (!m_task)
        return;
    m_grid->SetActiveWnd(to);
    m_task->SwapWindows(from, to);
    refreshTourMarks();
    slot_updateTable();
}

// The button's parent is the row's cell widget, which is matched against each row's operation
// cell. Returns -1 when the sender is not a widget or no row holds its cell.
int CTaskEditDialog::RowOfButton(QObject *button) const
{
    auto *widget = qobject_cast<QWidget *>(button);
    QWidget *cell = widget ? widget->parentWidget() : nullptr;
    for (int row = 0; cell && row < m_table->rowCount(); ++row)
        if (m_table->cellWidget(row, COL_OPERATION) == cell)
            return row;
    return -1;
}

void CTaskEditDialog::moveRow(int from, int to)
{
    const int rows = m_table->rowCount();
    // to may equal the row count, meaning after the last row.
    if (from == to || from < 0 || to < 0 || from >= rows || to > rows)
        return;
    // Row `from` comes to stand before the row that was at `to`. The items move; each row keeps its
    // button cell, as the clicked button must outlive its own click.
    const int at = to > from ? to - 1 : to;
    // at is where the moved row ends up. With rows 0 to 4, moveRow(1, 4) gives at 3, takes rows 1
    // to 3 and moves the first to the end, leaving old rows 2, 3, 1. moveRow(3, 2), as the down
    // button does for row 2, gives at 2 and swaps rows 2 and 3.
    const int low = qMin(from, at), high = qMax(from, at);
    QList<QList<QTableWidgetItem *>> items;
    for (int row = low; row <= high; ++row) {
        QList<QTableWidgetItem *> line;
        // Only the five item columns are taken; takeItem leaves each cell empty until setItem puts
        // an item back.
        for (int c = 0; c < COL_OPERATION; ++c)
            line << m_table->takeItem(row, c);
        items << line;
    }
    items.move(from - low, at - low);
    for (int row = low; row <= high; ++row)
        for (int c = 0; c < COL_OPERATION; ++c)
            m_table->setItem(row, c, items[row - low][c]);
    m_table->writeRowNumbers();
    // The selection follows the moved row.
    m_table->selectRow(at);
}

void CTaskEditDialog::btnup_click()
{
    const int row = RowOfButton(sender());
    if (row < 0)
        return;
    // The clicked row is selected even when it is the first and cannot move up.
    m_table->selectRow(row);
    if (row > 0)
        moveRow(row, row - 1);
}

void CTaskEditDialog::btndown_click()
{
    const int row = RowOfButton(sender());
    if (row < 0)
        return;
    m_table->selectRow(row);
    // Moving the next row above this one has the same effect as moving this one down; the last row
    // does not move.
    if (row + 1 < m_table->rowCount())
        moveRow(row + 1, row);
}

void CTaskEditDialog::btnDelete_click()
{
    const int row = RowOfButton(sender());
    if (row < 0)
        return;
    // The clicked button goes with its row: the row is removed once the click has returned.
    QPointer<QWidget> cell = m_table->cellWidget(row, COL_OPERATION);
    // QPointer turns null if the cell is destroyed before the queued call runs, for instance by a
    // table rebuild, and then nothing is removed. The row is looked up again because it may have
    // shifted. Afterwards the active window's mark is set to the remaining row count.
    QMetaObject::invokeMethod(
        this,
        [this, cell] {
            for (int r = 0; cell && r < m_table->rowCount(); ++r) {
                if (m_table->cellWidget(r, COL_OPERATION) == cell) {
                    m_table->removeRow(r);
                    m_table->writeRowNumbers();
                    m_grid->setTour(m_grid->activeWndNo(), m_table->rowCount());
                    return;
                }
            }
        },
        Qt::QueuedConnection);
}

void CTaskEditDialog::slot_btnOkclick()
{
    if (!m_task)
        return;
    // The active window is saved before any check, so it is in the task even when a check fails
    // and the dialog stays open.
    slot_saveTable(m_grid->activeWndNo());
    const QString name = m_lineTaskName->text();
    bool timeOk = false;
    const int time = m_lineTaskTime->text().toInt(&timeOk);
    if (name.isEmpty()) {
        InformationBox::Show(Tr("TourTask.input Task Name!"));
        return;
    }
    // Checks run in order: name present, then time a positive number, then name no longer than
    // NAME_CHARS, counted in QString UTF-16 units.
    if (m_lineTaskTime->text().isEmpty() || !timeOk || time <= 0) {
        InformationBox::Show(Tr("TourTask.input Task Time!"));
        return;
    }
    if (name.size() > NAME_CHARS) {
        InformationBox::Show(Tr("TourTask.Task Name too long!"));
        return;
    }
    // Name and time are written into the task before the question below, so they stay there even
    // when the answer keeps the dialog open.
    m_task->SetName(name.toUtf8().constData());
    m_task->SetTime(time);
    // Only the first window whose total span exceeds the task time asks, for example a span of 35
    // against a time of 30. An answer of 1 accepts; any other answer leaves the dialog open
    // without checking further windows.
    for (int i = 0; i < m_task->GetWindowCount(); ++i) {
        XMLWindow *window = m_task->GetWindow(i);
        if (window && window->GetTotalTimeSpan() > time) {
            if (InformationBox::Ask(Tr(
                    "TourTask.The task time is less than the sum of the channel time under a certain window, which will cause certain channel rounds to fail and continue to be saved?"))
                == 1)
                accept();
            return;
        }
    }
    accept();
}

void CTaskEditDialog::slot_btnCancelclick()
{
    // Only rejects. What was already written into the task, by window switches, swaps, count
    // changes or an OK that did not accept, stays in it.
    reject();
}

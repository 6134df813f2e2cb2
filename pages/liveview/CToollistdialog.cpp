/*
 * Edits the PTZ tours of the active preview window on one page: a combo of tour ids selects one of
 * TOUR_COUNT tables in a stack, and each row holds a preset number, a dwell time in seconds and
 * add/delete buttons. SetSource records the window, device and channel and asks the device for
 * presets and tours that are not yet cached. Replies arrive through OnLogicMsgAck, which acts only
 * when the request still matches the page's active window: a tour reply rebuilds every table from
 * the data center, and a 257 reply removes the row read from that point. OK checks the selected
 * table and, for a window in mode 1, posts a clear of the tour followed by one set message per
 * row, in row order.
 */
#include "pages/liveview/CToollistdialog.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/CPlayWndInfo.h"
#include "model/CDataCenter.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "video/CRealPlayHandle.h"
#include "widgets/ComboRows.h"
#include "widgets/ComboboxDelegate.h"
#include "widgets/InformationBox.h"
#include "widgets/TimeDelegate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Every column is COLUMN_WIDTH wide; presets are valid from 1 to MAX_PRESET.
enum { COLUMN_WIDTH = 142, COLUMN_PRESET = 0, COLUMN_DWELL = 1, COLUMN_BUTTONS = 2, MAX_PRESET = 128 };

// A cell's whole number when it lies in [low, high]; -1 otherwise (empty and other text too).
int CellValue(const QTableWidget *table, int row, int column, int low, int high)
{
    // For example, "12" in [1, 128] gives 12, while "0", "abc" or a missing item all give -1.
    const QTableWidgetItem *item = table->item(row, column);
    bool ok = false;
    const int value = item ? item->text().toInt(&ok) : 0;
    return ok && value >= low && value <= high ? value : -1;
}

CInitLanguage *Lang()
{
    return CInitLanguage::GetInstance();
}

// The window is carried in parkKey so that RequestIsForActiveWindow can compare it when the reply
// comes back; tour-point fields are filled by the callers.
Inner_Msg_t TourRequest(int msgId, int window, int deviceId, int channel, int tour)
{
    Inner_Msg_t msg;
    msg.msgId = msgId;
    msg.kind = MSG_KIND_REQUEST;
    PtzTour::channel(msg) = channel;
    PtzTour::tour(msg) = tour;
    PtzTour::device(msg) = deviceId;
    msg.parkKey = window;
    return msg;
}

} // namespace

CToollistdialog::CToollistdialog(int page, QWidget *parent)
    : CTitleDialog(parent), m_nPage(page >= 0 && page < 4 ? page : 0)
{
    BuildForm();
    setTitle(Lang()->translate(QStringLiteral("LiveView.Tour List")));
    // Combo index i is tour i + 1, and the stack pages are made in the same order, so one index
    // selects both.
    for (int i = 1; i <= TOUR_COUNT; ++i)
        AddComboRow(m_pComTourID, QString::number(i));
    // Every table starts with a single default row.
    for (QTableWidget *table : m_pTables)
        PrepareTable(table);
    // Connected after filling the combo, so the change from no item to item 0 emits nothing during
    // construction.
    connect(m_pComTourID, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CToollistdialog::comTourIDChanged);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &CToollistdialog::btnCancel_click);
    connect(m_pBtnOk, &QPushButton::clicked, this, &CToollistdialog::btnOk_click);
}

CToollistdialog::~CToollistdialog() = default;

void CToollistdialog::BuildForm()
{
    // The form is built in an inner dialog that is placed in the title dialog's contentLayout.
    auto *inner = new QDialog(this);
    inner->setObjectName(QStringLiteral("CToollistdialogClass"));
    inner->resize(458, 383);
    auto *verticalLayout_7 = new QVBoxLayout(inner);
    verticalLayout_7->setSpacing(0);
    verticalLayout_7->setContentsMargins(0, 0, 0, 0);
    auto *centralWidget = new QWidget(inner);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout_7->addWidget(centralWidget);
    auto *verticalLayout_8 = new QVBoxLayout(centralWidget);

    auto *horizontalLayout_3 = new QHBoxLayout;
    auto *labTourID = new QLabel(Lang()->translate(QStringLiteral("LiveView.Tour ID")), centralWidget);
    labTourID->setObjectName(QStringLiteral("labTourID"));
    labTourID->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pComTourID = new QComboBox(centralWidget);
    m_pComTourID->setObjectName(QStringLiteral("comTourID"));
    m_pComTourID->setMinimumWidth(100);
    auto *labTourname = new QLabel(Lang()->translate(QStringLiteral("LiveView.Tour Name")), centralWidget);
    labTourname->setObjectName(QStringLiteral("labTourname"));
    labTourname->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pLineTourName = new QLineEdit(centralWidget);
    m_pLineTourName->setObjectName(QStringLiteral("lineTourline"));
    horizontalLayout_3->addWidget(labTourID);
    horizontalLayout_3->addWidget(m_pComTourID);
    horizontalLayout_3->addStretch();
    horizontalLayout_3->addWidget(labTourname);
    horizontalLayout_3->addWidget(m_pLineTourName);
    horizontalLayout_3->addStretch();
    verticalLayout_8->addLayout(horizontalLayout_3);

    m_pStack = new QStackedWidget(centralWidget);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    for (int i = 0; i < TOUR_COUNT; ++i) {
        auto *pageWidget = new QWidget;
        pageWidget->setObjectName(QStringLiteral("page_%1").arg(i + 1));
        auto *layout = new QVBoxLayout(pageWidget);
        layout->setContentsMargins(0, 0, 0, 0);
        m_pTables[i] = new QTableWidget(pageWidget);
        m_pTables[i]->setObjectName(QStringLiteral("tableTour_%1").arg(i + 1));
        layout->addWidget(m_pTables[i]);
        m_pStack->addWidget(pageWidget);
    }
    verticalLayout_8->addWidget(m_pStack);

    auto *horizontalLayout_4 = new QHBoxLayout;
    horizontalLayout_4->addStretch();
    m_pBtnOk = new QPushButton(Lang()->translate(QStringLiteral("LiveView.Ok")), centralWidget);
    m_pBtnOk->setObjectName(QStringLiteral("btnOk"));
    m_pBtnOk->setFixedSize(75, 23);
    m_pBtnCancel = new QPushButton(Lang()->translate(QStringLiteral("LiveView.Cancel")), centralWidget);
    m_pBtnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_pBtnCancel->setFixedSize(75, 23);
    horizontalLayout_4->addWidget(m_pBtnOk);
    horizontalLayout_4->addWidget(m_pBtnCancel);
    verticalLayout_8->addLayout(horizontalLayout_4);
    contentLayout->addWidget(inner);
}

QTableWidget *CToollistdialog::Table(int index) const
{
    // Null for any other index, such as -1 from a combo with no current item.
    return index >= 0 && index < TOUR_COUNT ? m_pTables[index] : nullptr;
}

void CToollistdialog::PrepareTable(QTableWidget *table)
{
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({Lang()->translate(QStringLiteral("LiveView.Preset point")),
                                      Lang()->translate(QStringLiteral("LiveView.Time(second)")),
                                      Lang()->translate(QStringLiteral("LiveView.Operation"))});
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < 3; ++c)
        table->setColumnWidth(c, COLUMN_WIDTH);
    table->setItemDelegateForColumn(COLUMN_PRESET, new ComboboxDelegate(table));
    table->setItemDelegateForColumn(COLUMN_DWELL, new TimeDelegate(table));
    // -1 marks a row that was not read from the device.
    AppendRow(table, DEFAULT_PRESET, DEFAULT_DWELL, -1);
}

void CToollistdialog::AppendRow(QTableWidget *table, int preset, int dwell, int pointNo)
{
    const int row = table->rowCount();
    table->insertRow(row);
    auto *presetItem = new QTableWidgetItem(QString::number(preset));
    // Only rows read from the device carry a position, and only such rows can match a 257 reply.
    if (pointNo >= 0)
        presetItem->setData(Qt::UserRole, pointNo);
    table->setItem(row, COLUMN_PRESET, presetItem);
    table->setItem(row, COLUMN_DWELL, new QTableWidgetItem(QString::number(dwell)));
    // The buttons are not tied to a row number; btnDelete_click finds the row through this cell,
    // so later inserts and removals keep it right.
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *btnAdd = new QPushButton(QStringLiteral("+"), cell);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setFixedSize(25, 25);
    btnAdd->setToolTip(Lang()->translate(QStringLiteral("LiveView.Add")));
    auto *btndelete = new QPushButton(QStringLiteral("-"), cell);
    btndelete->setObjectName(QStringLiteral("btndelete"));
    btndelete->setFixedSize(25, 25);
    btndelete->setToolTip(Lang()->translate(QStringLiteral("LiveView.Delete")));
    layout->addWidget(btnAdd);
    layout->addWidget(btndelete);
    layout->addStretch();
    table->setCellWidget(row, COLUMN_BUTTONS, cell);
    // Each row's "+" appends at the end of the selected table, whichever row was clicked.
    connect(btnAdd, &QPushButton::clicked, this, &CToollistdialog::btnAdd_click);
    connect(btndelete, &QPushButton::clicked, this, &CToollistdialog::btnDelete_click);
}

void CToollistdialog::SelectTour(int index)
{
    m_pComTourID->setCurrentIndex(index);
    // The combo change normally moves the stack as well; setting it here also covers an unchanged
    // index.
    m_pStack->setCurrentIndex(index);
}

void CToollistdialog::SetTourName(const QString &name)
{
    m_pLineTourName->setText(name);
}

int CToollistdialog::SetSource(int window, int deviceId, int channel)
{
    m_nWindow = window;
    m_nDeviceId = deviceId;
    m_nChannel = channel;
    // Presets and tours are requested separately, each only when the data center has none for this
    // device and channel; the result is 0 in every case.
    const std::string key = CDataCenter::PtzKey(deviceId, channel);
    CDataCenter *center = CDataCenter::GetInstance();
    if (!center->HasPtzPresets(key)) {
        Inner_Msg_t msg = TourRequest(MSG_PTZ_GET_PRESET, window, deviceId, channel, 0);
        CRealPlayHandle::GetInstance()->PostLogicMsg(&msg);
    }
    if (!center->HasPtzTours(key)) {
        Inner_Msg_t msg = TourRequest(MSG_PTZ_GET_TOUR, window, deviceId, channel, 0);
        CRealPlayHandle::GetInstance()->PostLogicMsg(&msg);
    }
    return 0;
}

bool CToollistdialog::RequestIsForActiveWindow(const Inner_Msg_t &request, int *deviceId, int *channel) const
{
    CAppContext *context = CAppContext::GetInstance();
    const int active = context->m_nActiveWnd[m_nPage];
    const CPlayWndInfo *wnd = active >= 0 ? context->GetPreviewWnd(m_nPage, active) : nullptr;
    // A reply for a window that has since been switched, or now shows another device or channel,
    // is dropped.
    if (!wnd || request.parkKey != active || PtzTour::device(request) != wnd->m_nDeviceId
        || PtzTour::channel(request) != wnd->m_nChannel)
        return false;
    *deviceId = wnd->m_nDeviceId;
    *channel = wnd->m_nChannel;
    return true;
}

int CToollistdialog::OnLogicMsgAck(const Inner_Msg_t &request, const Inner_Msg_t &reply)
{
    int deviceId = 0, channel = 0;
    // Failed replies change nothing.
    if (reply.result != 0 || !RequestIsForActiveWindow(request, &deviceId, &channel))
        return 0;
    const std::string key = CDataCenter::PtzKey(deviceId, channel);
    if (request.msgId == MSG_PTZ_GET_TOUR) {
        // Every table is rebuilt, so unsaved edits in any of them are replaced by what the device
        // reported.
        for (int i = 0; i < TOUR_COUNT; ++i) {
            QTableWidget *table = m_pTables[i];
            table->setRowCount(0);
            QList<PtzTourPoint> points;
            // A call returning 0, or an empty list, leaves the tour with one default row.
            if (CDataCenter::GetInstance()->GetPtzTourPoints(key, i + 1, &points) == 0 || points.isEmpty()) {
                AppendRow(table, DEFAULT_PRESET, DEFAULT_DWELL, -1);
                continue;
            }
            for (const PtzTourPoint &p : points)
                AppendRow(table, p.presetNo, p.dwellSeconds, p.position);
        }
    } else if (request.msgId == MSG_PTZ_UNUSED_257) {
        // A point removed on the device leaves the row that was filled from it.
        QTableWidget *table = Table(int(PtzTour::tour(request)) - 1);
        if (!table)
            return 0;
        // A row must match both the preset and the stored position, and only the first such row is
        // removed.
        for (int row = 0; row < table->rowCount(); ++row) {
            QTableWidgetItem *item = table->item(row, COLUMN_PRESET);
            if (item && item->text().toInt() == PtzTour::preset(request) && item->data(Qt::UserRole).isValid()
                && item->data(Qt::UserRole).toInt() == PtzTour::position(request)) {
                table->removeRow(row);
                break;
            }
        }
        // A table is never left empty, the same rule btnDelete_click keeps.
        if (table->rowCount() == 0)
            AppendRow(table, DEFAULT_PRESET, DEFAULT_DWELL, -1);
    }
    // A point written (256) stays in its table: it is what the operator just saved.
    return 0;
}

void CToollistdialog::comTourIDChanged(int index)
{
    emit sig_comTourIDChanged(index);
    m_pStack->setCurrentIndex(index);
}

void CToollistdialog::btnAdd_click()
{
    QTableWidget *table = Table(m_pComTourID->currentIndex());
    if (!table)
        return;
    AppendRow(table, DEFAULT_PRESET, DEFAULT_DWELL, -1);
    // Lays out the rows at once, so the new row shows without waiting for the next layout pass.
    table->doItemsLayout();
}

void CToollistdialog::btnDelete_click()
{
    QTableWidget *table = Table(m_pComTourID->currentIndex());
    auto *button = qobject_cast<QWidget *>(sender());
    if (!table || !button)
        return;
    // The last row cannot be deleted; the operator is told so instead.
    if (table->rowCount() == 1) {
        InformationBox::Show(Lang()->translate(QStringLiteral("LiveView.This cannot be empty")));
        return;
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        // The button's parent is the cell widget set by AppendRow, which identifies its row.
        if (table->cellWidget(row, COLUMN_BUTTONS) == button->parentWidget()) {
            table->selectRow(row);
            table->removeRow(row);
            break;
        }
    }
    table->doItemsLayout();
}

void CToollistdialog::btnOk_click()
{
    const int index = m_pComTourID->currentIndex();
    // The name is emitted before the checks, so it goes out even when a bad cell keeps the dialog
    // open.
    emit sig_upTourname(index, m_pLineTourName->text());
    CAppContext *context = CAppContext::GetInstance();
    const int active = context->m_nActiveWnd[m_nPage];
    const CPlayWndInfo *wnd = active >= 0 ? context->GetPreviewWnd(m_nPage, active) : nullptr;
    QTableWidget *table = Table(index);
    // The delegates keep typed values in range; a point read from the device may lie outside, and
    // is refused (its cell opens for editing) rather than written as something else.
    for (int row = 0; table && row < table->rowCount(); ++row) {
        // The preset is checked before the dwell; a row with preset 200 opens its preset cell, and
        // the dialog does not close.
        const int column = CellValue(table, row, COLUMN_PRESET, 1, MAX_PRESET) < 0 ? COLUMN_PRESET
            : CellValue(table, row, COLUMN_DWELL, TimeDelegate::MinSeconds, TimeDelegate::MaxSeconds) < 0 ? COLUMN_DWELL
                                                                                                          : -1;
        if (column >= 0) {
            table->setCurrentCell(row, column);
            table->editItem(table->item(row, column));
            return;
        }
    }
    // Without an active window in mode 1, nothing is posted and the dialog simply closes.
    if (wnd && wnd->m_nMode == 1) {
        const int tour = index + 1;
        // The clear is posted before the points, so the tour is rebuilt from the table alone.
        Inner_Msg_t clear = TourRequest(MSG_PTZ_CLEAR_TOUR, active, wnd->m_nDeviceId, wnd->m_nChannel, tour);
        CRealPlayHandle::GetInstance()->PostLogicMsg(&clear);
        // A table of a single row posts only the clear.
        if (table && table->rowCount() > 1) {
            for (int row = 0; row < table->rowCount(); ++row) {
                Inner_Msg_t point = TourRequest(MSG_PTZ_SET_TOUR, active, wnd->m_nDeviceId, wnd->m_nChannel, tour);
                PtzTour::preset(point) = CellValue(table, row, COLUMN_PRESET, 1, MAX_PRESET);
                PtzTour::dwell(point) =
                    CellValue(table, row, COLUMN_DWELL, TimeDelegate::MinSeconds, TimeDelegate::MaxSeconds);
                // Each point takes the page's current PTZ speed.
                PtzTour::speed(point) = context->m_nPtzSpeed[m_nPage];
                // Positions count from 1 in table order, so the second row is position 2.
                PtzTour::position(point) = row + 1;
                CRealPlayHandle::GetInstance()->PostLogicMsg(&point);
            }
        }
    }
    slot_Close();
}

void CToollistdialog::btnCancel_click()
{
    // Closes without emitting a name and without posting anything.
    slot_Close();
}

/*
 * Builds the log page: a form for the time window, log type and alarm filters above a paged table,
 * filled from the search object and exported on a thread of its own. A search click resets the
 * table, which drops any earlier search, then starts a new request. ShowFound turns the result
 * into rows, and ShowRows lays them out with the newest on top. Export takes a snapshot of the
 * table on the GUI thread and writes it on the export thread. The outcome comes back through
 * sig_results, which reaches slot_results on the GUI thread.
 */
#include "pages/settings/CLogWidget.h"

#include "app/AppStartup.h"
#include "app/CAlarmTypes.h"
#include "app/CAppContext.h"
#include "app/CDesktopSeam.h"
#include "app/Tr.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "pages/settings/CLogSearch.h"
#include "video/LiveWindowWalk.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CPortTable.h"
#include "widgets/CTurePageWidget.h"
#include "widgets/ComboRows.h"
#include "widgets/DefDateTimeEdit.h"
#include "widgets/InformationBox.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <vector>

namespace {
const char *const kTimeFormat = "yyyy-MM-dd hh:mm:ss";

// Each helper gives its widget the object name passed in and translates the key for its text.
QLabel *Label(const char *name, const char *key, QWidget *parent)
{
    auto *label = new QLabel(Tr(key), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QComboBox *Combo(const char *name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumHeight(23);
    SetComboRowHeight(combo);
    return combo;
}

DefDateTimeEdit *DateTime(const char *name, QWidget *parent)
{
    auto *edit = new DefDateTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumSize(200, 23);
    return edit;
}

QPushButton *Button(const char *name, const char *key, QWidget *parent)
{
    auto *button = new QPushButton(Tr(key), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(75, 23);
    return button;
}

QString TimeText(int64_t seconds)
{
    // Seconds since the epoch, shown in local time in the kTimeFormat layout.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QLatin1String(kTimeFormat));
}
} // namespace

CLogWidget::CLogWidget(QWidget *parent) : QWidget(parent)
{
    const CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/logsheet.qss"), context->m_strResourceDir));
    setObjectName(QStringLiteral("CLogWidget"));
    resize(985, 469);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_central = new QWidget(this);
    outer->addWidget(m_central);
    auto *layout = new QVBoxLayout(m_central);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);

    dteStartTime = DateTime("dteStartTime", m_central);
    dteLastTime = DateTime("dteLastTime", m_central);
    cmbLogType = Combo("cmbLogType", m_central);
    cmbAlarm = Combo("cmbAlarm", m_central);
    cmbDevice = Combo("cmbDevice", m_central);
    cmbDevice->setMinimumWidth(100);
    // Sized by a length, and its rows laid out as one height (the rows' icon makes them so): measuring
    // every device's entry (10,000 and more) held the window for a third of a second when the page
    // opened and when the alarm log was chosen.
    cmbDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbDevice->setMinimumContentsLength(16);
    // Uniform item sizes are set only when the view is a list view; any other view keeps its
    // default.
    if (auto *list = qobject_cast<QListView *>(cmbDevice->view()))
        list->setUniformItemSizes(true);
    labAlarm = Label("labAlarm", "Log.Alarm Type:", m_central);
    labDevice = Label("labDevice", "Log.Device:", m_central);
    btnSearch = Button("btnSearch", "Log.Search", m_central);
    btnBackup = Button("btnBackup", "Log.Backup", m_central);
    grid->addWidget(Label("labStartTime", "Log.Start Time:", m_central), 0, 0);
    grid->addWidget(dteStartTime, 0, 1);
    grid->addWidget(Label("labLogType", "Log.Log Type:", m_central), 0, 2);
    grid->addWidget(cmbLogType, 0, 3);
    grid->addWidget(labDevice, 0, 4);
    grid->addWidget(cmbDevice, 0, 5);
    grid->addWidget(btnSearch, 0, 6);
    grid->addWidget(Label("labLastTime", "Log.End Time:", m_central), 1, 0);
    grid->addWidget(dteLastTime, 1, 1);
    grid->addWidget(labAlarm, 1, 2);
    grid->addWidget(cmbAlarm, 1, 3);
    grid->addWidget(btnBackup, 1, 6);
    grid->setColumnStretch(7, 1);
    tableWidget = new CPortTable(m_central);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    layout->addWidget(tableWidget);
    TurePageWnd = new CTurePageWidget(m_central);
    TurePageWnd->setObjectName(QStringLiteral("TurePageWnd"));
    layout->addWidget(TurePageWnd);
    m_search = new CLogSearch(CDataCenter::GetInstance()->GetProcessInfoDb(), this);

    // The end of the window defaults to the last second of today.
    dteLastTime->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    // Entry index 0 is the operation log and index 1 the alarm log; the page chooses by index, not
    // by the row values.
    AddComboRow(cmbLogType, Tr("Log.Operation Type"), 1);
    AddComboRow(cmbLogType, Tr("Log.Alarm Type"), 0);
    for (int code : CAlarmTypes::LogFilterCodes())
        AddComboRow(cmbAlarm, CAlarmTypes::LogText(code), code);
    // The All row comes first with value 0, so it sits at index 0 and slot_delDevice keeps it.
    AddComboRow(cmbDevice, Tr("Log.All"), 0);
    if (CDataCenter *center = CDataCenter::GetInstance()) {
        for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
            AddComboRow(cmbDevice, LiveWindowWalk::DeviceLabel(device), device->ID);
            // Each device handed out by the walk is released once its label is taken.
            device->Release();
        }
    }
    // The page opens on the operation log, which has no alarm or device filter.
    for (QWidget *w : std::initializer_list<QWidget *>{labAlarm, cmbAlarm, labDevice, cmbDevice})
        w->hide();

    tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TurePageWnd->setView(tableWidget);
    tableWidget->setRowNumbers();
    // Sets the three operation-log headers for the log type the page starts on.
    ResetTable();

    m_exportThread.setCallback(&CLogWidget::ExportThreadProc, intptr_t(this));
    connect(cmbLogType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CLogWidget::slot_cmbLogTypeChanged);
    connect(btnSearch, &QPushButton::clicked, this, &CLogWidget::slot_btnSearchClick);
    connect(btnBackup, &QPushButton::clicked, this, &CLogWidget::slot_btnBackup);
    // sig_results is emitted from the export thread, so this default connection is queued and
    // slot_results runs on the GUI thread.
    connect(this, &CLogWidget::sig_results, this, &CLogWidget::slot_results);
    connect(m_search, &CLogSearch::sig_found, this, &CLogWidget::ShowFound);
}

CLogWidget::~CLogWidget()
{
    // Waits for an export still writing, because it reads this widget's members.
    m_exportThread.wait();
}

int CLogWidget::FindDeviceItem(long deviceId) const
{
    for (int i = 0; i < cmbDevice->count(); ++i) {
        // A linear scan over every entry, All included; All's value 0 matches an id of 0.
        if (cmbDevice->itemData(i).toLongLong() == deviceId)
            return i;
    }
    return -1;
}

void CLogWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Column widths follow the page width on each resize.
    AdjustColumns();
}

void CLogWidget::slot_cmbLogTypeChanged(int index)
{
    // Index 1, the alarm log, shows its type and device filters; index 0 hides them.
    for (QWidget *w : std::initializer_list<QWidget *>{labAlarm, cmbAlarm, labDevice, cmbDevice})
        w->setVisible(index == 1);
    ResetTable();
}

void CLogWidget::ResetTable()
{
    m_search->Drop(); // a search still running would fill the table anew
    if (tableWidget->rowCount() > 0) {
        tableWidget->clearContents();
        tableWidget->setRowCount(0);
    }
    QStringList headers;
    // The alarm log gets five columns and the operation log three; column 0 is always the row
    // number.
    if (cmbLogType->currentIndex() == 1) {
        for (const char *key : {"Log.No.", "Log.Device Name", "Log.Channel No", "Log.Time", "Log.Event Type"})
            headers << Tr(key);
    } else {
        for (const char *key : {"Log.No.", "Log.Time", "Log.Event Type"})
            headers << Tr(key);
    }
    tableWidget->setColumnCount(headers.size());
    tableWidget->setHorizontalHeaderLabels(headers);
    AdjustColumns();
    TurePageWnd->updatePageInfo();
}

void CLogWidget::AdjustColumns()
{
    // The 18 pixels come off before the width is shared out: with a 918-pixel page w is 900, so
    // five columns get 180 each and three get 180, 360 and 360.
    const int w = m_central->width() - 18;
    if (tableWidget->columnCount() == 5) {
        for (int c = 0; c < 5; ++c)
            tableWidget->setColumnWidth(c, int(w * 0.2));
    } else if (tableWidget->columnCount() == 3) {
        tableWidget->setColumnWidth(0, int(w * 0.2));
        tableWidget->setColumnWidth(1, int(w * 0.4));
        tableWidget->setColumnWidth(2, int(w * 0.4));
    }
}

void CLogWidget::slot_btnSearchClick()
{
    // Resetting first drops any earlier search and empties the table, so only this search's rows
    // can arrive.
    ResetTable();
    if (cmbLogType->currentIndex() == 0)
        SearchOperateLogs();
    else
        SearchAlarmLogs();
    // Updates the pager for the emptied table; the results arrive later through ShowFound.
    TurePageWnd->updatePageInfo();
}

bool CLogWidget::TimeWindow(int64_t *start, int64_t *end) const
{
    *start = dteStartTime->dateTime().toSecsSinceEpoch();
    *end = dteLastTime->dateTime().toSecsSinceEpoch();
    // The start must be strictly earlier; equal times are refused too.
    if (*start < *end)
        return true;
    InformationBox::Show(Tr("Log.Please make sure the search time is right!"));
    return false;
}

// `rows` in the log's order, the last on top, numbered from 1 down.
void CLogWidget::ShowRows(const QList<QStringList> &rows)
{
    const int count = rows.size();
    tableWidget->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        // The first row of the result goes last: with three rows, result rows 0, 1 and 2 land in
        // table rows 2, 1 and 0.
        const int row = count - 1 - i;
        // Column 0 holds the row number, which the table writes.
        auto *number = new QTableWidgetItem;
        number->setTextAlignment(Qt::AlignCenter);
        tableWidget->setItem(row, 0, number);
        const QStringList &cells = rows.at(i);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(Qt::AlignCenter);
            // Cells start at column 1, after the number.
            tableWidget->setItem(row, c + 1, item);
        }
    }
    tableWidget->writeRowNumbers();
}

void CLogWidget::SearchAlarmLogs()
{
    if (cmbAlarm->currentIndex() < 0) {
        InformationBox::Show(Tr("Log.Please select the search alarm type!"));
        return;
    }
    LogSearchRequest request;
    if (!TimeWindow(&request.query.startTime, &request.query.endTime))
        return;
    request.alarm = true;
    // The All row gives device id 0.
    request.query.deviceId = ComboRowValue(cmbDevice, cmbDevice->currentIndex());
    request.query.channel = -1;
    request.query.alarmType = ComboRowValue(cmbAlarm, cmbAlarm->currentIndex());
    // MAX_ROWS bounds the rows the worker asks for, and so the rows shown.
    request.query.limit = MAX_ROWS;
    m_search->Start(request);
}

void CLogWidget::SearchOperateLogs()
{
    LogSearchRequest request;
    if (!TimeWindow(&request.query.startTime, &request.query.endTime))
        return;
    // Only the times and the limit are set; every other query field keeps its default.
    request.query.limit = MAX_ROWS;
    m_search->Start(request);
}

void CLogWidget::ShowFound(const LogSearchResult &result)
{
    // Both an empty result and a failed statement (count -1) end here with a message.
    if (result.count < 1) {
        InformationBox::Show(Tr("Log.No log info!"));
        return;
    }
    QList<QStringList> rows;
    for (int i = 0; i < result.count; ++i) {
        const AlarmLogRow &row = result.records[size_t(i)];
        if (!result.alarm) {
            // value(i) gives an empty text when descriptions holds fewer entries than count.
            rows.append({TimeText(row.time), result.descriptions.value(i)});
            continue;
        }
        // The device is looked up for each row, so an alarm search can show fewer rows than it
        // found.
        CDeviceRef device(row.deviceId);
        if (!device)
            continue; // the device is gone
        // Channels are stored from 0 and shown from 1: channel 0 reads as the translated prefix
        // followed by 1.
        rows.append({LiveWindowWalk::DeviceLabel(device.get()), Tr("Log.Channel") + QString::number(row.channel + 1),
                     TimeText(row.time), CAlarmTypes::LogText(row.eventType)});
    }
    ShowRows(rows);
    TurePageWnd->updatePageInfo();
}

void CLogWidget::slot_addDevice(long lDevID)
{
    CDeviceRef device{int(lDevID)};
    // An unknown id, or one already listed, adds nothing.
    if (!device || FindDeviceItem(lDevID) >= 0)
        return;
    AddComboRow(cmbDevice, LiveWindowWalk::DeviceLabel(device.get()), int(lDevID));
}

void CLogWidget::slot_UpDateDevice(long lDevID)
{
    CDeviceRef device{int(lDevID)};
    const int index = FindDeviceItem(lDevID);
    // Renamed only when the device is known and already listed.
    if (device && index >= 0)
        cmbDevice->setItemText(index, LiveWindowWalk::DeviceLabel(device.get()));
}

void CLogWidget::slot_delDevice(long lDevID, long)
{
    const int index = FindDeviceItem(lDevID);
    // Index 0 is the All row, so it is never removed; the device's alarm logs are deleted even
    // when no row matched.
    if (index > 0)
        cmbDevice->removeItem(index);
    CDataCenter::GetInstance()->GetProcessInfoDb()->DeleteAlarmLogsOfDevice(int(lDevID));
}

void CLogWidget::slot_btnBackup()
{
    // Only what the table shows is exported, so an empty table has nothing to write.
    if (tableWidget->rowCount() == 0) {
        InformationBox::Show(Tr("Log.No date!"));
        return;
    }
    StartExport();
}

void CLogWidget::StartExport()
{
    // The last export told its result before its thread ended: a start while it still runs would
    // be ignored and leave the button off, and its texts are still the thread's until it has ended.
    m_exportThread.waitForEnd();
    // A cancelled dialog leaves the name empty, and the worker then reports EXPORT_NO_NAME.
    m_strExportFile = CDialogSeam::getSaveFileName(this, Tr("Log.Save"),
                                                   QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                                   QStringLiteral("XML files(*.xml)"));
    // The worker gets the texts shown now: the table belongs to this thread.
    m_exportTable = LogExportTable::Snapshot(tableWidget);
    // slot_results turns the button back on when the export reports.
    btnBackup->setEnabled(false);
    m_exportThread.start(QThread::InheritPriority);
}

void CLogWidget::ExportThreadProc(intptr_t arg)
{
    reinterpret_cast<CLogWidget *>(arg)->ExportToXml();
}

void CLogWidget::ExportToXml()
{
    // Runs on the export thread and touches only the snapshot and the name taken before it
    // started.
    if (m_strExportFile.isEmpty()) {
        emit sig_results(EXPORT_NO_NAME);
        return;
    }
    emit sig_results(m_exportTable.Save(m_strExportFile) ? EXPORT_WRITTEN : EXPORT_FAILED);
}

void CLogWidget::slot_results(int code)
{
    // The button comes back on for every outcome.
    btnBackup->setEnabled(true);
    if (code == EXPORT_NO_NAME) {
        InformationBox::Show(Tr("Log.file name is empty!"));
    } else if (code == EXPORT_FAILED) {
        InformationBox::Show(Tr("Log.The file could not be written!"));
    } else if (InformationBox::Ask(Tr("Log.The file has been exported. Is it open now?")) == 1) {
        CDesktopSeam::openUrl(QUrl::fromLocalFile(QDir::toNativeSeparators(m_strExportFile)));
    }
}

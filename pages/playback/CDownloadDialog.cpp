/*
 * Runs a queue of playback downloads shown in two tables, Exporting and Exported, with at most one
 * download running at a time. AddDownloadTask takes ownership of a task, files it under a fresh id
 * and adds a row whose first item carries that id plus the addresses of the row's progress bar and
 * pause button. A timer calls StartNextTask, which starts the first waiting row it can, and
 * m_bBusy with m_nCurRow marks that running row. Progress reaches slot_DownLoadPose, where
 * completion moves the row to Exported, and FlushDownLoadStatus marks failures. Pause, resume and
 * delete only change task states, which the next tick acts on.
 */
#include "pages/playback/CDownloadDialog.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "engine/CDeviceRef.h"
#include "engine/LocalFileNames.h"
#include "model/DEVICE_INFO.h"
#include "model/Series_Play_Info_t.h"
#include "model/TimePlaybackInfo.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "video/CPlaybackHandle.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CHintDialog.h"
#include "widgets/CIconButton.h"
#include "widgets/CPortTable.h"
#include "widgets/InformationBox.h"

namespace {
// Pre-incremented, so the first id is 1 and an item without a task id, read as 0, matches no task;
// the counter is shared by every dialog.
int g_taskIds = 0; // GUI thread only; ids are never reused

// Two digits for every field but the year: "0:5:0" does not read as a time of day.
QString RowTime(int32_t when)
{
    return QDateTime::fromSecsSinceEpoch(when).toString(QStringLiteral("yyyy.MM.dd    hh:mm:ss"));
}

// The button gets no text; the translated tooltip is its only label here.
QPushButton *RowButton(QWidget *parent, const char *name, const char *tip)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(18, 18);
    button->setToolTip(Tr(tip));
    return button;
}

// Reads back an address that AddTaskRow stored as a 64-bit number; a null item or a role never set
// gives 0 and so null.
template <class T>
T *Pointer(const QTableWidgetItem *item, int role)
{
    return item ? reinterpret_cast<T *>(item->data(role).toULongLong()) : nullptr;
}

// Picture file downloads get ".jpg"; otherwise a device whose DevFac is not 4 follows the app's
// record format, 1 giving ".avi" and 2 ".mp4". Every other case, a DevFac of 4 with format 2 among
// them, gets ".h264".
QString Extension(const DownloadTask &task, int fac, bool fileDownload)
{
    if (fileDownload && !task.vecRecords.empty() && task.vecRecords.front().bPicture)
        return QStringLiteral(".jpg");
    if (fac != 4) {
        const int format = CAppContext::GetInstance()->m_nRecordFormat;
        if (format == 1)
            return QStringLiteral(".avi");
        if (format == 2)
            return QStringLiteral(".mp4");
    }
    return QStringLiteral(".h264");
}
} // namespace

// The timer starts last, so no tick reaches StartNextTask before the tables and buttons exist.
CDownloadDialog::CDownloadDialog(QWidget *parent) : CTitleDialog(parent, true)
{
    m_context = CAppContext::GetInstance();
    buildForm();
    setTitle(Tr("PlayBack.Download list"));
    m_bBusy = false;
    Expordetab->setTabText(0, Tr("PlayBack.Exporting"));
    Expordetab->setTabText(1, Tr("PlayBack.Exported"));
    btnPause_1->setText(Tr("PlayBack.Pause"));
    btnStart_1->setText(Tr("PlayBack.Start"));
    btndelete_1->setText(Tr("PlayBack.Delete"));
    btndelete_2->setText(Tr("PlayBack.Delete"));
    if (m_context->m_nStyle == 1) {
        const QString res = m_context->m_strResourceDir;
        btnPause_1->setImage(res + QStringLiteral("/Playback/ToolbarDownloadPause.png"));
        btnStart_1->setImage(res + QStringLiteral("/Playback/ToolbarDownLoad.png"));
        btndelete_1->setImage(res + QStringLiteral("/Playback/ListDelete.png"));
        btndelete_2->setImage(res + QStringLiteral("/Playback/ListDelete.png"));
    }
    const QStringList labels = {Tr("PlayBack.All"),      Tr("PlayBack.Start Time"), Tr("PlayBack.Finsh Time"),
                                Tr("PlayBack.Size(KB)"), Tr("PlayBack.Status"),     Tr("PlayBack.Operation")};
    // The header's check box checks every row; any cell change in column 0 brings the header's
    // state back in line through slot_setHeardCheck.
    for (CPortTable *table : {tablefile_1, tablefile_2}) {
        auto *header = new CCheckBoxHeaderView(0, Qt::Horizontal, table);
        table->setHorizontalHeader(header);
        table->setHorizontalHeaderLabels(labels);
        table->setColumnWidth(0, 25);
        connect(header, &CCheckBoxHeaderView::sig_HeardCheck, table, &CPortTable::slot_setAllChecked);
        connect(table, &QTableWidget::cellChanged, this, &CDownloadDialog::slot_setHeardCheck);
    }
    connect(btnPause_1, &QPushButton::clicked, this, &CDownloadDialog::btnPause1_click);
    connect(btnStart_1, &QPushButton::clicked, this, &CDownloadDialog::btnStart1_click);
    connect(btndelete_1, &QPushButton::clicked, this, &CDownloadDialog::btnDelete1_click);
    connect(btndelete_2, &QPushButton::clicked, this, &CDownloadDialog::btnDelete1_click);
    connect(this, &CDownloadDialog::sig_downLoadPose, this, &CDownloadDialog::slot_DownLoadPose);
    connect(this, &CDownloadDialog::sig_playing, this, &CDownloadDialog::slot_playing);
    m_nTimerId = startTimer(TimerMs);
}

// Frees every task the dialog still owns, finished ones included, since those stay in the map
// after their rows move.
CDownloadDialog::~CDownloadDialog()
{
    ClearTasks();
}

// Puts both tabs into the title dialog's content layout; it must run before the constructor
// touches the tab widget, buttons or tables.
void CDownloadDialog::buildForm()
{
    auto *inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("CDownloadDialogClass"));
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *outer = new QHBoxLayout(inner);
    outer->setObjectName(QStringLiteral("horizontalLayout_4"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *central = new QWidget(inner);
    central->setObjectName(QStringLiteral("centralWidget"));
    outer->addWidget(central);
    auto *centralRow = new QHBoxLayout(central);
    centralRow->setObjectName(QStringLiteral("horizontalLayout"));
    Expordetab = new QTabWidget(central);
    Expordetab->setObjectName(QStringLiteral("Expordetab"));
    centralRow->addWidget(Expordetab);

    auto toolButton = [](QWidget *parent, const char *name) {
        auto *b = new CIconButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(75, 23);
        return b;
    };
    // Made without a parent; addTab hands the page to the tab widget.
    auto *exporting = new QWidget;
    exporting->setObjectName(QStringLiteral("Exportingpage"));
    auto *column1 = new QVBoxLayout(exporting);
    column1->setObjectName(QStringLiteral("verticalLayout"));
    auto *bar1 = new QHBoxLayout;
    bar1->setObjectName(QStringLiteral("horizontalLayout_2"));
    btnPause_1 = toolButton(exporting, "btnPause_1");
    btnStart_1 = toolButton(exporting, "btnStart_1");
    btndelete_1 = toolButton(exporting, "btndelete_1");
    bar1->addWidget(btnPause_1);
    bar1->addWidget(btnStart_1);
    bar1->addWidget(btndelete_1);
    bar1->addStretch();
    column1->addLayout(bar1);
    tablefile_1 = new CPortTable(exporting);
    tablefile_1->setObjectName(QStringLiteral("tablefile_1"));
    column1->addWidget(tablefile_1);

    auto *exported = new QWidget;
    exported->setObjectName(QStringLiteral("tab_2"));
    auto *column2 = new QVBoxLayout(exported);
    column2->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *bar2 = new QHBoxLayout;
    bar2->setObjectName(QStringLiteral("horizontalLayout_3"));
    btndelete_2 = toolButton(exported, "btndelete_2");
    bar2->addWidget(btndelete_2);
    bar2->addStretch();
    column2->addLayout(bar2);
    tablefile_2 = new CPortTable(exported);
    tablefile_2->setObjectName(QStringLiteral("tablefile_2"));
    column2->addWidget(tablefile_2);

    for (CPortTable *table : {tablefile_1, tablefile_2}) {
        // Columns: name with check box, start, end, size in KB, status, and row buttons.
        table->setColumnCount(6);
        table->verticalHeader()->setVisible(false);
        // Tall enough for the progress bar between its cell's 15-pixel margins.
        table->verticalHeader()->setDefaultSectionSize(46);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    Expordetab->addTab(exporting, QString());
    Expordetab->addTab(exported, QString());
    Expordetab->setCurrentIndex(0);
    contentLayout->addWidget(inner);
}

QTableWidget *CDownloadDialog::exportingTable() const
{
    return tablefile_1;
}
QTableWidget *CDownloadDialog::exportedTable() const
{
    return tablefile_2;
}

// ---- tasks

int CDownloadDialog::InsertTask(DownloadTask *task)
{
    // The dialog owns the task from here until RemoveTask or ClearTasks.
    const int id = ++g_taskIds;
    m_tasks.insert(id, task);
    return id;
}

DownloadTask *CDownloadDialog::FindTask(int id) const
{
    // An unknown id gives null.
    return m_tasks.value(id, nullptr);
}

DownloadTask *CDownloadDialog::TaskOfItem(const QTableWidgetItem *item) const
{
    return item ? FindTask(item->data(RoleTaskId).toInt()) : nullptr;
}

// Row -1 means the Exporting table's current row; any row outside that table gives null. Only the
// Exporting table is read.
DownloadTask *CDownloadDialog::TaskAtRow(int row) const
{
    if (row == -1)
        row = tablefile_1->currentRow();
    if (row < 0 || row >= tablefile_1->rowCount())
        return nullptr;
    return TaskOfItem(tablefile_1->item(row, 0));
}

void CDownloadDialog::RemoveTask(int id)
{
    // take removes and returns the task; an unknown id gives null, and deleting null does nothing.
    delete m_tasks.take(id);
}

void CDownloadDialog::ClearTasks()
{
    qDeleteAll(m_tasks);
    m_tasks.clear();
}

QProgressBar *CDownloadDialog::RowBar(int row) const
{
    return Pointer<QProgressBar>(tablefile_1->item(row, 0), RoleBar);
}

QPushButton *CDownloadDialog::RowPauseButton(int row) const
{
    return Pointer<QPushButton>(tablefile_1->item(row, 0), RolePause);
}

// A task whose device is not in the data center could never run: it is refused, and the caller
// keeps (and frees) it.
bool CDownloadDialog::AddDownloadTask(DownloadTask *task)
{
    if (!task)
        return false;
    CDeviceRef device(task->nDevID);
    if (!device)
        return false;
    // A record task needs at least one record, since AddTaskRow reads the first one.
    if (task->bFromRecords && task->vecRecords.empty())
        return false;
    const int id = InsertTask(task);
    AddTaskRow(id, *task, *device.get());
    return true;
}

void CDownloadDialog::AddTaskRow(int id, const DownloadTask &task, const DEVICE_INFO &device)
{
    // A time-span task shows its own times and nSize; a record task shows its first record's times
    // and file size instead.
    int32_t start = task.tStart, end = task.tEnd;
    // A device's record gives bytes; the column reads kilobytes.
    quint64 size = quint32(task.nSize);
    if (task.bFromRecords) {
        const VG_Record_File_Info &first = task.vecRecords.front();
        start = first.tStart;
        end = first.tEnd;
        size = first.dwFileSize;
    }
    // Without the block each setItem would fire cellChanged and rerun the header check count.
    const QSignalBlocker block(tablefile_1);
    const int row = tablefile_1->rowCount();
    tablefile_1->insertRow(row);

    auto *barCell = new QWidget;
    // Clear, so that the playing note under the cell can be read while the bar is hidden.
    barCell->setObjectName(QStringLiteral("barCell"));
    barCell->setStyleSheet(QStringLiteral("#barCell{background:transparent;}"));
    auto *barLayout = new QHBoxLayout(barCell);
    // The 15-pixel top and bottom margins fit the 46-pixel rows set in buildForm.
    barLayout->setContentsMargins(0, 15, 10, 15);
    auto *bar = new QProgressBar(barCell);
    // The scale is in tenths of a percent, as the tooltip's nPose / 10 shows: a report of 537
    // reads "53.7%".
    bar->setRange(0, 1000);
    bar->setValue(0);
    bar->setToolTip(QStringLiteral("0%"));
    barLayout->addWidget(bar);

    auto *buttonCell = new QWidget;
    auto *buttonLayout = new QHBoxLayout(buttonCell);
    buttonLayout->setSpacing(10);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    QPushButton *pause = RowButton(buttonCell, "btnPause", "PlayBack.Pause");
    // Checked means paused; btnPause_click passes the new state on.
    pause->setCheckable(true);
    QPushButton *remove = RowButton(buttonCell, "btnDelete", "PlayBack.Delete");
    connect(pause, &QPushButton::clicked, this, &CDownloadDialog::btnPause_click);
    connect(remove, &QPushButton::clicked, this, &CDownloadDialog::btnDelete_click);
    buttonLayout->addWidget(pause);
    buttonLayout->addWidget(remove);
    buttonLayout->addStretch();

    // The channel shows 1-based: channel 0 of a device appears as "<device>:1".
    auto *name = new QTableWidgetItem(
        QStringLiteral("%1:%2").arg(CPlaybackDeviceTree::DeviceText(device)).arg(task.nChannel + 1));
    name->setFlags(name->flags() | Qt::ItemIsUserCheckable);
    name->setCheckState(Qt::Unchecked);
    name->setData(RoleTaskId, id);
    // The table owns the cell widgets, so these addresses stay good while the row exists; RowBar
    // and RowPauseButton read them back.
    name->setData(RoleBar, qulonglong(reinterpret_cast<quintptr>(bar)));
    name->setData(RolePause, qulonglong(reinterpret_cast<quintptr>(pause)));
    tablefile_1->setItem(row, 0, name);
    tablefile_1->setItem(row, 1, new QTableWidgetItem(RowTime(start)));
    tablefile_1->setItem(row, 2, new QTableWidgetItem(RowTime(end)));
    tablefile_1->setItem(row, 3, new QTableWidgetItem(SizeText(size)));
    tablefile_1->setCellWidget(row, 4, barCell);
    tablefile_1->setCellWidget(row, 5, buttonCell);
}

QString CDownloadDialog::SizeText(quint64 bytes)
{
    // Rounds up to whole kilobytes: 0 gives "0", 1 and 1024 give "1", 1025 gives "2".
    return QString::number((bytes + 1023) / 1024);
}

// ---- the queue

void CDownloadDialog::timerEvent(QTimerEvent *event)
{
    // Each tick tries to start the next download before the base class sees the event.
    StartNextTask();
    CTitleDialog::timerEvent(event);
}

void CDownloadDialog::StartNextTask()
{
    // One download at a time: nothing starts while one is marked running.
    if (m_bBusy)
        return;
    const int rows = tablefile_1->rowCount();
    // The first row that qualifies starts, so table order is queue order.
    for (int row = 0; row < rows; ++row) {
        QTableWidgetItem *item = tablefile_1->item(row, 0);
        DownloadTask *task = TaskOfItem(item);
        // Paused, failed, running and finished tasks are all passed over.
        if (!task || task->nState != DownloadTask::Waiting)
            continue;
        CDeviceRef device(task->nDevID);
        // A device no longer known leaves its task waiting.
        if (!device)
            continue;
        QProgressBar *bar = RowBar(row);
        // With no login handle the task waits; a playing note still shown, with its bar hidden, is
        // cleared first.
        if (device->loginHandle == 0) {
            if (bar && bar->isHidden())
                emit sig_playing(row, false);
            continue;
        }
        CPlayWndInfo *busy = m_context->FindBusyPlaybackWnd(task->nDevID, task->nChannel);
        // A device-mode playback window on the same device and channel holds the task; the note is
        // put up once, while the bar is still visible.
        if (busy && busy->m_nMode == CPlaybackHandle::StatusDevice) {
            if (bar && !bar->isHidden())
                emit sig_playing(row, true);
            continue;
        }
        // A request that cannot even be posted (a name or path too long) fails at once instead of
        // holding the queue for ever.
        if (!StartTask(task, *device.get())) {
            MarkFailed(row, task);
            continue;
        }
        // m_nShownPose at -1 makes slot_DownLoadPose treat the next report as the first.
        task->nState = DownloadTask::Downloading;
        m_bBusy = true;
        m_nCurRow = row;
        m_nShownPose = -1;
        break;
    }
}

QString CDownloadDialog::FileDownloadName(int fac, const QString &deviceText, int channel, int start,
                                          const QString &ext)
{
    // Three bytes are kept free for the "00_" prefix, so the whole name stays within
    // MAX_NAME_BYTES; an empty result means no name could be made.
    const QByteArray name = LocalFileNames::RecordFileName(fac, deviceText.toUtf8(), channel, start, ext.toUtf8(),
                                                           LocalFileNames::MAX_NAME_BYTES - 3);
    return name.isEmpty() ? QString() : QStringLiteral("00_") + QString::fromUtf8(name);
}

QString CDownloadDialog::TimeDownloadName(const QString &address, int channel, int start, int end, const QString &ext)
{
    return QString::fromUtf8(LocalFileNames::SpanFileName(address.toUtf8(), channel, start, end, ext.toUtf8()));
}

// Makes the download folder, then starts either a record-file or a time-span download; an empty
// name or a refused start gives false. On success the task keeps the session id and the full local
// path.
bool CDownloadDialog::StartTask(DownloadTask *task, const DEVICE_INFO &device)
{
    const QString folder = m_context->m_strRemoteRecordPath;
    QDir().mkpath(folder);
    const bool files = task->IsFileDownload();
    const QString ext = Extension(*task, device.DevFac, files);
    QString path;
    if (files) {
        Series_Play_Info_t info;
        info.lDevID = task->nDevID;
        info.nChannel = task->nChannel;
        info.vecFiles = task->vecRecords;
        info.bPicture = !task->vecRecords.empty() && task->vecRecords.front().bPicture ? 1 : 0;
        // The name's time comes from the first record, or from tStart when there is none.
        const int32_t start = task->vecRecords.empty() ? task->tStart : task->vecRecords.front().tStart;
        const QString name =
            FileDownloadName(device.DevFac, CPlaybackDeviceTree::DeviceText(device), task->nChannel, start, ext);
        path = folder + QLatin1Char('/') + name;
        if (name.isEmpty() || !CPlaybackHandle::GetInstance()->StartFileDownload(&info, path))
            return false;
        task->lPlayID = info.lPlayID;
    } else {
        TimePlaybackInfo info;
        info.deviceId = task->nDevID;
        info.channel = task->nChannel;
        info.rangeStart = task->tStart;
        info.playFrom = task->tStart;
        info.rangeEnd = task->tEnd;
        // strnlen bounds the read to the array, so an address that fills it without a terminating
        // zero still converts.
        const QString address = QString::fromUtf8(device.Adress, int(strnlen(device.Adress, sizeof device.Adress)));
        const QString name = TimeDownloadName(address, task->nChannel, task->tStart, task->tEnd, ext);
        path = folder + QLatin1Char('/') + name;
        if (name.isEmpty() || !CPlaybackHandle::GetInstance()->StartTimeDownload(&info, path))
            return false;
        task->lPlayID = info.sessionId;
    }
    task->strLocalPath = path;
    return true;
}

void CDownloadDialog::StopDownload(const DownloadTask &task)
{
    if (task.IsFileDownload())
        CPlaybackHandle::GetInstance()->StopFileDownload(task.lPlayID);
    else
        CPlaybackHandle::GetInstance()->StopTimeDownload(task.lPlayID);
}

// ---- progress

void CDownloadDialog::DownLoadPose(ulong lPlayID, int nPose, ulong Total)
{
    // Re-emitted as a signal so that, when called on another thread, Qt's automatic connection
    // queues slot_DownLoadPose onto the dialog's thread.
    emit sig_downLoadPose(lPlayID, nPose, Total);
}

void CDownloadDialog::RefreshTable(QTableWidget *table)
{
    // An empty row added and removed at the end, with signals blocked, makes the view lay its rows
    // out again and leaves the count unchanged.
    const QSignalBlocker block(table);
    const int rows = table->rowCount();
    table->insertRow(rows);
    table->removeRow(rows);
}

void CDownloadDialog::slot_DownLoadPose(ulong lPlayID, int nPose, ulong Total)
{
    // Reports are dropped while nothing is running.
    if (!m_bBusy || m_nCurRow < 0)
        return;
    QTableWidgetItem *item = tablefile_1->item(m_nCurRow, 0);
    DownloadTask *task = TaskOfItem(item);
    // Only the running row's session counts; ids are compared on their low 32 bits, and a late
    // report from another session is ignored.
    if (!task || ulong(uint32_t(task->lPlayID)) != lPlayID)
        return;
    QProgressBar *bar = RowBar(m_nCurRow);
    // 0 to 9999 is progress and 10000 is completion; any other value is ignored.
    if (nPose >= 0 && nPose < 10000) {
        // Reports come many times a second, mostly with nothing new in them.
        const bool first = m_nShownPose < 0;
        if (!first && nPose == m_nShownPose && Total == m_nShownTotal)
            return;
        m_nShownPose = nPose;
        m_nShownTotal = Total;
        if (bar) {
            bar->setValue(nPose);
            bar->setToolTip(QStringLiteral("%1%").arg(nPose / 10.0, 0, 'g', 6));
            // Worked from the bar's own value: 537 on 0 to 1000 gives "53.7%".
            const double percent = (bar->value() - bar->minimum()) * 100.0 / (bar->maximum() - bar->minimum());
            bar->setFormat(QStringLiteral("%1%").arg(percent, 0, 'f', 1));
        }
        if (first) {
            // The bar takes the place of a playing note or a failure mark.
            ShowBar(bar, true);
            // Removes the item in the status column, whether a playing note or a failure icon, so
            // the bar shows.
            delete tablefile_1->takeItem(m_nCurRow, 4);
        }
        QTableWidgetItem *sizeItem = tablefile_1->item(m_nCurRow, 3);
        // Only a Total above ProgressScaleTotal counts as a byte size, and it replaces the size
        // text when its KB text differs: 2097152 shows as "2048".
        if (Total > ProgressScaleTotal && sizeItem && sizeItem->text() != SizeText(Total)) {
            const QSignalBlocker block(tablefile_1);
            sizeItem->setText(SizeText(Total));
        }
        if (first)
            RefreshTable(tablefile_1);
    } else if (nPose == 10000) {
        if (bar)
            bar->setToolTip(QStringLiteral("100%"));
        // Marked done and its session stopped before the row leaves the Exporting table.
        task->nState = DownloadTask::Done;
        StopDownload(*task);
        FinishCurrent();
    }
}

// The current row moves to the Exported table.
void CDownloadDialog::FinishCurrent()
{
    // Read before the row is removed below.
    const int row = m_nCurRow;
    DownloadTask *task = TaskAtRow(row);
    {
        const QSignalBlocker block(tablefile_2);
        const int done = tablefile_2->rowCount();
        tablefile_2->insertRow(done);
        // Clones keep the first item's data roles, so the Exported row's buttons still find the
        // task by id.
        for (int column = 0; column < 4; ++column)
            if (QTableWidgetItem *item = tablefile_1->item(row, column))
                tablefile_2->setItem(done, column, item->clone());
        tablefile_2->setItem(done, 4, new QTableWidgetItem(Tr("PlayBack.Completed")));
        auto *cell = new QWidget;
        auto *layout = new QHBoxLayout(cell);
        layout->setSpacing(10);
        layout->setContentsMargins(0, 0, 0, 0);
        QPushButton *play = RowButton(cell, "btnPlay", "PlayBack.Play");
        QPushButton *open = RowButton(cell, "btnOpen", "PlayBack.Open File");
        QPushButton *remove = RowButton(cell, "btnDelete", "PlayBack.Delete");
        connect(play, &QPushButton::clicked, this, &CDownloadDialog::btnPlay_click);
        connect(open, &QPushButton::clicked, this, &CDownloadDialog::btnOpen_click);
        connect(remove, &QPushButton::clicked, this, &CDownloadDialog::btnDelete_click);
        layout->addWidget(play);
        layout->addWidget(open);
        layout->addWidget(remove);
        layout->addStretch();
        tablefile_2->setCellWidget(done, 5, cell);
    }
    if (task) {
        auto *hint = new CHintDialog(this);
        // Shows where the finished file was saved.
        hint->setContent(task->strLocalPath, 1);
        hint->showHint();
    }
    {
        const QSignalBlocker block(tablefile_1);
        // Removing the row deletes its bar and buttons too.
        tablefile_1->removeRow(row);
    }
    // Clearing these lets the next tick start the next waiting row.
    m_bBusy = false;
    m_nCurRow = -1;
    RefreshTable(tablefile_2);
}

// A failure clears the busy mark only when it is the running download's; a late failure of another
// task leaves the running one alone.
void CDownloadDialog::FlushDownLoadStatus(ulong lPlayID, int nType, QString)
{
    // 4: the download failed. 0 for the running task: the device refused its start (an adapter that
    // cannot download a time span, say); kept as running it would hold the queue for good.
    if (nType != 4 && nType != 0)
        return;
    // The row is found by session id, compared on the low 32 bits as in slot_DownLoadPose.
    for (int row = 0; row < tablefile_1->rowCount(); ++row) {
        QTableWidgetItem *item = tablefile_1->item(row, 0);
        DownloadTask *task = TaskOfItem(item);
        if (!task || ulong(uint32_t(task->lPlayID)) != lPlayID)
            continue;
        // A type 0 report for a task that is not the running one changes nothing.
        if (nType == 0 && (row != m_nCurRow || task->nState != DownloadTask::Downloading))
            return;
        // Only the running row frees the queue; a failed row elsewhere keeps the current marks.
        if (row == m_nCurRow) {
            m_bBusy = false;
            m_nCurRow = -1;
        }
        MarkFailed(row, task);
        return;
    }
}

void CDownloadDialog::MarkFailed(int row, DownloadTask *task)
{
    // The pause button is shown checked with its signals blocked; unchecking it later sets the
    // task waiting again, so it can retry.
    task->nState = DownloadTask::Failed;
    if (QPushButton *pause = RowPauseButton(row)) {
        const QSignalBlocker block(pause);
        pause->setChecked(true);
    }
    {
        const QSignalBlocker block(tablefile_1);
        auto *error = new QTableWidgetItem;
        error->setIcon(QIcon(m_context->m_strResourceDir + QStringLiteral("/Playback/MentionIconError.png")));
        // The error icon takes the status column, where slot_DownLoadPose removes it again once a
        // retry reports progress.
        tablefile_1->setItem(row, 4, error);
    }
    RefreshTable(tablefile_1);
}

void CDownloadDialog::ShowBar(QProgressBar *bar, bool show)
{
    if (bar)
        bar->setVisible(show);
}

// A playing note goes into the status column and the bar is hidden; with playing false the note is
// removed and the bar comes back.
void CDownloadDialog::slot_playing(int row, bool playing)
{
    const QSignalBlocker block(tablefile_1);
    if (playing)
        tablefile_1->setItem(row, 4, new QTableWidgetItem(Tr("Playback.It is playing and cannot be downloaded")));
    else
        delete tablefile_1->takeItem(row, 4);
    ShowBar(RowBar(row), !playing);
}

// ---- pause, resume, delete

// Pausing stops only the running download; a task that waits again after a failure or a pause is
// just marked paused, and the running download keeps the queue.
void CDownloadDialog::SetTaskPaused(bool pause, int row)
{
    DownloadTask *task = TaskAtRow(row);
    if (!task)
        return;
    // Resuming only sets the task waiting; a later tick starts it.
    if (!pause) {
        task->nState = DownloadTask::Waiting;
        return;
    }
    // A task with no session id, one never started, keeps its state.
    if (task->lPlayID == 0)
        return;
    // Only the running row's download is stopped and the queue freed; any other task is just
    // marked paused.
    const bool running = m_bBusy && row == m_nCurRow && task->nState == DownloadTask::Downloading;
    if (running) {
        StopDownload(*task);
        m_bBusy = false;
        m_nCurRow = -1;
    }
    task->nState = DownloadTask::Paused;
}

int CDownloadDialog::RowOfButton(QTableWidget *table, QObject *button) const
{
    // Row buttons sit in a cell widget in column 5, so the row is found by matching their parent
    // against each row's cell; no match gives -1.
    auto *widget = qobject_cast<QWidget *>(button);
    QWidget *cell = widget ? widget->parentWidget() : nullptr;
    for (int row = 0; cell && row < table->rowCount(); ++row)
        if (table->cellWidget(row, 5) == cell)
            return row;
    return -1;
}

void CDownloadDialog::btnPause_click()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    const int row = RowOfButton(tablefile_1, button);
    if (!button || row < 0)
        return;
    tablefile_1->selectRow(row);
    // After the click the checked state is the new one: checked pauses, unchecked resumes.
    SetTaskPaused(button->isChecked(), row);
}

void CDownloadDialog::btnPause1_click()
{
    PauseCheckedRows(true);
}

void CDownloadDialog::btnStart1_click()
{
    PauseCheckedRows(false);
}

// The toolbar's Pause and Start: every checked row whose pause button is not yet in that state.
void CDownloadDialog::PauseCheckedRows(bool pause)
{
    for (int row = 0; row < tablefile_1->rowCount(); ++row) {
        QTableWidgetItem *item = tablefile_1->item(row, 0);
        QPushButton *button = RowPauseButton(row);
        // setChecked does not emit clicked, so the task's state is set here directly; rows already
        // in the asked state are left alone.
        if (item && button && item->checkState() == Qt::Checked && button->isChecked() != pause) {
            button->setChecked(pause);
            SetTaskPaused(pause, row);
        }
    }
}

int CDownloadDialog::RowOfTask(QTableWidget *table, int id) const
{
    // A linear scan of first-column task ids; no match gives -1.
    for (int row = 0; row < table->rowCount(); ++row)
        if (const QTableWidgetItem *item = table->item(row, 0))
            if (item->data(RoleTaskId).toInt() == id)
                return row;
    return -1;
}

void CDownloadDialog::DeleteTask(int id, bool exporting)
{
    QTableWidget *table = exporting ? tablefile_1 : tablefile_2;
    DownloadTask *task = FindTask(id);
    if (task && task->nState == DownloadTask::Downloading) {
        // Deleting a running task needs the user's yes; any other answer leaves it untouched.
        if (InformationBox::Ask(Tr("Playback.This item is loading now,are you sure to stop it?")) != 1)
            return;
        // The box's event loop may have let the download end (its row gone to the Exported table)
        // and the next one start: only a row still there and still running is stopped.
        task = FindTask(id);
        const int row = RowOfTask(table, id);
        if (row < 0)
            return;
        // Stopped only when still running in the current row; the row index is cleared below.
        if (task && task->nState == DownloadTask::Downloading && m_bBusy && row == m_nCurRow) {
            StopDownload(*task);
            m_bBusy = false;
        }
    }
    // Looked up again, since the question may have moved rows.
    const int row = RowOfTask(table, id);
    if (row < 0)
        return;
    // Nothing reads a task once its row is gone.
    RemoveTask(id);
    {
        const QSignalBlocker block(table);
        table->removeRow(row);
    }
    // Keeps m_nCurRow on the same task: with row 3 running, deleting row 1 makes it 2; deleting
    // the current row clears it.
    if (exporting) {
        if (m_nCurRow == row)
            m_nCurRow = -1;
        else if (row < m_nCurRow)
            --m_nCurRow;
    }
}

void CDownloadDialog::btnDelete_click()
{
    // The visible tab picks the table whose row is deleted.
    const bool exporting = Expordetab->currentIndex() == 0;
    QTableWidget *table = exporting ? tablefile_1 : tablefile_2;
    const int row = RowOfButton(table, sender());
    const QTableWidgetItem *item = row < 0 ? nullptr : table->item(row, 0);
    if (!item)
        return;
    table->selectRow(row);
    DeleteTask(item->data(RoleTaskId).toInt(), exporting);
}

void CDownloadDialog::btnDelete1_click()
{
    const bool exporting = Expordetab->currentIndex() == 0;
    QTableWidget *table = exporting ? tablefile_1 : tablefile_2;
    // By task id: a question about the running task lets rows come and go.
    QList<int> checked;
    // Ids, not rows, are kept, since each delete shifts the rows below it.
    for (int row = table->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem *item = table->item(row, 0);
        if (item && item->checkState() == Qt::Checked)
            checked << item->data(RoleTaskId).toInt();
    }
    for (int id : checked)
        DeleteTask(id, exporting);
}

// ---- finished files

// The task of the finished row whose button was clicked, that row selected.
DownloadTask *CDownloadDialog::FinishedTaskOf(QObject *button)
{
    // A button not found gives row -1, whose item is null, so no task comes back.
    const int row = RowOfButton(tablefile_2, button);
    DownloadTask *task = TaskOfItem(tablefile_2->item(row, 0));
    if (task)
        tablefile_2->selectRow(row);
    return task;
}

void CDownloadDialog::btnPlay_click()
{
    DownloadTask *task = FinishedTaskOf(sender());
    if (!task)
        return;
    const QFileInfo file(task->strLocalPath);
    // A missing or empty file makes it try the path with ".h265" for ".avi"; the task keeps the
    // changed path.
    if (!file.exists() || file.size() == 0)
        task->strLocalPath.replace(QStringLiteral(".avi"), QStringLiteral(".h265"));
    emit sig_OpenDownFile(task->strLocalPath);
}

void CDownloadDialog::btnOpen_click()
{
    DownloadTask *task = FinishedTaskOf(sender());
    if (!task)
        return;
    const QString folder = CHintDialog::FolderOfPath(task->strLocalPath);
    QDesktopServices::openUrl(QUrl(QStringLiteral("file:///") + QDir::toNativeSeparators(folder)));
}

void CDownloadDialog::slot_setHeardCheck(int, int column)
{
    // Only column 0 holds the check boxes.
    if (column != 0)
        return;
    auto *table = qobject_cast<QTableWidget *>(sender());
    if (!table)
        return;
    int checked = 0;
    const int rows = table->rowCount();
    for (int row = 0; row < rows; ++row)
        if (QTableWidgetItem *item = table->item(row, 0))
            checked += item->checkState() == Qt::Checked ? 1 : 0;
    if (auto *header = qobject_cast<CCheckBoxHeaderView *>(table->horizontalHeader()))
        header->setChecked(rows > 0 && checked == rows ? 2 : checked > 0 ? 1 : 0);
}

void CDownloadDialog::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter are ignored here, so the base dialog never sees them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    CTitleDialog::keyPressEvent(event);
}

void CDownloadDialog::resizeEvent(QResizeEvent *event)
{
    CTitleDialog::resizeEvent(event);
    // Widths are shares of the width less 20 pixels, summing to 0.98: at 520 pixels the Exporting
    // columns get 100, 90, 90, 50, 100 and 60.
    const int w = width() - 20;
    const double exporting[] = {0.2, 0.18, 0.18, 0.1, 0.2, 0.12};
    const double exported[] = {0.2, 0.18, 0.18, 0.1, 0.18, 0.14};
    for (int column = 0; column < 6; ++column) {
        tablefile_1->setColumnWidth(column, int(w * exporting[column]));
        tablefile_2->setColumnWidth(column, int(w * exported[column]));
    }
}

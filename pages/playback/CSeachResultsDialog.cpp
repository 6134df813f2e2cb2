/*
 * Shows the record files of one searched channel in a checkable table and turns chosen rows into
 * playback, picture display or download tasks. Results arrive through slot_InsertRecords as a heap
 * array the dialog takes over. The dialog copies them into m_rows, and each table row points back
 * to its entry through EntryRole, so RowEntry and CheckedRows map rows and buttons to files.
 * slot_onSearched sets the source, time and channel labels and, for a multi-channel search, fills
 * a channel box whose changes reload a stored result through the shared QueryCursor. The local
 * search result is kept separately, so SetRecordSource can switch back to it without searching
 * again.
 */
#include "pages/playback/CSeachResultsDialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "engine/CDeviceRef.h"
#include "model/CPlaybackStore.h"
#include "model/DownloadTask.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "pages/playback/CPlaybackPageRules.h"
#include "pages/playback/QueryCursor.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CHintDialog.h"
#include "widgets/InformationBox.h"

namespace {
// The index of a row's entry among the dialog's copies.
const int EntryRole = Qt::WhatsThisRole;
} // namespace

CSeachResultsDialog::CSeachResultsDialog(QWidget *parent) : CTitleDialog(parent, true)
{
    buildForm();
    setTitle(Tr("PlayBack.Seach Results"));
    labRecordSource->setText(Tr("PlayBack.Record Source:"));
    labRecordSource_d->setText(Tr("PlayBack.Remote Device"));
    labQueryTime->setText(Tr("PlayBack.Query Time:"));
    labQueryChannel->setText(Tr("PlayBack.Query Channel:"));
    btnPlayselected->setText(Tr("PlayBack.Play selected"));
    btnDownSeleted->setText(Tr("PlayBack.Down Seleted"));

    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->verticalHeader()->setVisible(false);
    tableWidget->verticalHeader()->setDefaultSectionSize(40);
    // The checkbox header and the column-0 check marks feed each other. sig_HeardCheck checks or
    // unchecks every row, and every cellChanged recomputes the header state.
    pHeader = new CCheckBoxHeaderView(0, Qt::Horizontal, tableWidget);
    tableWidget->setHorizontalHeader(pHeader);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->setColumnWidth(0, 25);
    // The channel box stays hidden until a search reports source 2 or -1.
    cmbQueryChannel_d->hide();

    connect(pHeader, &CCheckBoxHeaderView::sig_HeardCheck, this, &CSeachResultsDialog::slot_HeardCheck);
    connect(tableWidget, &QTableWidget::cellChanged, this, &CSeachResultsDialog::slot_setHeardCheck);
    // Return plays the checked rows, the dialog's own work; not a row's button.
    setDefaultButton(btnPlayselected);
    connect(btnPlayselected, &QPushButton::clicked, this, &CSeachResultsDialog::slot_Playselected);
    connect(btnDownSeleted, &QPushButton::clicked, this, &CSeachResultsDialog::slot_Downselected);
    connect(cmbQueryChannel_d, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CSeachResultsDialog::slot_currentIndexChanged);
    tableWidget->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), Tr("PlayBack.File"), Tr("PlayBack.Size"), Tr("PlayBack.Type")});
}

CSeachResultsDialog::~CSeachResultsDialog() = default;

void CSeachResultsDialog::buildForm()
{
    auto *inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("CSeachResultsDialogClass"));
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *outer = new QVBoxLayout(inner);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *central = new QWidget(inner);
    central->setObjectName(QStringLiteral("centralWidget"));
    outer->addWidget(central);
    auto *column = new QVBoxLayout(central);
    column->setObjectName(QStringLiteral("verticalLayout"));

    auto label = [&](const char *name) {
        auto *l = new QLabel(central);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto *row1 = new QHBoxLayout;
    row1->setObjectName(QStringLiteral("horizontalLayout_2"));
    labRecordSource = label("labRecordSource");
    labRecordSource->setFixedHeight(23);
    labRecordSource_d = label("labRecordSource_d");
    row1->addWidget(labRecordSource);
    row1->addWidget(labRecordSource_d);
    row1->addStretch();
    column->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("horizontalLayout"));
    labQueryTime = label("labQueryTime");
    labQueryTime_d = label("labQueryTime_d");
    labQueryChannel = label("labQueryChannel");
    labQueryChannel->setFixedHeight(23);
    labQueryChannel_d = label("labQueryChannel_d");
    cmbQueryChannel_d = new QComboBox(central);
    cmbQueryChannel_d->setObjectName(QStringLiteral("cmbQueryChannel_d"));
    row2->addWidget(labQueryTime);
    row2->addWidget(labQueryTime_d);
    row2->addStretch();
    row2->addWidget(labQueryChannel);
    row2->addWidget(labQueryChannel_d);
    row2->addWidget(cmbQueryChannel_d);
    column->addLayout(row2);

    tableWidget = new QTableWidget(0, 4, central);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    column->addWidget(tableWidget);

    auto *row4 = new QHBoxLayout;
    row4->setObjectName(QStringLiteral("horizontalLayout_3"));
    btnPlayselected = new QPushButton(central);
    btnPlayselected->setObjectName(QStringLiteral("btnPlayselected"));
    btnDownSeleted = new QPushButton(central);
    btnDownSeleted->setObjectName(QStringLiteral("btnDownSeleted"));
    for (QPushButton *b : {btnPlayselected, btnDownSeleted}) {
        b->setMinimumSize(75, 23);
        b->setFixedHeight(23);
    }
    row4->addStretch();
    row4->addWidget(btnPlayselected);
    row4->addWidget(btnDownSeleted);
    column->addLayout(row4);
    contentLayout->addWidget(inner);
}

// Builds the array form that slot_InsertRecords accepts and deletes with delete[]. Three entries
// give nTotal 3 and a new array of three copies. No entries give nTotal 0 and no allocation.
VG_Record_Result_Info CSeachResultsDialog::HandOver(const std::vector<VG_Record_File_Info> &entries)
{
    VG_Record_Result_Info result;
    result.nTotal = int32_t(entries.size());
    if (!entries.empty()) {
        result.pFiles = new VG_Record_File_Info[entries.size()];
        std::copy(entries.begin(), entries.end(), result.pFiles);
    }
    return result;
}

// ---- labels

void CSeachResultsDialog::slot_onSearched(long lID, int nChannel, QString str, int nSource)
{
    btnDownSeleted->show();
    QString deviceText;
    {
        // The device reference is scoped so that it is released before the labels are built.
        CDeviceRef device(static_cast<int>(lID));
        if (device)
            deviceText = CPlaybackDeviceTree::DeviceText(*device.get());
        else
            nSource = -2; // labels stay as they are
    }
    // nSource selects the label set. 0 is a remote search, 1 is a local search, 2 is a
    // multi-channel search that fills the box, and -1 is a channel change that picks an existing
    // box item. -2 means the device is gone, so the labels stay as they are.
    if (nSource != -2) {
        const QString channelText = QStringLiteral("%1:%2").arg(deviceText).arg(nChannel + 1);
        labQueryChannel_d->setText(channelText);
        labQueryTime_d->setText(str);
        if (nSource == 2) {
            QSignalBlocker block(cmbQueryChannel_d);
            cmbQueryChannel_d->clear();
            cmbQueryChannel_d->setIconSize(QSize(1, 24));
            QPixmap blank(1, 24);
            blank.fill(Qt::transparent);
            // Each box item carries its index in the cursor list, which slot_currentIndexChanged
            // uses to find the stored result. Channels whose device is gone are skipped, so box
            // positions and list positions can differ.
            const int count = pQueryCursor ? pQueryCursor->list.size() : 0;
            int current = -1;
            for (int i = 0; i < count; ++i) {
                const RecordQueryInfo &query = pQueryCursor->list[i];
                CDeviceRef device(static_cast<int>(query.dwDeviceId));
                if (!device)
                    continue;
                const QString text =
                    QStringLiteral("%1:%2").arg(CPlaybackDeviceTree::DeviceText(*device.get())).arg(query.nChannel + 1);
                cmbQueryChannel_d->addItem(QIcon(blank), text, i);
                if (text == channelText)
                    current = cmbQueryChannel_d->count() - 1;
            }
            // The table follows the channel chosen here, as after any change of the box.
            block.unblock();
            if (current >= 0)
                cmbQueryChannel_d->setCurrentIndex(current);
        } else if (nSource == -1) {
            // Signals are not blocked here, so selecting the matching item also reloads the table.
            for (int i = 0; i < cmbQueryChannel_d->count(); ++i)
                if (cmbQueryChannel_d->itemText(i) == channelText)
                    cmbQueryChannel_d->setCurrentIndex(i);
        }
        const bool box = nSource == 2 || nSource == -1;
        cmbQueryChannel_d->setVisible(box);
        labQueryChannel_d->setVisible(!box);
        // The remote strings are saved for sources 0 and 2 and the local ones for source 1, so
        // SetRecordSource can restore the labels when the source is switched back.
        if (nSource == 0 || nSource == 2) {
            labRecordSource_d->setText(Tr("PlayBack.Remote Device"));
            strRemoteChannel = channelText;
            strRemoteTime = str;
        } else if (nSource == 1) {
            labRecordSource_d->setText(Tr("Playback.Local Record"));
            strLocalChannel = channelText;
            strLocalTime = str;
        } else {
            labRecordSource_d->setText(Tr("PlayBack.Remote Device"));
        }
    }
    // Local records are never downloaded, so their button is hidden. It is shown again at the
    // start of the next call with any other source.
    if (nSource == 1)
        btnDownSeleted->hide();
}

void CSeachResultsDialog::slot_chanelListChange(long lDevID, int nChannel, QDateTime beg, QDateTime end, int)
{
    // -1 only selects the channel in the existing box and leaves the saved remote and local
    // strings untouched.
    slot_onSearched(lDevID, nChannel, CPlaybackPageRules::SearchSpanText(beg, end), -1);
}

// ---- rows

void CSeachResultsDialog::slot_InsertRecords(VG_Record_Result_Info result)
{
    // The dialog's own copy: the sender's array goes now, whoever keeps lists of their own.
    std::vector<VG_Record_File_Info> entries;
    // The slot owns result.pFiles from here on and frees it even when nTotal is 0. Each emitted
    // result therefore needs an array of its own, as HandOver makes.
    if (result.pFiles && result.nTotal > 0)
        entries.assign(result.pFiles, result.pFiles + result.nTotal);
    delete[] result.pFiles;
    ShowRecordResult(entries);
}

void CSeachResultsDialog::ShowRecordResult(const std::vector<VG_Record_File_Info> &entries)
{
    // An empty result leaves the current rows, the source and the kept local list unchanged.
    if (entries.empty())
        return;
    // The first entry's bKeep decides the source for the whole list: 1 is local, 0 is device.
    nRecordSource = entries.front().bKeep;
    KeepLocalResult(entries);
    FillTable(entries);
}

void CSeachResultsDialog::KeepLocalResult(const std::vector<VG_Record_File_Info> &entries)
{
    // Only a local result is kept, so that SetRecordSource(1) can refill the table later.
    if (nRecordSource == 1)
        m_local = entries;
}

void CSeachResultsDialog::ClearRows()
{
    // The row count and m_rows are cleared together, so no EntryRole index can point past m_rows.
    tableWidget->setRowCount(0);
    m_rows.clear();
}

void CSeachResultsDialog::slot_ClearResult()
{
    ClearRows();
}

void CSeachResultsDialog::FillTable(const std::vector<VG_Record_File_Info> &entries)
{
    ClearRows();
    m_rows = entries;
    // The device-or-local choice is made once, from the first entry, and applies to the whole
    // list.
    const bool deviceList = !m_rows.empty() && m_rows.front().bKeep == 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const VG_Record_File_Info &entry = m_rows[i];
        const int row = tableWidget->rowCount();
        tableWidget->insertRow(row);
        auto *id = new QTableWidgetItem(QString::number(row + 1));
        id->setFlags(id->flags() | Qt::ItemIsUserCheckable);
        // The row stores its entry's index rather than relying on row order, which RowEntry checks
        // against m_rows.
        id->setData(EntryRole, int(i));
        id->setCheckState(Qt::Unchecked);
        tableWidget->setItem(row, 0, id);
        tableWidget->setItem(row, 1,
                             new QTableWidgetItem(QStringLiteral("%1---%2").arg(
                                 QDateTime::fromSecsSinceEpoch(entry.tStart).toString(QStringLiteral("hh:mm:ss")),
                                 QDateTime::fromSecsSinceEpoch(entry.tEnd).toString(QStringLiteral("hh:mm:ss")))));
        tableWidget->setItem(row, 2, new QTableWidgetItem(QString::number(entry.dwFileSize)));

        bool download = deviceList;
        if (download) {
            CDeviceRef device(static_cast<int>(entry.dwDeviceId));
            // On a device whose LoginInfo36 is nonzero, only picture entries get a download
            // button.
            if (device && device->LoginInfo36 != 0 && entry.bPicture == 0)
                download = false;
        }
        auto *cell = new QWidget;
        auto *layout = new QHBoxLayout(cell);
        layout->setSpacing(10);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *play = new QPushButton(cell);
        play->setObjectName(QStringLiteral("btnPlay"));
        play->setFixedSize(18, 18);
        play->setToolTip(Tr("PlayBack.Play"));
        connect(play, &QPushButton::clicked, this, &CSeachResultsDialog::slot_btnPlay);
        layout->addWidget(play);
        if (download) {
            auto *down = new QPushButton(cell);
            down->setObjectName(QStringLiteral("btnDownload"));
            down->setFixedSize(18, 18);
            down->setToolTip(Tr("PlayBack.Download"));
            connect(down, &QPushButton::clicked, this, &CSeachResultsDialog::slot_btnDown);
            layout->addWidget(down);
        }
        layout->addStretch();
        // RowOfButton finds a button's row by comparing the button's parent with this cell widget,
        // so the buttons must stay direct children of the cell.
        tableWidget->setCellWidget(row, 3, cell);
    }
}

const VG_Record_File_Info *CSeachResultsDialog::RowEntry(int row) const
{
    QTableWidgetItem *item = tableWidget->item(row, 0);
    if (!item)
        return nullptr;
    const QVariant index = item->data(EntryRole);
    // Returns null for a row with no item, no index, or an index outside m_rows.
    if (!index.isValid() || index.toInt() < 0 || size_t(index.toInt()) >= m_rows.size())
        return nullptr;
    return &m_rows[size_t(index.toInt())];
}

void CSeachResultsDialog::SetRecordSource(int source)
{
    // Selecting the source that is already shown does nothing.
    if (source == nRecordSource)
        return;
    nRecordSource = source;
    if (source == 0) {
        labRecordSource_d->setText(Tr("Playback.Remote Device"));
        labQueryTime_d->setText(strRemoteTime);
        labQueryChannel_d->setText(strRemoteChannel);
        // Device rows are not kept, so the table is emptied and sig_ShowDevQueryResult asks the
        // listener to send them again.
        ClearRows();
        emit sig_ShowDevQueryResult();
    } else if (source == 1) {
        labRecordSource_d->setText(Tr("Playback.Local Record"));
        labQueryTime_d->setText(strLocalTime);
        labQueryChannel_d->setText(strLocalChannel);
        // The table is refilled from the kept local list without searching again. Source values
        // other than 0 or 1 only update nRecordSource.
        const std::vector<VG_Record_File_Info> local = m_local;
        FillTable(local);
    }
}

void CSeachResultsDialog::slot_currentIndexChanged(int index)
{
    const int position = cmbQueryChannel_d->itemData(index).toInt();
    // The item data is a cursor-list position, not a box row. A stale position or a missing cursor
    // leaves the table as it is.
    if (!pQueryCursor || position < 0 || position >= pQueryCursor->list.size())
        return;
    RecordResultCopy found;
    // A nonzero return means no stored result, and the table keeps its rows.
    if (CPlaybackStore::GetInstance()->GetRecordResult(pQueryCursor->list[position].nRequestId, &found) != 0)
        return;
    ShowRecordResult(found.files);
}

// ---- check marks

void CSeachResultsDialog::slot_onMultiChecked(bool checked)
{
    if (!checked)
        return;
    // Only the first checked row stays checked. With rows 2 and 5 checked, row 5 is unchecked.
    // Turning the option off changes nothing.
    bool first = true;
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        QTableWidgetItem *item = tableWidget->item(row, 0);
        if (!item || item->checkState() != Qt::Checked)
            continue;
        if (first)
            first = false;
        else
            item->setCheckState(Qt::Unchecked);
    }
}

void CSeachResultsDialog::slot_HeardCheck(bool checked)
{
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        if (QTableWidgetItem *item = tableWidget->item(row, 0))
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CSeachResultsDialog::slot_setHeardCheck(int, int column)
{
    if (column != 0)
        return;
    int checked = 0;
    const int rows = tableWidget->rowCount();
    for (int row = 0; row < rows; ++row)
        if (QTableWidgetItem *item = tableWidget->item(row, 0))
            checked += item->checkState() == Qt::Checked ? 1 : 0;
    // The header gets 2 when every row is checked, 1 when some are and 0 when none are. With 3 of
    // 5 rows checked it gets 1, and an empty table gets 0.
    pHeader->setChecked(rows > 0 && checked == rows ? 2 : checked > 0 ? 1 : 0);
}

QList<int> CSeachResultsDialog::CheckedRows() const
{
    QList<int> rows;
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        QTableWidgetItem *item = tableWidget->item(row, 0);
        // Rows without a valid entry are left out, so callers may dereference RowEntry on any
        // returned row.
        if (item && item->checkState() == Qt::Checked && RowEntry(row))
            rows << row;
    }
    return rows;
}

int CSeachResultsDialog::RowOfButton(QObject *button) const
{
    auto *widget = qobject_cast<QWidget *>(button);
    if (!widget || !widget->parentWidget())
        return -1;
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        if (tableWidget->cellWidget(row, 3) == widget->parentWidget())
            return row;
    return -1;
}

// ---- play

bool CSeachResultsDialog::IsPictureRow() const
{
    const QList<int> rows = CheckedRows();
    // The first checked row decides picture or record for the whole selection. RowEntry cannot be
    // null here because CheckedRows keeps only rows with an entry.
    return !rows.isEmpty() && RowEntry(rows.first())->bPicture != 0;
}

void CSeachResultsDialog::slot_btnPlay()
{
    const int row = RowOfButton(sender());
    const VG_Record_File_Info *entry = RowEntry(row);
    if (!entry)
        return;
    if (entry->bPicture)
        ShowPicture(row);
    else
        PlayRecords(row);
}

void CSeachResultsDialog::slot_Playselected()
{
    if (IsPictureRow())
        ShowPicture(-1);
    else
        PlayRecords(-1);
}

void CSeachResultsDialog::PlayRecords(int row)
{
    Series_Play_Info_t info;
    // A row of 0 or more plays that row alone. -1 plays every checked row.
    const QList<int> rows = row >= 0 ? QList<int>{row} : CheckedRows();
    for (int r : rows) {
        const VG_Record_File_Info *entry = RowEntry(r);
        if (!entry)
            continue;
        // The source, device and channel come from the last valid entry, while all of the entries'
        // files are collected.
        info.bLocal = entry->bKeep;
        info.lDevID = int32_t(entry->dwDeviceId);
        info.nChannel = entry->bChannel;
        info.vecFiles.push_back(*entry);
    }
    if (info.vecFiles.empty()) {
        InformationBox::Show(Tr("PlayBack.Please select one record!"));
        return;
    }
    emit sig_startfilePlayback(info);
    // The dialog hides only after a playback was emitted. With nothing selected it stays open with
    // the message.
    hide();
}

void CSeachResultsDialog::ShowPicture(int row)
{
    // With no row given, the first checked row is used, and only one picture is shown.
    const int r = row >= 0 ? row : (CheckedRows().isEmpty() ? -1 : CheckedRows().first());
    const VG_Record_File_Info *entry = RowEntry(r);
    if (!entry) {
        InformationBox::Show(Tr("PlayBack.Please select one record!"));
        return;
    }
    Series_Play_Info_t info;
    // Each picture gets a fresh play ID from the application sequence and no progress bar. The
    // dialog stays open.
    info.lPlayID = CAppContext::GetInstance()->NextSequence();
    info.bHideProgress = 1;
    info.bPicture = 1;
    info.bLocal = entry->bKeep;
    info.lDevID = int32_t(entry->dwDeviceId);
    info.nChannel = entry->bChannel;
    info.vecFiles.push_back(*entry);
    emit sig_startfilePlayback(info);
}

// ---- download

void CSeachResultsDialog::slot_btnDown()
{
    const int row = RowOfButton(sender());
    if (row >= 0)
        DownloadRecords(row);
}

void CSeachResultsDialog::slot_Downselected()
{
    DownloadRecords(-1);
}

void CSeachResultsDialog::DownloadRecords(int row)
{
    const QList<int> rows = row >= 0 ? QList<int>{row} : CheckedRows();
    bool any = false;
    for (int r : rows) {
        const VG_Record_File_Info *entry = RowEntry(r);
        if (!entry)
            continue;
        any = true;
        DownloadTask *task = DownloadTask::FromEntry(*entry, DownloadTask::KindFiles);
        // A receiver returning true takes over the task. With no receiver, or a refusal, the task
        // is deleted here.
        if (!m_taskReceiver || !m_taskReceiver(task))
            delete task;
    }
    // The hint and the signal follow whenever at least one row had an entry, whether or not the
    // receiver took its task.
    if (!any) {
        InformationBox::Show(Tr("PlayBack.Please select one record!"));
        return;
    }
    auto *hint = new CHintDialog(this);
    hint->setContent(Tr("PlayBack.Insert to the download list!"), 0);
    hint->showHint();
    emit sig_btnDownload_click();
}

void CSeachResultsDialog::resizeEvent(QResizeEvent *event)
{
    CTitleDialog::resizeEvent(event);
    // 20 pixels are left for the frame, and the width set in the constructor for column 0 is
    // overridden. With a width of 420, w is 400, the first three columns get 100 each and the last
    // gets 104.
    const int w = width() - 20;
    for (int column = 0; column < 3; ++column)
        tableWidget->setColumnWidth(column, int(w * 0.25));
    tableWidget->setColumnWidth(3, int(w * 0.26));
}

// ---- state for the page and tests

QString CSeachResultsDialog::TimeText() const
{
    return labQueryTime_d->text();
}
QString CSeachResultsDialog::ChannelText() const
{
    return labQueryChannel_d->text();
}
QString CSeachResultsDialog::SourceText() const
{
    return labRecordSource_d->text();
}
bool CSeachResultsDialog::DownloadButtonShown() const
{
    // The state is read with isHidden rather than isVisible, so the answer does not depend on
    // whether the dialog itself is shown.
    return !btnDownSeleted->isHidden();
}

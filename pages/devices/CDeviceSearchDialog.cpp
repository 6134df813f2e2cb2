/*
 * Runs a LAN search for devices, lists the answers in a table, and lets the user change one
 * device's network settings or add ticked devices to the device list. A search starts from Search
 * on the GUI thread or from Refresh through a worker thread; either way it clears the data
 * center's results and posts a search message. Broadcast signals then report how many adapters
 * will answer (adapterId -1) and then each adapter's result, which adds rows that neither the
 * table nor the device list hold yet. m_nExpected and m_nReceived count those answers, and a
 * single-shot timer ends the wait if they never all come. Modify sends a block edited in
 * CDeviceModifyDialog; its result arrives later through slot_ChangeOverNetDevInfoResult.
 */
#include "pages/devices/CDeviceSearchDialog.h"

#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/CInitLanguage.h"
#include "app/OperationLogMessage.h"
#include "app/Tr.h"
#include "core/CMyThread.h"
#include "engine/CConfigureMdl.h"
#include "engine/FieldText.h"
#include "model/CDataCenter.h"
#include "model/CDeviceListRoom.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/devices/CDeviceLogindialog.h"
#include "pages/devices/CDeviceModifyDialog.h"
#include "pages/devices/CDeviceRowTexts.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/DeviceDialogParts.h"
#include "platform/os/OsText.h"
#include "video/CConfigureHandle.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CHintDialog.h"
#include "widgets/CIPLineEdit.h"
#include "widgets/CIPTableWidgetItem.h"
#include "widgets/CPortTable.h"
#include "widgets/CWaitingDialog.h"
#include "widgets/ComboRows.h"
#include "widgets/InformationBox.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// The two adapter numbers whose devices btnModify_click lets the user change.
enum { MODIFIABLE_A = 0, MODIFIABLE_B = 10 };

// Up to three adapters search one after another (1 after 5 after 0), each waiting its full time:
// twice that is the bound after which the dialog stops waiting for answers.
int g_searchBoundMs = 6 * CConfigureMdl::SEARCH_WAIT_MS;

// Plain buttons share a 75 by 23 size; BuildForm widens the icon buttons afterwards.
QPushButton *button(const char *name, const char *key)
{
    auto *b = new QPushButton(Tr(key));
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(75, 23);
    return b;
}

QLabel *label(const char *name, const QString &text)
{
    auto *l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

long long rangeValue(const CIPLineEdit *edit)
{
    long long value = 0;
    for (int i = 0; i < 4; ++i)
        value = value * 1000 + edit->getOctet(i);
    return value;
}

// The device a row stands for: its address and port.
bool rowMatches(const QTableWidget *table, int row, const QString &address, const QString &port)
{
    const QTableWidgetItem *ip = table->item(row, CDeviceSearchDialog::COL_IP);
    const QTableWidgetItem *p = table->item(row, CDeviceSearchDialog::COL_PORT);
    // The port is compared only when the row has a port cell and a port was given; addressShown
    // passes an empty port to match on the address alone.
    return ip && ip->text() == address && (!p || port.isEmpty() || p->text() == port);
}

// A device answers once per address: a second port or a second adapter's report of it is no new row.
bool addressShown(const QTableWidget *table, const QString &address)
{
    // A linear walk over the table, made once for each search record.
    for (int row = 0; row < table->rowCount(); ++row)
        if (rowMatches(table, row, address, QString()))
            return true;
    return false;
}

} // namespace

// The worker thread lives as long as the dialog; its callback is set below with this dialog as the
// argument.
CDeviceSearchDialog::CDeviceSearchDialog(QWidget *parent)
    : CTitleDialog(parent, true), m_pSearchThread(std::make_unique<CMyThread>())
{
    BuildForm();
    setTitle(Tr("Device.Auto Search"));

    CDataCenter *center = CDataCenter::GetInstance();
    // The first row stands for every adapter with value ALL_ADAPTERS; each loaded adapter follows
    // with its fac as the value.
    AddComboRow(m_pCmbModel, Tr("Device.ALL"), int(ALL_ADAPTERS));
    SdkInfo sdk;
    // Only adapters that loaded can search: one whose library is missing would never answer.
    for (int more = center->GetFirstSdkInfo(&sdk); more == 0; more = center->GetNextSdkInfo(&sdk))
        if (sdk.valid)
            AddComboRow(m_pCmbModel, CInitLanguage::GetInstance()->translate(QString::fromUtf8(FieldText(sdk.info))),
                        sdk.fac);
    DeviceDialogParts::SelectLanAdapter(m_pCmbModel, 1);

    // Row 0 "ALL" has value 0, which ReadSearchOptions turns into an empty local address; each
    // listed address has value 1, so its text is used.
    AddComboRow(m_pCmbNetWork, Tr("Device.ALL"), 0);
    for (const QNetworkInterface &net : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry &entry : net.addressEntries()) {
            const QString text = entry.ip().toString();
            const QStringList parts = text.split(QLatin1Char('.'));
            // Only IPv4 addresses whose second part is 168 are offered; an IPv6 address does not
            // split into four parts and is skipped.
            if (parts.size() == 4 && parts[1].toInt() == 168)
                AddComboRow(m_pCmbNetWork, CInitLanguage::GetInstance()->translate(text), 1);
        }
    m_pCmbNetWork->setCurrentIndex(0);

    // The range fields are hidden in the form, but btnSerch_click still compares them, so they
    // start as a valid range.
    const int start[4] = {192, 168, 1, 1}, end[4] = {192, 168, 1, 255};
    for (int i = 0; i < 4; ++i) {
        m_pIpStart->setOctet(start[i], i);
        m_pIpEnd->setOctet(end[i], i);
    }
    // The thread gets this dialog as an integer and SearchThreadProc casts it back, so the thread
    // must end before the dialog goes, as the destructor ensures.
    m_pSearchThread->setCallback(&CDeviceSearchDialog::SearchThreadProc, reinterpret_cast<intptr_t>(this));
    m_pBound = new QTimer(this);
    // Single-shot: each search restarts it and EndSearch stops it.
    m_pBound->setSingleShot(true);
    connect(m_pBound, &QTimer::timeout, this, &CDeviceSearchDialog::SearchOverdue);

    // Without a broadcaster, no search results or change results ever reach this dialog.
    if (const CBroadcasts *b = CDevicesPageHost::Broadcasts()) {
        connect(b, &CBroadcasts::sig_searchResult, this, &CDeviceSearchDialog::slot_searchResult);
        connect(b, &CBroadcasts::sig_ChangeOverNetDevInfoResult, this,
                &CDeviceSearchDialog::slot_ChangeOverNetDevInfoResult);
    }
}

CDeviceSearchDialog::~CDeviceSearchDialog()
{
    // The Refresh job reads this dialog's choices: it ends first.
    m_pSearchThread->waitForEnd();
}

void CDeviceSearchDialog::BuildForm()
{
    QWidget *central = nullptr;
    QDialog *inner = DeviceDialogParts::InnerForm(QStringLiteral("CDeviceSearchDialogClass"), 798, 423, &central);
    // Kept so a search can disable the form while the title bar stays usable.
    m_pInner = inner;
    auto *rows = new QVBoxLayout(central);

    auto *first = new QHBoxLayout;
    auto *model = label("labDeviceModel", Tr("Device.Device Model:"));
    model->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    first->addWidget(model);
    m_pCmbModel = new QComboBox;
    m_pCmbModel->setObjectName(QStringLiteral("cmbDeviceModel"));
    m_pCmbModel->setMinimumSize(80, 23);
    first->addWidget(m_pCmbModel);
    first->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *network = label("labNetWork", Tr("Device.NetWork"));
    network->setMinimumHeight(23);
    first->addWidget(network);
    m_pCmbNetWork = new QComboBox;
    m_pCmbNetWork->setObjectName(QStringLiteral("cmbNetWork"));
    m_pCmbNetWork->setMinimumHeight(23);
    first->addWidget(m_pCmbNetWork);
    auto *segment = label("labSegment", Tr("Device.Device Segment:"));
    m_pIpStart = new CIPLineEdit;
    m_pIpStart->setObjectName(QStringLiteral("lineIPstart"));
    auto *dash = label("label_2", QStringLiteral(" - "));
    m_pIpEnd = new CIPLineEdit;
    m_pIpEnd->setObjectName(QStringLiteral("lineIPend"));
    for (CIPLineEdit *edit : {m_pIpStart, m_pIpEnd})
        edit->setFixedSize(130, 23);
    // The segment label, the range edits and the dash are placed in the row but start hidden.
    for (QWidget *hidden : {static_cast<QWidget *>(segment), static_cast<QWidget *>(m_pIpStart),
                            static_cast<QWidget *>(dash), static_cast<QWidget *>(m_pIpEnd)}) {
        first->addWidget(hidden);
        hidden->hide();
    }
    QPushButton *search = button("btnSerch", "Device.Search");
    first->addWidget(search);
    rows->addLayout(first);

    auto *autoWnd = new QWidget;
    autoWnd->setObjectName(QStringLiteral("AutoWnd"));
    auto *autoLayout = new QVBoxLayout(autoWnd);
    autoLayout->setSpacing(0);
    autoLayout->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(10);
    tools->setContentsMargins(6, 6, 6, 6);
    QPushButton *refresh = button("btnRefresh", "Device.Refresh");
    QPushButton *modify = button("btnModify", "Device.Modify");
    const CAppContext *context = CAppContext::GetInstance();
    // Style 1 takes frame 0 of the four-frame strip; every other style takes frame 3.
    const int frame = context->m_nStyle == 1 ? 0 : 3;
    refresh->setIcon(
        CAppContext::GetStripPixmap(context->m_strResourceDir + QStringLiteral("/Devices/Refresh.png"), 4, frame));
    modify->setIcon(
        CAppContext::GetStripPixmap(context->m_strResourceDir + QStringLiteral("/Devices/edit_IP.png"), 4, frame));
    // Icon and text together need more than the 75 pixels of a plain button.
    for (QPushButton *b : {refresh, modify}) {
        b->setMinimumWidth(75);
        b->setMaximumWidth(QWIDGETSIZE_MAX);
        // The width is pinned to the larger of 75 and what icon plus text ask for.
        b->setFixedWidth(std::max(75, b->sizeHint().width()));
    }
    tools->addWidget(refresh);
    tools->addWidget(modify);
    tools->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    tools->addWidget(label("labNumber", Tr("Device.Search Device Number:")));
    m_pLabNum = label("labnum", QStringLiteral("0"));
    tools->addWidget(m_pLabNum);
    autoLayout->addLayout(tools);

    m_pTable = new CPortTable;
    m_pTable->setObjectName(QStringLiteral("tableAuto"));
    m_pTable->setColumnCount(6);
    m_pTable->verticalHeader()->hide();
    const char *const headers[] = {"Device.No.",         "Device.IP",  "Device.Device Model",
                                   "Device.Device Type", "Device.Mac", "Device.Port"};
    QStringList labels;
    for (const char *key : headers)
        labels << Tr(key);
    m_pTable->setHorizontalHeaderLabels(labels);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The header's check box sits on COL_NO; columns COL_IP through COL_PORT can be sorted.
    m_pHeader = new CCheckBoxHeaderView(COL_NO, Qt::Horizontal, m_pTable);
    m_pHeader->setSortIndicator(COL_IP, Qt::AscendingOrder);
    m_pHeader->setSortIndicatorShown(true);
    m_pHeader->setSectionsClickable(true);
    for (int column = COL_IP; column <= COL_PORT; ++column)
        m_pHeader->sortableColumns.append(column);
    // A click sorts by the clicked column in the header's current order.
    connect(m_pHeader, &QHeaderView::sectionClicked, m_pTable,
            [this](int column) { m_pTable->sortByColumn(column, m_pHeader->sortIndicatorOrder()); });
    m_pTable->setCheckHeader(m_pHeader);
    m_pTable->setRowNumbers();
    // Ticking a row's box fires cellChanged on COL_NO, which keeps the header's box in step.
    connect(m_pTable, &QTableWidget::cellChanged, this, &CDeviceSearchDialog::slot_setHeardCheck);
    autoLayout->addWidget(m_pTable);
    rows->addWidget(autoWnd);

    auto *last = new QHBoxLayout;
    last->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QPushButton *add = button("btnOk", "Device.Add");
    QPushButton *cancel = button("btnCancel", "Device.Cancel");
    last->addWidget(add);
    last->addWidget(cancel);
    rows->addLayout(last);
    contentLayout->addWidget(inner);

    // The spinner is a child of the inner form, so it sits over the table at a fixed spot.
    m_pBusy = new CWaitingDialog(inner);
    m_pBusy->setObjectName(QStringLiteral("busy"));
    m_pBusy->setGeometry(348, 200, 35, 35);
    m_pBusy->hide(); // only over a running search: stopped, its square would still show

    connect(search, &QPushButton::clicked, this, &CDeviceSearchDialog::btnSerch_click);
    connect(refresh, &QPushButton::clicked, this, &CDeviceSearchDialog::btnRefresh_click);
    connect(modify, &QPushButton::clicked, this, &CDeviceSearchDialog::btnModify_click);
    connect(add, &QPushButton::clicked, this, &CDeviceSearchDialog::btnAdd_click);
    connect(cancel, &QPushButton::clicked, this, &CDeviceSearchDialog::btnCancel_click);
}

void CDeviceSearchDialog::resizeEvent(QResizeEvent *event)
{
    CTitleDialog::resizeEvent(event);
    // The six factors sum to 1.0; for example a width of 818 gives w 800 and an IP column of 144
    // pixels.
    const int w = width() - 18;
    const double factors[] = {0.15, 0.18, 0.15, 0.15, 0.22, 0.15};
    for (int column = 0; column < 6; ++column)
        m_pTable->setColumnWidth(column, int(w * factors[column]));
}

void CDeviceSearchDialog::btnSerch_click()
{
    if (rangeValue(m_pIpStart) > rangeValue(m_pIpEnd)) {
        InformationBox::Show(Tr("Device.Start IP address is beyond the end IP address!"));
        return;
    }
    // The spinner shows and the form stays disabled until EndSearch, which runs on the last
    // expected answer, on an announcement of zero adapters, or when the bound timer fires.
    m_pBusy->setShowWhenStopped(true);
    m_pBusy->show();
    m_pBusy->raise();
    m_pBusy->start();
    // The form only: the title bar's close button ends the dialog whatever the search does.
    m_pInner->setEnabled(false);
    // Unlike Refresh, the request is posted at once from the GUI thread.
    StartSearch();
}

void CDeviceSearchDialog::btnRefresh_click()
{
    // isRunning is checked first, so a click during a running post is ignored instead of blocking;
    // waitForEnd then only collects a run that has already finished.
    if (m_pSearchThread->isRunning())
        return; // the last Refresh is still posting
    m_pSearchThread->waitForEnd();
    // Widget work stays in this thread; only the request goes to the search thread.
    m_nExpected = 0;
    m_nReceived = 0;
    // Counters and options are set before the thread starts, because SearchThreadProc reads
    // m_nSelectedAdapter and m_strLocalAddress with no lock.
    ReadSearchOptions();
    ClearResultTable();
    // Refresh neither shows the spinner nor disables the form; only the bound timer and the answer
    // counters follow it.
    m_pBound->start(g_searchBoundMs);
    m_pSearchThread->start();
}

void CDeviceSearchDialog::SearchThreadProc(intptr_t dialog)
{
    auto *self = reinterpret_cast<CDeviceSearchDialog *>(dialog);
    self->PostSearch(self->m_nSelectedAdapter, self->m_strLocalAddress);
}

void CDeviceSearchDialog::StartSearch()
{
    m_nExpected = 0;
    m_nReceived = 0;
    ReadSearchOptions();
    ClearResultTable();
    m_pBound->start(g_searchBoundMs);
    PostSearch(m_nSelectedAdapter, m_strLocalAddress);
}

void CDeviceSearchDialog::SetSearchBoundMs(int ms)
{
    // Takes effect for searches started after the call; a timer already running keeps its time.
    g_searchBoundMs = ms;
}

void CDeviceSearchDialog::SearchOverdue()
{
    // Answers that come later still add their rows; they no longer hold the dialog.
    m_nExpected = 0;
    // With both at zero, a late answer raises m_nReceived to 1, which never equals 0, so EndSearch
    // does not run again for it.
    m_nReceived = 0;
    EndSearch();
    if (isVisible()) // closed meanwhile: nobody waits for it any more
        InformationBox::Show(Tr("Device.The search ended before every adapter answered."));
}

void CDeviceSearchDialog::PostSearch(int adapter, const QString &localAddress)
{
    CDataCenter *center = CDataCenter::GetInstance();
    // Results of the last search are dropped before the new request, so the per-adapter reads
    // later see only this search's records.
    center->ClearSearchResults();
    center->SetSearchLocalAddress(localAddress);
    CDevicesPageHost *host = CDevicesPageHost::Get();
    // Without a host nothing is posted, and the bound timer started by the caller ends the wait.
    if (!host)
        return;
    Inner_Msg_t msg; // zeroed by its constructor
    msg.msgId = MSG_SEARCH_DEVICE;
    msg.kind = MSG_KIND_NOTIFY;
    // searchCount starts at 0; the adapter sent is the chosen one or ALL_ADAPTERS.
    DeviceSearch::searchCount(msg) = 0;
    DeviceSearch::adapter(msg) = adapter;
    host->PostLogicMsg(&msg);
}

void CDeviceSearchDialog::ReadSearchOptions()
{
    m_nSelectedAdapter = ComboRowValue(m_pCmbModel, m_pCmbModel->currentIndex());
    const int index = m_pCmbNetWork->currentIndex();
    // Value 0 is the "ALL" row and gives an empty address.
    m_strLocalAddress = ComboRowValue(m_pCmbNetWork, index) != 0 ? m_pCmbNetWork->itemText(index) : QString();
}

void CDeviceSearchDialog::ClearResultTable()
{
    // After clearing, the count label reads "0"; with no rows the table is left alone.
    if (m_pTable->rowCount() > 0) {
        m_pTable->clearContents();
        m_pTable->setRowCount(0);
    }
    m_pLabNum->setText(QString::number(m_pTable->rowCount()));
}

void CDeviceSearchDialog::EndSearch()
{
    m_pBound->stop();
    m_pInner->setEnabled(true);
    m_pBusy->stop();
    m_pBusy->setShowWhenStopped(false);
    m_pBusy->hide();
}

void CDeviceSearchDialog::slot_searchResult(int result, int count, int adapterId)
{
    // adapterId -1 is the announcement: count is how many adapter answers to wait for, and a count
    // of 0 or less ends the search at once.
    if (adapterId == -1) {
        if (count > 0) {
            m_nExpected = count;
            m_nReceived = 0;
        } else {
            EndSearch();
        }
        return;
    }
    // A failed or out-of-range answer adds no rows but still counts. Example: with 3 announced,
    // the third answer, failed or not, ends the search.
    if (result >= 0 && adapterId >= 0 && adapterId <= ALL_ADAPTERS)
        ShowAdapterResults(adapterId);
    if (++m_nReceived == m_nExpected)
        EndSearch();
}

void CDeviceSearchDialog::ShowAdapterResults(int adapterId)
{
    FillAdapterResults(adapterId);
}

void CDeviceSearchDialog::FillAdapterResults(int adapterId)
{
    CDataCenter *center = CDataCenter::GetInstance();
    const bool sorting = m_pTable->isSortingEnabled();
    // Sorting is off while rows go in, so each row keeps the index insertRow gave it while its
    // cells are set; the old setting is restored after the loop.
    m_pTable->setSortingEnabled(false);
    VG_SEARCH_DEVICE_INFO record;
    for (int more = center->GetFirstSearchResult(&record, adapterId); more == 0;
         more = center->GetNextSearchResult(&record, adapterId)) {
        const QString address = QString::fromUtf8(FieldText(record.szDevIP));
        const QString port = QString::number(record.dwPort);
        // An address already in the table, from another adapter or port, adds no row.
        if (addressShown(m_pTable, address))
            continue;
        // Devices already in the device list are skipped too; the found entry is released at once.
        if (DEVICE_INFO *listed =
                center->FindDeviceByAddressPort((address + QLatin1Char(':') + port).toUtf8().constData())) {
            listed->Release();
            continue;
        }
        const int row = m_pTable->rowCount();
        // Signals are blocked so that setting the check cell does not run slot_setHeardCheck for
        // each row; the header is synced once after the loop.
        m_pTable->blockSignals(true);
        m_pTable->insertRow(row);
        auto *check = DeviceDialogParts::Centred(new QTableWidgetItem);
        check->setCheckState(Qt::Unchecked);
        m_pTable->setItem(row, COL_NO, check);
        m_pTable->setItem(row, COL_IP, DeviceDialogParts::Centred(new CIPTableWidgetItem(address)));
        m_pTable->setItem(
            row, COL_MODEL,
            DeviceDialogParts::Centred(new QTableWidgetItem(CDeviceRowTexts::ModelText(int(record.devcFac)))));
        m_pTable->setItem(
            row, COL_TYPE,
            DeviceDialogParts::Centred(new QTableWidgetItem(Tr(CDeviceRowTexts::TypeKey(int(record.devcType))))));
        m_pTable->setItem(row, COL_MAC,
                          DeviceDialogParts::Centred(new QTableWidgetItem(QString::fromUtf8(FieldText(record.szMac)))));
        m_pTable->setItem(row, COL_PORT, DeviceDialogParts::Centred(new QTableWidgetItem(port)));
        m_pTable->blockSignals(false);
        m_pTable->writeRowNumbers(row);
    }
    m_pTable->setSortingEnabled(sorting);
    m_pTable->syncCheckHeader();
    m_pLabNum->setText(QString::number(m_pTable->rowCount()));
}

void CDeviceSearchDialog::slot_setHeardCheck(int, int column)
{
    // Only the check column affects the header's box.
    if (column != COL_NO)
        return;
    m_pTable->syncCheckHeader();
}

void CDeviceSearchDialog::btnModify_click()
{
    const int row = m_pTable->currentRow();
    // The selected row must have its IP and check cells, as every row made by FillAdapterResults
    // does.
    if (row < 0 || !m_pTable->item(row, COL_IP) || !m_pTable->item(row, COL_NO)) {
        InformationBox::Show(Tr("Device.Please select a device!"));
        return;
    }
    VG_SEARCH_DEVICE_INFO record;
    std::memset(&record, 0, sizeof record);
    const QByteArray address = m_pTable->item(row, COL_IP)->text().toUtf8();
    // Only address and port are filled here; FindSearchResultByAddress fills the rest from the
    // stored results, and on a nonzero return nothing happens.
    CopyBounded(record.szDevIP, sizeof record.szDevIP, address.constData(), size_t(address.size()));
    if (const QTableWidgetItem *port = m_pTable->item(row, COL_PORT))
        record.dwPort = port->text().toUInt();
    if (CDataCenter::GetInstance()->FindSearchResultByAddress(&record) != 0)
        return;
    // Only these adapters' devices take network settings without a login.
    if (record.devcFac != MODIFIABLE_A && record.devcFac != MODIFIABLE_B)
        return;
    CDevicesPageHost *host = CDevicesPageHost::Get();
    if (!host || !host->AskToChange(Tr("Device.Modify Device IP")))
        return;
    // Modal; it is accepted only after its own checks pass.
    CDeviceModifyDialog dialog;
    dialog.SetSearchRecord(record);
    if (dialog.exec() != QDialog::Accepted)
        return;
    LOGININFO context;
    std::memset(&context, 0, sizeof context);
    // The row goes along with the request so the result can find it again; the result slot checks
    // that it still shows this device.
    context.nSearchValue = row;
    context.nFac = int32_t(record.devcFac);
    CopyBounded(context.szAddress, sizeof context.szAddress, record.szDevIP, sizeof record.szDevIP);
    context.nPort = int32_t(record.dwPort);
    const QByteArray user = dialog.userName().toUtf8(), password = dialog.password().toUtf8();
    CopyBounded(context.szUserName, sizeof context.szUserName, user.constData(), size_t(user.size()));
    CopyBounded(context.szPassword, sizeof context.szPassword, password.constData(), size_t(password.size()));
    // The result comes back through sig_ChangeOverNetDevInfoResult to
    // slot_ChangeOverNetDevInfoResult.
    CConfigureHandle::GetInstance()->SetNetConfigOverNet(dialog.netBlock(), context);
}

void CDeviceSearchDialog::slot_ChangeOverNetDevInfoResult(int result, LOGININFO context, VG_CONFIG_NET_COMMON block)
{
    if (result != 0) {
        InformationBox::Show(Tr("Device.Change device net info error!"));
        return;
    }
    // One byte larger than szAddress, so an address filling the whole field still fits with a byte
    // to spare.
    char oldAddress[sizeof context.szAddress + 1];
    CopyBounded(oldAddress, sizeof oldAddress, context.szAddress, sizeof context.szAddress);
    // The stored search result is updated under its old address, so a later Modify or Add reads
    // the new settings.
    CDataCenter::GetInstance()->ApplyNetCommonToSearchResult(oldAddress, &block, context.nPort);
    uint8_t b[4];
    std::memcpy(b, &block.dwIp, 4);
    const int row = context.nSearchValue;
    // Only the row that still shows the device the change was sent for.
    if (row >= 0 && row < m_pTable->rowCount()
        && rowMatches(m_pTable, row, QString::fromUtf8(oldAddress), QString::number(context.nPort))) {
        // The table may have been cleared, sorted or refilled since the request, hence the check
        // above; the new address is shown from the block's bytes in memory order.
        m_pTable->item(row, COL_IP)->setText(QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]));
        // A zero port in the block leaves the shown port as it was.
        if (QTableWidgetItem *port = m_pTable->item(row, COL_PORT); port && block.dwPort != 0)
            port->setText(QString::number(block.dwPort));
    }
    auto *toast = new CHintDialog;
    toast->setContent(Tr("Device.The Net information of selected device has been changed successfully."), 0);
    toast->showHint();
}

void CDeviceSearchDialog::btnAdd_click()
{
    bool ticked = false;
    // Stops at the first ticked row.
    for (int row = 0; row < m_pTable->rowCount() && !ticked; ++row)
        ticked = m_pTable->item(row, COL_NO) && m_pTable->item(row, COL_NO)->checkState() == Qt::Checked;
    if (!ticked) {
        InformationBox::Show(Tr("Device.Please tick at least one device!"));
        return;
    }
    CDevicesPageHost *host = CDevicesPageHost::Get();
    if (!host || !host->AskToChange(Tr("Device.Add")))
        return;
    // Only an answer of 1 goes on to add; any other answer adds nothing.
    if (InformationBox::Ask(Tr("Device.Are you sure to add these devices?")) == 1)
        AddTickedDevices();
}

void CDeviceSearchDialog::AddTickedDevices()
{
    struct Ticked
    {
        QString address;
        int port;
        int row;
    };
    QList<Ticked> rows;
    // Ticked rows are taken top to bottom, at most MAX_ADD_ROWS of them; rows ticked beyond that
    // are not added.
    for (int row = 0; row < m_pTable->rowCount() && rows.size() < MAX_ADD_ROWS; ++row) {
        const QTableWidgetItem *check = m_pTable->item(row, COL_NO), *ip = m_pTable->item(row, COL_IP);
        if (check && ip && check->checkState() == Qt::Checked) {
            const QTableWidgetItem *port = m_pTable->item(row, COL_PORT);
            rows.append({ip->text(), port ? port->text().toInt() : 0, row});
        }
    }
    if (rows.isEmpty())
        return;
    CDataCenter *center = CDataCenter::GetInstance();
    // Fills a device from the stored search result for the row's address and port; true only when
    // the data center found one.
    auto fillFromSearch = [center](const Ticked &t, DEVICE_INFO *device) {
        device->Clear();
        const QByteArray address = t.address.toUtf8();
        CopyBounded(device->Adress, sizeof device->Adress, address.constData(), size_t(address.size()));
        device->Port = t.port;
        return center->FillDeviceFromSearchResult(device) == 0;
    };
    // The login dialog opens only when at least one ticked row still has a stored search result.
    DEVICE_INFO probe;
    bool anyStored = false;
    for (const Ticked &t : rows)
        if ((anyStored = fillFromSearch(t, &probe)))
            break;
    if (!anyStored)
        return;
    CDeviceLogindialog login;
    if (login.exec() != QDialog::Accepted)
        return;
    CDevicesPageHost *host = CDevicesPageHost::Get();
    const QByteArray user = login.m_strUser.toUtf8(), password = login.m_strPassword.toUtf8();
    // The devices as they are to be added, bottom row first.
    std::vector<DEVICE_INFO> devices;
    QList<int> ofRow;
    // Going bottom up keeps removeRow below correct: removing row 5 before row 2 leaves row 2
    // where it was. ofRow maps each device back to its index in rows.
    for (int i = rows.size() - 1; i >= 0; --i) {
        DEVICE_INFO device;
        if (!fillFromSearch(rows[i], &device))
            continue;
        device.OrgID = login.m_nGroupId;
        std::memset(device.UserName, 0, sizeof device.UserName);
        std::memset(device.PassWord, 0, sizeof device.PassWord);
        CopyBounded(device.UserName, sizeof device.UserName, user.constData(), size_t(user.size()));
        CopyBounded(device.PassWord, sizeof device.PassWord, password.constData(), size_t(password.size()));
        devices.push_back(device);
        ofRow << i;
    }
    // All or none: devices the list's file cannot take are refused before any is added.
    int fitting = 0, adding = 0;
    // Fits fills fitting and adding, which the refusal message shows; when it fails, no device is
    // added.
    if (!CDeviceListRoom::Fits(devices, &fitting, &adding)) {
        InformationBox::Show(CDeviceListRoom::NoRoomForDevices(adding, fitting));
        return;
    }
    int added = 0;
    for (size_t k = 0; k < devices.size(); ++k) {
        const Ticked &t = rows[ofRow[int(k)]];
        // A device the host refuses keeps its row and gets no log entry.
        if (!host || host->AddDevice(devices[k]) != 0)
            continue;
        PushOperationLog(Tr("Device.Add device,Ip:") + t.address);
        m_pTable->removeRow(t.row);
        ++added;
    }
    if (added > 0) {
        // The devices page is refreshed only when this dialog's parent is a CDevicesWidget.
        if (auto *page = qobject_cast<CDevicesWidget *>(parentWidget()))
            page->updateLocalTableWidgetinfo();
        auto *toast = new CHintDialog(this);
        toast->setContent(Tr("Device.These selected devices have been added successfully."), 0);
        toast->showHint();
    }
    // The count label follows the rows removed, also when none were added.
    m_pLabNum->setText(QString::number(m_pTable->rowCount()));
}

void CDeviceSearchDialog::btnCancel_click()
{
    close();
}

/*
 * Shows the device list as three tables (all devices, Venn and Olvar cloud), with a toolbar of
 * commands and the totals of all and online devices. The tables are filled from the data center by
 * a refill: BeginRefill, then RefillStep until it returns false. Broadcast signals about single
 * devices change rows in place, and news that arrives during a refill is queued and replayed once
 * the new rows are swapped in. Per-table row indexes map device ids to rows, and the Operation
 * column's buttons are per-row widgets whose state lives as flags in the model. The online total
 * is kept as a set of counted ids, and a full recount runs at once for short lists or after a
 * timer for long ones.
 */
#include "pages/devices/CDevicesWidget.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/OperationLogMessage.h"
#include "app/Tr.h"
#include "engine/CDeviceRef.h"
#include "engine/FieldText.h"
#include "model/CDataCenter.h"
#include "msg/LogicMsgIds.h"
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/devices/CDeviceExport.h"
#include "pages/devices/CDeviceImport.h"
#include "pages/devices/CDeviceImportProgress.h"
#include "pages/devices/CDeviceListFile.h"
#include "pages/devices/CDeviceListImport.h"
#include "pages/devices/CDeviceRowIndex.h"
#include "pages/devices/CDeviceRowTexts.h"
#include "pages/devices/CDeviceSearchDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/CLoginOlvar.h"
#include "pages/devices/CLoginvennel.h"
#include "pages/devices/DeviceDialogParts.h"
#include "platform/os/OsText.h"
#include "video/CConfigureHandle.h"
#include "video/CRealPlayHandle.h"
#include "video/LiveWindowWalk.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CIconButton.h"
#include "widgets/CStripButton.h"
#include "widgets/CViewRowWidgets.h"
#include "widgets/InformationBox.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstring>

namespace {
// MENU_RIGHT_DEVICE_CFG is the bit of the app's menu rights that shows the Config button. The P2P
// bits of the app's m_nP2p keep the Venn and Olvar tabs. A device whose DevFac equals
// CONFIG_BY_REQUEST_FAC is configured by a bare request instead of a page.
enum {
    MENU_RIGHT_DEVICE_CFG = 0x40,
    P2P_VENNEL_TAB = 0x10,
    P2P_OLVAR_TAB = 0x20,
    CONFIG_BY_REQUEST_FAC = 12,
    // A recount walks every row of the list (a device lookup each). Up to this many rows it is done at
    // once; a longer list counts once for all the news of COUNT_DELAY_MS, so that a storm of logins
    // costs a walk every COUNT_DELAY_MS instead of one a login (quadratic in the devices).
    COUNT_AT_ONCE_ROWS = 2000,
    COUNT_DELAY_MS = 200
};
// Each column's share of the tab frame's width, in column order, for the two 10-column tables. For
// example, on a 900 px frame the MAC/SN column gets 0.15 × 900 = 135 px, unless its heading needs
// more.
const double kWidths[] = {0.10, 0.12, 0.12, 0.07, 0.07, 0.07, 0.15, 0.09, 0.10, 0.12};
// The same shares for the 9 columns of the Olvar table, which has no Operation column.
const double kOlvarWidths[] = {0.11, 0.14, 0.14, 0.09, 0.09, 0.09, 0.15, 0.10, 0.10};
// Translation keys of the headings in column order. newTable takes only the first `columns` of
// them, so a 9-column table has no Operation heading.
const char *const kHeaderKeys[] = {
    "Device.No.",  "Device.Name",   "Device.IP/Cloud ID", "Device.Device Model",  "Device.Device Type",
    "Device.Port", "Device.MAC/SN", "Device.Group Name",  "Device.Online Status", "Device.Operation"};

// Builds a view over a new model with the translated headings. `checkable` reaches only the model;
// the all-devices table is the one built with it, for the bulk delete.
CDeviceTableView *newTable(int columns, bool checkable, const QString &name)
{
    QStringList labels;
    for (int i = 0; i < columns; ++i)
        labels << Tr(kHeaderKeys[i]);
    auto *table = new CDeviceTableView(new CDeviceTableModel(labels, checkable));
    table->setObjectName(name);
    // Without a stretched last section, the widths set by SetColumnWidths stay as set, and a wide
    // table scrolls instead.
    table->horizontalHeader()->setStretchLastSection(false);
    // Clicks on the all-devices heading sort through the handler connected in BuildForm instead.
    table->setSortingEnabled(false);
    table->setAlternatingRowColors(true);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

// The pages join their containers before their content does: a widget that moves into another
// parent has its style resolved again with all its children, so a subtree moved up level by level
// would be resolved once a level.

// A page of `name` in `container` (a tab widget's tab `label`, else a stacked widget's page), laid
// out for one widget filling it.
QVBoxLayout *addTablePage(QWidget *container, const QString &name, const QString &label = QString())
{
    // The page joins its container before it gets its layout and content, as the comment above
    // asks.
    auto *page = new QWidget;
    page->setObjectName(name);
    // The container must be a QTabWidget or a QStackedWidget.
    if (auto *tabs = qobject_cast<QTabWidget *>(container))
        tabs->addTab(page, label);
    else
        qobject_cast<QStackedWidget *>(container)->addWidget(page);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The login page of a cloud tab in its stack: the account's login panel centred.
void addLoginPage(QStackedWidget *stack, const QString &pageName, QWidget *login, const QString &loginName)
{
    // Added first, so the login page is index 0 of the stack and the table page added afterwards
    // is index 1. The sign-in slots rely on this when they switch to index 1.
    auto *page = new QWidget;
    page->setObjectName(pageName);
    stack->addWidget(page);
    login->setObjectName(loginName);
    auto *column = new QVBoxLayout(page);
    // Expanding spacers above and below, and left and right of the row, keep the login panel
    // centred however large the page grows.
    column->addItem(new QSpacerItem(20, 57, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *row = new QHBoxLayout;
    column->addLayout(row);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(login);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addItem(new QSpacerItem(20, 56, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// A toolbar button of fixed height 23 and the given width. Its picture path is the resource
// directory plus `icon`.
CIconButton *toolButton(const QString &name, const char *key, const char *icon, int width)
{
    auto *button = new CIconButton;
    button->setObjectName(name);
    button->setFixedSize(width, 23);
    button->setText(Tr(key));
    button->setImage(CAppContext::GetInstance()->m_strResourceDir + QString::fromLatin1(icon));
    return button;
}
} // namespace

// BuildForm runs first: the count timer, the row indexes and the column widths all use the tables
// and the frame it makes.
CDevicesWidget::CDevicesWidget(QWidget *parent) : QWidget(parent)
{
    BuildForm();
    // Single-shot, so ShowOnlineCount starts at most one pending recount per COUNT_DELAY_MS.
    m_pCountTimer = new QTimer(this);
    m_pCountTimer->setSingleShot(true);
    m_pCountTimer->setInterval(COUNT_DELAY_MS);
    connect(m_pCountTimer, &QTimer::timeout, this, &CDevicesWidget::CountOnlineNow);
    // One id-to-row index per table over its model. FindRow reads them.
    m_pIndexAll = new CDeviceRowIndex(ModelOf(m_pTableAll), COL_NAME, ROLE_ID);
    m_pIndexVenn = new CDeviceRowIndex(ModelOf(m_pTableVenn), COL_NAME, ROLE_ID);
    m_pIndexOlvar = new CDeviceRowIndex(ModelOf(m_pTableOlvar), COL_NAME, ROLE_ID);
    SetColumnWidths();
    const CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/devicessheet.qss"), context->m_strResourceDir));
    // Both cloud tabs show their login page until a sign-in succeeds.
    m_pVennSwnd->setCurrentIndex(0);
    m_pOlvarSwnd->setCurrentIndex(0);
    // Filled in full here, since the refill's deadline never expires. The broadcasts are connected
    // only at the end, so no device news reaches the page before its rows exist.
    updateLocalTableWidgetinfo();
    // From the highest index down, so that the lower ones stay valid.
    if (!(context->m_nP2p & P2P_OLVAR_TAB))
        m_pTabs->removeTab(2);
    if (!(context->m_nP2p & P2P_VENNEL_TAB))
        m_pTabs->removeTab(1);

    // The toolbar commands. Row commands are connected per cell in OperationCell.
    connect(m_pBtnAutoSearch, &QPushButton::clicked, this, &CDevicesWidget::btnAutoSearch_click);
    connect(m_pBtnAdd, &QPushButton::clicked, this, &CDevicesWidget::btnAdd_click);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &CDevicesWidget::btnCheckDelete_click);
    connect(m_pBtnImport, &QPushButton::clicked, this, &CDevicesWidget::btnImport_click);
    connect(m_pBtnBackup, &QPushButton::clicked, this, &CDevicesWidget::btnBackup_click);
    // Last, once every table, index and count label exists.
    ConnectMainWindow();
}

CDevicesWidget::~CDevicesWidget()
{
    // The tables outlive this part of the page while its children go: no cell is made for them then.
    delete m_pRowsAll;
    delete m_pRowsVenn;
}

// Builds the whole page: the toolbar with its counts, a frame holding the tab widget, the three
// tables, the all-devices check header, the cell makers of the Operation column and the tab pages.
// The object names are set on every widget built here.
void CDevicesWidget::BuildForm()
{
    setObjectName(QStringLiteral("CDevicesWidgetClass"));
    resize(905, 572);
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setObjectName(QStringLiteral("verticalLayout_2"));

    auto *toolbar = new QWidget;
    toolbar->setObjectName(QStringLiteral("centralWidget"));
    toolbar->setMinimumSize(75, 23);
    auto *tools = new QHBoxLayout(toolbar);
    tools->setObjectName(QStringLiteral("horizontalLayout"));
    tools->setContentsMargins(0, 0, 0, 0);
    // Only the search button widens with the toolbar; the other four keep 75 px.
    m_pBtnAutoSearch = toolButton(QStringLiteral("btnAutoSearch"), "Device.AutoSearch", "/Devices/Search.png", 100);
    m_pBtnAutoSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pBtnAdd = toolButton(QStringLiteral("btnAdd"), "Device.Add", "/Devices/Add.png", 75);
    m_pBtnDelete = toolButton(QStringLiteral("btnDelete"), "Device.Delete", "/Devices/Delete.png", 75);
    m_pBtnImport = toolButton(QStringLiteral("btnImport"), "Device.Import", "/Devices/Import.png", 75);
    m_pBtnBackup = toolButton(QStringLiteral("btnBackup"), "Device.Backup", "/Devices/export.png", 75);
    for (QWidget *button : {m_pBtnAutoSearch, m_pBtnAdd, m_pBtnDelete, m_pBtnImport, m_pBtnBackup})
        tools->addWidget(button);
    tools->addItem(new QSpacerItem(418, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *allCaption = new QLabel(Tr("Device.All CDevices:"));
    allCaption->setObjectName(QStringLiteral("AllCDevices"));
    // Both counts show 0 until the first refill sets them.
    m_pNumAll = new QLabel(QStringLiteral("0"));
    m_pNumAll->setObjectName(QStringLiteral("numAllCDevices"));
    auto *onlineCaption = new QLabel(Tr("Device.Online CDevices:"));
    onlineCaption->setObjectName(QStringLiteral("OnlineCDevices"));
    m_pNumOnline = new QLabel(QStringLiteral("0"));
    m_pNumOnline->setObjectName(QStringLiteral("numOnlineCDevices"));
    // Each element is cast to QWidget * so that the braced list has one element type.
    for (QWidget *label : {static_cast<QWidget *>(allCaption), static_cast<QWidget *>(m_pNumAll),
                           static_cast<QWidget *>(onlineCaption), static_cast<QWidget *>(m_pNumOnline)})
        tools->addWidget(label);
    pageLayout->addWidget(toolbar);

    // Its width is the base of every column share in SetColumnWidths.
    m_pTabFrame = new QWidget;
    m_pTabFrame->setObjectName(QStringLiteral("tabwidget"));
    auto *grid = new QGridLayout(m_pTabFrame);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pTabs = new QTabWidget;
    m_pTabs->setObjectName(QStringLiteral("widgetDevice"));
    m_pTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_pTabs);
    pageLayout->addWidget(m_pTabFrame);

    // All devices: 10 columns with check boxes. Venn: 10 columns without. Olvar: 9 columns, so no
    // Operation column and no row buttons.
    m_pTableAll = newTable(10, true, QStringLiteral("tableAll"));
    m_pTableVenn = newTable(10, false, QStringLiteral("tableVenn"));
    m_pTableOlvar = newTable(9, false, QStringLiteral("tableOlvar"));
    for (CDeviceTableView *table : {m_pTableVenn, m_pTableOlvar})
        table->horizontalHeader()->setHighlightSections(false);

    // The header puts a check box in COL_NO and starts with an ascending indicator on that column.
    m_pHeader = new CCheckBoxHeaderView(COL_NO, Qt::Horizontal, m_pTableAll);
    m_pHeader->setSortIndicator(COL_NO, Qt::AscendingOrder);
    m_pHeader->setSortIndicatorShown(true);
    m_pHeader->setSectionsClickable(true);
    // Only COL_NAME to COL_STATE are listed as sortable.
    for (int column = COL_NAME; column <= COL_STATE; ++column)
        m_pHeader->sortableColumns.append(column);
    // The order is read from the header when the click arrives.
    connect(m_pHeader, &QHeaderView::sectionClicked, m_pTableAll,
            [this](int column) { m_pTableAll->sortByColumn(column, m_pHeader->sortIndicatorOrder()); });
    m_pTableAll->setCheckHeader(m_pHeader);
    // Operation cells for the all-devices table. The first callable makes a cell for a row. The
    // second fits an existing cell to another row and returns false when the row is out of range.
    // The Olvar table has no such map, so its rows have no buttons.
    m_pRowsAll = new CViewRowWidgets(
        m_pTableAll, COL_OPERATION, [this](int row) { return OperationCell(m_pTableAll, row); },
        [this](QWidget *cell, int row) { return ReuseOperationCell(m_pTableAll, row, cell); });
    // The same for the Venn table, whose cells lack the Config button because OperationCell adds
    // it only for the all-devices table.
    m_pRowsVenn = new CViewRowWidgets(
        m_pTableVenn, COL_OPERATION, [this](int row) { return OperationCell(m_pTableVenn, row); },
        [this](QWidget *cell, int row) { return ReuseOperationCell(m_pTableVenn, row, cell); });

    // In the order the tables and panels take the keyboard focus.
    addTablePage(m_pTabs, QStringLiteral("AllDevice"), Tr("Device.All Device"))->addWidget(m_pTableAll);
    // Venn tab: a stack of the login page and then the table page.
    m_pVennSwnd = new QStackedWidget;
    m_pVennSwnd->setObjectName(QStringLiteral("vennSwnd"));
    addTablePage(m_pTabs, QStringLiteral("tab"), Tr("Device.Vennel"))->addWidget(m_pVennSwnd);
    m_pLoginVennel = new CLoginvennel;
    addLoginPage(m_pVennSwnd, QStringLiteral("Page1"), m_pLoginVennel, QStringLiteral("LoginVennel"));
    connect(m_pLoginVennel, &CLoginvennel::sig_LoginSuccess, this, &CDevicesWidget::slot_LoginSuccess);
    // The Venn login can ask for a full refill of every table.
    connect(m_pLoginVennel, &CLoginvennel::sig_updataTable, this, &CDevicesWidget::updateLocalTableWidgetinfo);
    addTablePage(m_pVennSwnd, QStringLiteral("page"))->addWidget(m_pTableVenn);
    // Olvar tab: the same stack. Only its sign-in success is connected.
    m_pOlvarSwnd = new QStackedWidget;
    m_pOlvarSwnd->setObjectName(QStringLiteral("OlvarSwnd"));
    addTablePage(m_pTabs, QStringLiteral("tab_2"), Tr("Device.Olvar Cloud"))->addWidget(m_pOlvarSwnd);
    m_pLoginOlvar = new CLoginOlvar;
    addLoginPage(m_pOlvarSwnd, QStringLiteral("Page1_2"), m_pLoginOlvar, QStringLiteral("LoginOlvar"));
    connect(m_pLoginOlvar, &CLoginOlvar::sig_LoginSuccess, this, &CDevicesWidget::slot_LoginOlvarSuccess);
    addTablePage(m_pOlvarSwnd, QStringLiteral("page_2"))->addWidget(m_pTableOlvar);
    // The page opens on the all-devices tab.
    m_pTabs->setCurrentIndex(0);
}

// Connects the data center's broadcasts to the row-level slots. A group deletion or edit refills
// everything, since rows show group names.
void CDevicesWidget::ConnectMainWindow()
{
    const CBroadcasts *b = CDevicesPageHost::Broadcasts();
    // Without a broadcaster, the page never follows changes made elsewhere.
    if (!b)
        return;
    using T = CDevicesWidget;
    connect(b, &CBroadcasts::sig_AddDevice, this, &T::slot_AddDevice);
    connect(b, &CBroadcasts::sig_DelDevice, this, &T::slot_DelDevice);
    connect(b, &CBroadcasts::sig_DeletingDevices, this, &T::slot_DeletingDevices);
    connect(b, &CBroadcasts::sig_UpdateDevice, this, &T::slot_UpdateDevice);
    connect(b, &CBroadcasts::sig_DelGroupOrg, this, &T::updateLocalTableWidgetinfo);
    connect(b, &CBroadcasts::sig_LoginDevice, this, &T::slot_LonginDevice);
    connect(b, &CBroadcasts::sig_LogoutDevice, this, &T::slot_LongoutDevice);
    connect(b, &CBroadcasts::sig_EditGroupOrg, this, &T::slot_EditGroupOrg);
}

// The base class handles the event first, then the shares are spread over the new width.
void CDevicesWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    SetColumnWidths();
}

// A share is a fraction of the tab frame's width. For example, 0.07 of 900 px gives 63 px; if the
// heading needs 80 px, the column gets 80.
void CDevicesWidget::SetColumnWidths()
{
    const int base = m_pTabFrame->width();
    // A column keeps its share of the page but never less than its heading: on a narrow window the
    // table scrolls rather than cut the headings.
    const auto setWidth = [base](QTableView *table, int column, double share) {
        const QHeaderView *header = table->horizontalHeader();
        const QString heading = table->model()->headerData(column, Qt::Horizontal).toString();
        // The heading's text width plus the header's margin and one pixel on each side.
        const int needed = header->fontMetrics().horizontalAdvance(heading)
            + 2 * (header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 1);
        table->setColumnWidth(column, qMax(int(base * share), needed));
    };
    // Ten columns each for the all-devices and Venn tables, matching newTable. The Olvar loop
    // below covers its nine.
    for (int column = 0; column < 10; ++column) {
        setWidth(m_pTableAll, column, kWidths[column]);
        setWidth(m_pTableVenn, column, kWidths[column]);
    }
    for (int column = 0; column < 9; ++column)
        setWidth(m_pTableOlvar, column, kOlvarWidths[column]);
}

// ---- Filling the tables ----

bool CDevicesWidget::GroupName(int groupId, QString *name)
{
    // Returns false when the data center has no such group. The name is written only on success
    // and only when `name` is given, so a null `name` just tests that the group exists.
    GroupOrgRecord group;
    if (CDataCenter::GetInstance()->GetGroupOrg(groupId, &group) != 0)
        return false;
    if (name)
        *name = QString::fromUtf8(FieldText(group.szName));
    return true;
}

// A refill run to its end in one go. With a deadline that never expires, the first step makes
// every row and returns true, and the second swaps them in and returns false. With no devices at
// all, the first step already finishes.
void CDevicesWidget::updateLocalTableWidgetinfo()
{
    BeginRefill();
    while (RefillStep(QDeadlineTimer(QDeadlineTimer::Forever))) {
    }
}

void CDevicesWidget::BeginRefill()
{
    // While this is set, device news is queued in m_refillNews as well as shown, so that it can be
    // replayed on the new rows.
    m_bRefilling = true;
    m_refillNews.clear();
    // The ids as they are now. A device deleted before its turn is skipped when its lookup fails.
    m_refillIds = CDataCenter::GetInstance()->DeviceIds();
    m_nRefillNext = 0;
    // One vector of rows per table kind, indexed by CDeviceRowTexts::Table.
    for (std::vector<CDeviceTableModel::Row> &rows : m_refillRows)
        rows.clear();
    // Most devices are listed in the all-devices table: one allocation rather than a copy at each growth.
    m_refillRows[CDeviceRowTexts::TABLE_ALL].reserve(size_t(m_refillIds.size()));
    // The group cache and the online set start empty for each refill.
    m_refillGroups.clear();
    m_refillNoGroups.clear();
    m_refillOnline.clear();
}

// Phase one makes rows for the remaining ids until the deadline expires, then returns true. Phase
// two, in a call of its own, hands the rows to the models, replays the queued news, lays out the
// tables and shows the counts, then returns false.
bool CDevicesWidget::RefillStep(const QDeadlineTimer &deadline)
{
    // A refill of its own (a group edited) may have run to its end meanwhile.
    if (!m_bRefilling)
        return false;
    // The rows are shown in a step of their own, not after a slice's worth of rows made.
    const bool making = m_nRefillNext < m_refillIds.size();
    // The deadline is read only every 16 devices.
    while (m_nRefillNext < m_refillIds.size()) {
        // m_nRefillNext counts the ids already handled. ImportFile's progress reads it.
        const int id = m_refillIds.at(m_nRefillNext++);
        // The device may have gone since the ids were taken; it then gets no row.
        const CDeviceRef device{id};
        if (device) {
            const int groupId = device->OrgID;
            // Each group id is looked up in the data center at most once per refill. Found names
            // go into m_refillGroups, missing ids into m_refillNoGroups.
            auto group = m_refillGroups.constFind(groupId);
            if (group == m_refillGroups.constEnd() && !m_refillNoGroups.contains(groupId)) {
                QString name;
                if (GroupName(groupId, &name))
                    group = m_refillGroups.insert(groupId, name);
                else
                    m_refillNoGroups.insert(groupId);
            }
            // A device whose group does not exist gets no row, as in AppendDevice.
            if (group != m_refillGroups.constEnd()) {
                // The device's bIp picks the table its row goes to.
                const CDeviceRowTexts::Table kind = CDeviceRowTexts::TableOf(device->bIp);
                bool online = false;
                m_refillRows[kind].push_back(MakeRow(kind, *device.get(), *group, &online));
                // Counted now, while the row reads the device, rather than in a walk of every row at the end.
                if (online && kind == CDeviceRowTexts::TABLE_ALL)
                    m_refillOnline.insert(id);
            }
        }
        // For example, after ids 0 to 15 the counter is 16 and the deadline is read. If it has
        // expired, the loop stops and the call returns true with more rows to make.
        if (m_nRefillNext % 16 == 0 && deadline.hasExpired())
            break;
    }
    // `making` was taken before the loop, so the step that makes the last rows still returns true,
    // and the rows are shown only by the next call.
    if (making)
        return true;
    // The refill is over before the news is replayed, so the replay is not queued again.
    m_bRefilling = false;
    m_refillIds.clear();
    m_refillGroups.clear();
    m_refillNoGroups.clear();
    // Kinds 0 to 2 are the three tables. Each model takes its vector whole.
    for (int kind = 0; kind < 3; ++kind)
        ModelOf(TableOf(CDeviceRowTexts::Table(kind)))->Reset(std::move(m_refillRows[kind]));
    // The online set made with the rows becomes the counted set, and the refill's set is left
    // empty.
    m_countedOnline = std::exchange(m_refillOnline, {});
    // A row made before its device's news holds what the device was then.
    const QVector<QPair<long, RefillNews>> news = std::exchange(m_refillNews, {});
    // While the news is replayed, ShowOnlineCount does nothing; the set is corrected device by
    // device below instead of by a walk of every row.
    m_bCountLater = true;
    for (const QPair<long, RefillNews> &item : news) {
        if (item.second == NEWS_UPDATED)
            slot_UpdateDevice(item.first);
        else
            ShowLoginState(item.first, item.second == NEWS_LOGGED_IN);
    }
    // For example, a device that logged out during the refill was counted when its row was made.
    // RecountDevice now finds it not online and drops it from the set.
    m_bCountLater = false;
    // Only a device with news can count otherwise than when its row was made: every change of its
    // state is told to the page.
    for (const QPair<long, RefillNews> &item : news)
        RecountDevice(item.first);
    // Laid out now rather than at the next event loop turn.
    for (CDeviceTableView *table : {m_pTableAll, m_pTableVenn, m_pTableOlvar})
        table->doItemsLayout();
    RefreshAllCount();
    // The size of the counted set, without a walk of the rows.
    m_pNumOnline->setText(QString::number(m_countedOnline.size()));
    return false;
}

// Any kind other than Venn or Olvar maps to the all-devices table.
CDeviceTableView *CDevicesWidget::TableOf(CDeviceRowTexts::Table kind) const
{
    switch (kind) {
    case CDeviceRowTexts::TABLE_VENN: return m_pTableVenn;
    case CDeviceRowTexts::TABLE_OLVAR: return m_pTableOlvar;
    default: return m_pTableAll;
    }
}

CDeviceTableModel *CDevicesWidget::ModelOf(const CDeviceTableView *table)
{
    return table->deviceModel();
}

// The model's id of the row, cast to int as the device lookups take it.
int CDevicesWidget::DeviceIdAt(const CDeviceTableView *table, int row)
{
    return int(ModelOf(table)->Id(row));
}

// A device whose group does not exist gets no row.
void CDevicesWidget::AppendDevice(DEVICE_INFO *device)
{
    // The group's name is fetched for the row and also tells whether the group exists.
    QString groupName;
    if (!GroupName(device->OrgID, &groupName))
        return;
    const CDeviceRowTexts::Table kind = CDeviceRowTexts::TableOf(device->bIp);
    CDeviceTableView *table = TableOf(kind);
    // Appended at the end of its model, so the new row is the table's last.
    ModelOf(table)->Append(MakeRow(kind, *device, groupName));
    // Only the all-devices and Venn tables make a cell for the new row.
    if (CViewRowWidgets *cells = RowWidgetsOf(table))
        cells->ensure(table->rowCount() - 1);
}

// Makes the Operation cell of `row`, or none when the row is out of range. The buttons' clicks are
// connected without the row, because a cell may later serve another row. The slots find the row
// from the clicked button through RowOfButton.
QWidget *CDevicesWidget::OperationCell(CDeviceTableView *table, int row)
{
    if (row < 0 || row >= table->rowCount())
        return nullptr;
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page's sheet names each button's pictures.
    auto addButton = [layout](const char *name, const QString &tip) {
        auto *button = new CStripButton;
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumSize(18, 18);
        button->setMaximumSize(18, 18);
        button->setToolTip(tip);
        layout->addWidget(button);
        return button;
    };
    // The buttons' object names are what ShowButtons and the sheet look them up by.
    QPushButton *modify = addButton("btnModify", Tr("Device.Modify"));
    connect(modify, &QPushButton::clicked, this, &CDevicesWidget::btnModify_click);
    // The Config button exists only in cells of the all-devices table.
    if (table == m_pTableAll) {
        QPushButton *config = addButton("btnConfig", Tr("Device.Go to device config"));
        connect(config, &QPushButton::clicked, this, &CDevicesWidget::btnConfig_click);
    }
    // Checkable so that its checked state can show whether the device is logged in. Its tip is set
    // by ShowButtons.
    QPushButton *login = addButton("btnLogin", QString());
    login->setCheckable(true);
    connect(login, &QPushButton::clicked, this, &CDevicesWidget::btnLogInOrOut_click);
    QPushButton *remove = addButton("btndelete", Tr("Device.Delete"));
    connect(remove, &QPushButton::clicked, this, &CDevicesWidget::btnDelete_click);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The new cell takes the row's flags at once.
    ShowButtons(table, row, cell);
    return cell;
}

// Fits a cell made for another row to `row`. Returns false when there is no such row.
bool CDevicesWidget::ReuseOperationCell(const CDeviceTableView *table, int row, QWidget *cell)
{
    if (row < 0 || row >= table->rowCount())
        return false;
    ShowButtons(table, row, cell);
    return true;
}

CViewRowWidgets *CDevicesWidget::RowWidgetsOf(const CDeviceTableView *table) const
{
    // The Olvar table has no cell map, so this returns nullptr for it.
    return table == m_pTableAll ? m_pRowsAll : table == m_pTableVenn ? m_pRowsVenn : nullptr;
}

// Stores new flags for a row and shows them on its cell if it has one. Rows of a table without
// cells are left as they are.
void CDevicesWidget::SetButtons(CDeviceTableView *table, int row, bool loggedIn, bool configAllowed)
{
    CViewRowWidgets *cells = RowWidgetsOf(table);
    if (!cells)
        return;
    CDeviceTableModel *rows = ModelOf(table);
    // BUTTON_CONFIG_SHOWN is kept from the row, while the other two are replaced. For example,
    // SHOWN|LOGGED_IN with loggedIn and configAllowed false becomes SHOWN.
    const int flags = (rows->At(row).buttons & BUTTON_CONFIG_SHOWN) | (loggedIn ? BUTTON_LOGGED_IN : 0)
        | (configAllowed ? BUTTON_CONFIG_ALLOWED : 0);
    rows->SetButtons(row, flags);
    // A row may have no cell made, in which case only the model keeps the flags.
    if (QWidget *cell = cells->widgetAt(row))
        ShowButtons(table, row, cell);
}

// Applies a row's flags to its cell's buttons.
void CDevicesWidget::ShowButtons(const CDeviceTableView *table, int row, QWidget *cell)
{
    const int flags = ModelOf(table)->At(row).buttons;
    // Venn cells have no Config button, so that lookup finds nothing there.
    if (auto *config = cell->findChild<QPushButton *>(QStringLiteral("btnConfig"))) {
        config->setEnabled(flags & BUTTON_CONFIG_ALLOWED);
        config->setVisible(flags & BUTTON_CONFIG_SHOWN);
    }
    // Checked means logged in, and the tip names the action a click would take.
    if (auto *login = cell->findChild<QPushButton *>(QStringLiteral("btnLogin"))) {
        const bool loggedIn = flags & BUTTON_LOGGED_IN;
        login->setChecked(loggedIn);
        login->setToolTip(Tr(loggedIn ? "Device.LogOut" : "Device.Login"));
    }
}

// Builds one table row from a device record. When `countsOnline` is given, it also reports whether
// the device counts as online.
CDeviceTableModel::Row CDevicesWidget::MakeRow(CDeviceRowTexts::Table kind, const DEVICE_INFO &device,
                                               const QString &groupName, bool *countsOnline) const
{
    // The login module writes the login fields while the row is made: read them under the
    // record's lock.
    const DEVICE_INFO::FieldLock fields(device);
    // Read under the same lock as the row's state, so the count and the shown state agree.
    if (countsOnline)
        *countsOnline = CDeviceRowTexts::CountsOnline(device.loginState);
    CDeviceTableModel::Row row = CDeviceTableModel::RowOf(device, groupName);
    const CDeviceRowTexts::State shown = CDeviceRowTexts::StateOf(kind, device.loginState, device.loginHandle, true);
    row.stateKey = shown.key;
    row.online = shown.online;
    // The Config button's place follows the rights of the row's making, as its enabled state does.
    if (kind == CDeviceRowTexts::TABLE_ALL && (CAppContext::GetInstance()->m_nMenuRights & MENU_RIGHT_DEVICE_CFG))
        row.buttons |= BUTTON_CONFIG_SHOWN;
    // Olvar rows carry neither the logged-in nor the config-allowed flag.
    if (kind != CDeviceRowTexts::TABLE_OLVAR)
        row.buttons |= (device.loginHandle != 0 ? BUTTON_LOGGED_IN : 0)
            | (CDeviceRowTexts::CanConfigure(device) ? BUTTON_CONFIG_ALLOWED : 0);
    return row;
}

// Sets a row's state key and online mark, as StateOf reads them for this table's kind.
void CDevicesWidget::SetStateCell(CDeviceTableView *table, int row, int state, int loginHandle, bool built)
{
    // The kind whose table this is.
    CDeviceRowTexts::Table kind = CDeviceRowTexts::TABLE_ALL;
    // A table that is neither Venn nor Olvar is taken as the all-devices table.
    for (CDeviceRowTexts::Table other : {CDeviceRowTexts::TABLE_VENN, CDeviceRowTexts::TABLE_OLVAR})
        if (TableOf(other) == table)
            kind = other;
    const CDeviceRowTexts::State shown = CDeviceRowTexts::StateOf(kind, state, loginHandle, built);
    ModelOf(table)->SetState(row, shown.key, shown.online);
}

// The row of `devId` in `table`, negative when it is not listed. Callers test for `< 0`.
int CDevicesWidget::FindRow(const CDeviceTableView *table, long devId) const
{
    // Any table other than the all-devices and Venn tables uses the Olvar index.
    const CDeviceRowIndex *rows = table == m_pTableAll ? m_pIndexAll
        : table == m_pTableVenn                        ? m_pIndexVenn
                                                       : m_pIndexOlvar;
    return rows->Row(devId);
}

int CDevicesWidget::FindAllRow(long devId) const
{
    return FindRow(m_pTableAll, devId);
}

int CDevicesWidget::FindVennRow(long devId) const
{
    return FindRow(m_pTableVenn, devId);
}

int CDevicesWidget::FindOlvarRow(long devId) const
{
    return FindRow(m_pTableOlvar, devId);
}

// Walks every row of the all-devices table, with a device lookup and a lock each. When `counted`
// is given, it is rebuilt as the set of counted ids.
int CDevicesWidget::GetOnlineCount(QSet<qint64> *counted) const
{
    if (counted)
        counted->clear();
    int count = 0;
    for (int row = 0; row < m_pTableAll->rowCount(); ++row) {
        const CDeviceRef device(DeviceIdAt(m_pTableAll, row));
        if (!device)
            continue;
        // The login state is read under the record's lock, as in MakeRow.
        DEVICE_INFO::FieldLock fields(*device.get());
        if (!CDeviceRowTexts::CountsOnline(device->loginState))
            continue;
        ++count;
        if (counted)
            counted->insert(device->ID);
    }
    return count;
}

// Brings one device's place in the counted set up to date. Only a device listed in the all-devices
// table, still found and counting as online is kept in the set.
void CDevicesWidget::RecountDevice(qint64 devId)
{
    bool online = false;
    if (FindRow(m_pTableAll, long(devId)) >= 0)
        if (const CDeviceRef device{int(devId)}) {
            const DEVICE_INFO::FieldLock fields(*device.get());
            online = CDeviceRowTexts::CountsOnline(device->loginState);
        }
    if (online)
        m_countedOnline.insert(devId);
    else
        m_countedOnline.remove(devId);
}

// Called after a change that may move the online count. A count already delayed is not restarted,
// so it runs COUNT_DELAY_MS after the first news. For example, at 5000 rows, 500 logins within
// that time give one walk instead of 500.
void CDevicesWidget::ShowOnlineCount()
{
    // Set only while RefillStep replays its queued news.
    if (m_bCountLater)
        return;
    if (m_pTableAll->rowCount() <= COUNT_AT_ONCE_ROWS)
        CountOnlineNow();
    else if (!m_pCountTimer->isActive())
        m_pCountTimer->start();
}

void CDevicesWidget::CountOnlineNow()
{
    // A count run now also cancels one pending on the timer.
    m_pCountTimer->stop();
    m_pNumOnline->setText(QString::number(GetOnlineCount(&m_countedOnline)));
}

void CDevicesWidget::RefreshAllCount()
{
    // The total is the all-devices table's row count.
    m_pNumAll->setText(QString::number(m_pTableAll->rowCount()));
}

// ---- Following the model ----

void CDevicesWidget::slot_AddDevice(long devId)
{
    // During an import, rows are not added one by one. ImportFile refills all tables afterwards
    // when this flag is set.
    if (m_bImporting) {
        m_bRowsBehind = true;
        return;
    }
    // A device no longer found adds nothing, but the layout and total still run.
    if (const CDeviceRef device{int(devId)})
        AppendDevice(device.get());
    m_pTableAll->doItemsLayout();
    RefreshAllCount();
}

// Removes the device's row from the one table its bIp selects.
void CDevicesWidget::slot_DelDevice(long devId, long)
{
    if (m_bImporting) {
        m_bRowsBehind = true;
        return;
    }
    // The record must still be found for its table to be known; otherwise nothing is removed.
    const CDeviceRef device{int(devId)};
    if (!device)
        return;
    // Only that table is searched.
    CDeviceTableView *table = TableOf(CDeviceRowTexts::TableOf(device->bIp));
    const int row = FindRow(table, devId);
    if (row >= 0)
        ModelOf(table)->Remove(row);
    RefreshAllCount();
    ShowOnlineCount();
}

// Removes a whole batch of rows by id from all three tables in one pass.
void CDevicesWidget::slot_DeletingDevices(const QList<int> &devIds)
{
    if (m_bImporting) {
        m_bRowsBehind = true;
        return;
    }
    // Ids are widened to qint64 for the models' lookup.
    QSet<qint64> ids;
    for (int id : devIds)
        ids.insert(id);
    // Each one's own signal then finds no row.
    for (CDeviceTableView *table : {m_pTableAll, m_pTableVenn, m_pTableOlvar})
        ModelOf(table)->RemoveIds(ids);
    RefreshAllCount();
    ShowOnlineCount();
}

// Refreshes the device's row, state and buttons in whichever tables list it, then updates the
// online count if needed. During a refill the news is also queued, since the new rows may have
// been made before it.
void CDevicesWidget::slot_UpdateDevice(long devId)
{
    if (m_bRefilling)
        m_refillNews.append({devId, NEWS_UPDATED});
    // When the device is not found, no row changes and a recount is asked for.
    const CDeviceRef found{int(devId)};
    if (found) {
        DEVICE_INFO device;
        device.Clear();
        device.Assign(*found.get());
        QString groupName;
        // The result is ignored: a device whose group is gone shows an empty group name.
        GroupName(device.OrgID, &groupName);
        // A device's row may be in any of the tables, so all three are searched.
        for (CDeviceTableView *table : {m_pTableAll, m_pTableVenn, m_pTableOlvar}) {
            const int row = FindRow(table, devId);
            if (row < 0)
                continue;
            // The row's texts and buttons come from the record, while BUTTON_CONFIG_SHOWN keeps
            // the value set when the row was made.
            ModelOf(table)->Update(row, CDeviceTableModel::RowOf(device, groupName));
            SetStateCell(table, row, device.loginState, device.loginHandle, false);
            SetButtons(table, row, device.loginHandle != 0, CDeviceRowTexts::CanConfigure(device));
        }
        // A recount walks every row: only a device that went from counted to not, or back, needs one
        // (a failed login of an offline device changes its state but not the count).
        if (CDeviceRowTexts::CountsOnline(device.loginState) == m_countedOnline.contains(devId))
            return;
    }
    // For example, a counted device that went offline reaches here. So does one still counted
    // while its record says otherwise, and one no longer found.
    ShowOnlineCount();
}

void CDevicesWidget::slot_LonginDevice(long devId)
{
    ShowLoginState(devId, true);
}

void CDevicesWidget::slot_LongoutDevice(long devId, long)
{
    ShowLoginState(devId, false);
}

// The first table that lists the device shows it logged in or out, whatever its state code.
void CDevicesWidget::ShowLoginState(long devId, bool loggedIn)
{
    // Queued during a refill, so that the new rows get the state too.
    if (m_bRefilling)
        m_refillNews.append({devId, loggedIn ? NEWS_LOGGED_IN : NEWS_LOGGED_OUT});
    // The loop stops at the first table listing the device, and only a change in the all-devices
    // table can move the online count.
    for (CDeviceTableView *table : {m_pTableAll, m_pTableVenn, m_pTableOlvar}) {
        const int row = FindRow(table, devId);
        if (row < 0)
            continue;
        // The state code and login handle passed here are fixed values chosen only by `loggedIn`.
        SetStateCell(table, row, loggedIn ? 11 : 0, loggedIn ? 1 : 0, true);
        SetButtons(table, row, loggedIn, loggedIn);
        if (table == m_pTableAll)
            ShowOnlineCount();
        return;
    }
}

// Group names appear in every row, so an edited group refills all tables.
void CDevicesWidget::slot_EditGroupOrg(long)
{
    updateLocalTableWidgetinfo();
}

// After a Venn sign-in, the tab switches to its table page (index 1), the app is marked signed in
// to the cloud, and the tables are refilled.
void CDevicesWidget::slot_LoginSuccess()
{
    m_pVennSwnd->setCurrentIndex(1);
    CAppContext::GetInstance()->m_bCloudLogin = true;
    updateLocalTableWidgetinfo();
}

// After an Olvar sign-in, the tab switches to its table page and the tables are refilled. The
// cloud flag is left untouched.
void CDevicesWidget::slot_LoginOlvarSuccess()
{
    m_pOlvarSwnd->setCurrentIndex(1);
    updateLocalTableWidgetinfo();
}

// ---- Commands ----

bool CDevicesWidget::RowOfButton(QObject *button, CDeviceTableView **table, int *row) const
{
    // Finds the table and row of a clicked cell button by asking the all-devices and Venn cell
    // maps. The outputs are written only when one of them knows the widget.
    auto *widget = qobject_cast<QWidget *>(button);
    if (!widget)
        return false;
    for (CDeviceTableView *candidate : {m_pTableAll, m_pTableVenn}) {
        const int r = RowWidgetsOf(candidate)->rowOf(widget);
        if (r >= 0) {
            *table = candidate;
            *row = r;
            return true;
        }
    }
    return false;
}

// The host must agree to a change before the dialog opens. InitDevice with no record opens it for
// a new device.
void CDevicesWidget::btnAdd_click()
{
    CDevicesPageHost *host = CDevicesPageHost::Get();
    // Without a host, nothing opens.
    if (!host || !host->AskToChange(Tr("Device.Add")))
        return;
    CDeviceAddDialog dialog;
    dialog.InitDevice(0, nullptr);
    dialog.resize(468, 387);
    dialog.exec();
}

void CDevicesWidget::btnAutoSearch_click()
{
    // Modal but not run in a loop of its own: the search answers arrive while it shows. It goes
    // when it closes, so that no answer reaches a dialog nobody sees.
    auto *dialog = new CDeviceSearchDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(717, 455);
    dialog->setModal(true);
    dialog->show();
}

// Opens the add dialog on the clicked row's device, after the host agrees to a change.
void CDevicesWidget::btnModify_click()
{
    CDeviceTableView *table = nullptr;
    int row = -1;
    if (!RowOfButton(sender(), &table, &row))
        return;
    CDevicesPageHost *host = CDevicesPageHost::Get();
    // The id is read from the row before the host's question.
    const CDeviceRef device(DeviceIdAt(table, row));
    if (!device || !host || !host->AskToChange(Tr("Device.Modify")))
        return;
    CDeviceAddDialog dialog;
    dialog.InitDevice(0, device.get());
    dialog.resize(468, 387);
    dialog.exec();
}

// Selects the clicked row, then either sends the bare configuration request or asks the host to
// show the device's remote configuration. The wait cursor stays on for the call.
void CDevicesWidget::btnConfig_click()
{
    CDeviceTableView *table = nullptr;
    int row = -1;
    if (!RowOfButton(sender(), &table, &row))
        return;
    table->selectRow(row);
    // The device is taken from the row that the selection just made current.
    const CDeviceRef device(DeviceIdAt(table, table->currentIndex().row()));
    if (!device)
        return;
    setCursor(Qt::WaitCursor);
    // A device of this DevFac opens no configuration page.
    if (device->DevFac == CONFIG_BY_REQUEST_FAC) {
        // This adapter configures itself on a bare request; no page opens.
        CConfigureHandle::GetInstance()->GetDeviceConfig(device->ID, 0, 0, 0, nullptr, 0);
    } else if (CDevicesPageHost *host = CDevicesPageHost::Get()) {
        host->ShowRemoteConfigure(device.get());
    }
    setCursor(Qt::ArrowCursor);
}

// Asks the engine to log the row's device out or in, while the button keeps showing the current
// state.
void CDevicesWidget::btnLogInOrOut_click()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    CDeviceTableView *table = nullptr;
    int row = -1;
    if (!button || !RowOfButton(button, &table, &row))
        return;
    // The button shows the device's state, which only the engine's answer changes.
    button->setChecked(!button->isChecked());
    const int devId = DeviceIdAt(table, row);
    // Qt toggles a checkable button before `clicked` is sent, and the line above toggles it back.
    // For example, a logged-in device's button is checked; the click unchecks it, it is checked
    // again, and LogoutDevice is called.
    if (button->isChecked())
        CRealPlayHandle::GetInstance()->LogoutDevice(devId);
    else
        CRealPlayHandle::GetInstance()->LoginDevice(devId);
}

// Deletes the clicked row's device after the host and the operator agree. An all-devices row goes
// through the host's DeleteDevices; a Venn row is sent to the logic as a cloud deletion carrying
// the device's Adress.
void CDevicesWidget::btnDelete_click()
{
    CDeviceTableView *table = nullptr;
    int row = -1;
    if (!RowOfButton(sender(), &table, &row))
        return;
    CDevicesPageHost *host = CDevicesPageHost::Get();
    if (!host || !host->AskToChange(Tr("Device.Delete")))
        return;
    // The device is the row's now; rows may come and go while the question is open (a cloud
    // sign-in's slices), so what goes after it is this device, by id.
    const int devId = DeviceIdAt(table, row);
    if (InformationBox::Ask(Tr("Device.Are you sure to delete the device?")) != 1)
        return;
    // Rows of the all-devices table are local devices, deleted by id.
    if (table == m_pTableAll) {
        host->DeleteDevices({devId});
        return;
    }
    const CDeviceRef device(devId);
    if (!device)
        return;
    // The cloud deletion names the device by its Adress. The copy is limited to the smaller of the
    // two fields.
    Inner_Msg_t msg;
    msg.msgId = MSG_CLOUD_DEL_DEVICE;
    msg.kind = MSG_KIND_NOTIFY;
    std::memcpy(msg.text[0], device->Adress, std::min(sizeof msg.text[0], sizeof device->Adress));
    host->PostLogicMsg(&msg);
}

QString CDevicesWidget::DeleteLogText(const DEVICE_INFO &device)
{
    // A domain name is the device's address too; every cloud kind is named by its id.
    if (device.bIp <= 1)
        return Tr("Device.Del device,Ip:") + QString::fromUtf8(FieldText(device.Adress));
    // bIp 0 or 1 names the device by Adress, 2 by serial from MAC, and any higher value by cloud
    // id, also from MAC.
    if (device.bIp == 2)
        return Tr("Device.Del device,Serial:") + QString::fromUtf8(FieldText(device.MAC));
    return Tr("Device.Del device,CloudID:") + QString::fromUtf8(FieldText(device.MAC));
}

// Deletes every checked row of the all-devices table after the host and the operator agree.
void CDevicesWidget::btnCheckDelete_click()
{
    CDevicesPageHost *host = CDevicesPageHost::Get();
    if (!host || !host->AskToChange(Tr("Device.Delete")))
        return;
    QList<int> ids;
    const CDeviceTableModel *all = ModelOf(m_pTableAll);
    // Walked from the last row up, so ids are listed in descending row order. With nothing
    // checked, the question is still asked and an empty list is passed.
    for (int row = m_pTableAll->rowCount() - 1; row >= 0; --row)
        if (all->IsChecked(row))
            ids << DeviceIdAt(m_pTableAll, row);
    if (InformationBox::Ask(Tr("Device.Are you sure to delete the device?")) != 1)
        return;
    host->DeleteDevices(ids);
}

// Asks for a target path and writes the device list there on a worker thread, while a local event
// loop keeps the window responsive. The outcome is then reported.
void CDevicesWidget::btnBackup_click()
{
    CDeviceExport dialog;
    dialog.resize(419, 238);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Ciphered and written off the GUI thread from a copy of the list, so that the window answers
    // meanwhile; the command is not offered again until the file is done.
    const QPointer<CDevicesWidget> self(this);
    // Disabled until the write returns, so that a second backup cannot start meanwhile.
    m_pBtnBackup->setEnabled(false);
    QFutureWatcher<CDeviceListFile::ExportResult> writing;
    QEventLoop loop;
    connect(&writing, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // The snapshot is taken here on the GUI thread as the call's argument, and only the write runs
    // on the worker.
    writing.setFuture(QtConcurrent::run(&CDeviceListFile::Write, dialog.GetLocalPath(), CDeviceListFile::Snapshot()));
    // Events are handled while the write runs, so the page may be deleted before this returns.
    loop.exec();
    // `self` is null if the page went meanwhile; nothing more is done then.
    if (!self)
        return;
    m_pBtnBackup->setEnabled(true);
    // A file that could not be written is said so, not passed over in silence.
    if (writing.result() == CDeviceListFile::EXPORTED)
        InformationBox::Tell(Tr("Device.Successfully exported device config filr!"));
    else
        InformationBox::Show(CDeviceListFile::ExportFailure(writing.result()));
}

// After the host agrees and the import dialog is accepted, the file tab (index 0) imports a local
// file. Any other tab sends the entered user name and password to the logic as an import request.
void CDevicesWidget::btnImport_click()
{
    CDevicesPageHost *host = CDevicesPageHost::Get();
    if (!host || !host->AskToChange(Tr("Device.Import")))
        return;
    CDeviceImport dialog;
    dialog.resize(419, 238);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.GetTabIndex() != 0) {
        Inner_Msg_t msg;
        msg.msgId = MSG_QV_IMPORT;
        msg.kind = MSG_KIND_NOTIFY;
        const QByteArray user = dialog.GetUserName().toUtf8(), password = dialog.GetPassword().toUtf8();
        // Each text is copied within its field's size by CopyBounded.
        CopyBounded(msg.text[0], sizeof msg.text[0], user.constData(), size_t(user.size()));
        CopyBounded(msg.text[1], sizeof msg.text[1], password.constData(), size_t(password.size()));
        host->PostLogicMsg(&msg);
        return;
    }
    ImportFile(dialog.GetLocalPath());
}

// Imports a device file under a progress dialog. Add and delete broadcasts meanwhile only set
// m_bRowsBehind, and each time that flag is set the tables are refilled under the same dialog. The
// operator is then told the import's result.
void CDevicesWidget::ImportFile(const QString &path)
{
    CDeviceListImport import(path);
    const QPointer<CDevicesWidget> self(this);
    // Holds back row-by-row changes until the import and any refills are done.
    m_bImporting = true;
    m_bRowsBehind = false;
    {
        // The progress dialog lives only inside this block.
        CDeviceImportProgress progress(CDeviceListImport::PROGRESS_MAX);
        // The import runs in steps bounded by the dialog's deadline, and the operator can cancel
        // it.
        progress.Run([&import](const QDeadlineTimer &deadline) { return import.Step(deadline); },
                     [&import] { return import.Progress(); }, [&import] { import.Cancel(); });
        // Filled anew while additions or deletions came in meanwhile; not to be cancelled. The
        // tables keep their rows until the new ones are all made.
        while (self && m_bRowsBehind) {
            // Cleared before the refill: news during the refill sets it again, since m_bImporting
            // is still on, and the loop refills once more.
            m_bRowsBehind = false;
            BeginRefill();
            // No cancel is offered, so a refill always runs to its end.
            progress.Run([this](const QDeadlineTimer &deadline) { return RefillStep(deadline); },
                         [this] {
                             // The share of ids handled, scaled to PROGRESS_MAX. The product is
                             // taken in qint64, and a list of no devices divides by 1 instead of
                             // 0. For example, 1500 of 3000 ids gives half of PROGRESS_MAX.
                             return int(qint64(CDeviceListImport::PROGRESS_MAX) * m_nRefillNext
                                        / std::max(1, m_refillIds.size()));
                         },
                         nullptr);
        }
    }
    // If the page went during the dialogs, nothing more is done.
    if (!self)
        return;
    m_bImporting = false;
    bool warning = false;
    // The text to tell the operator, empty when the import was cancelled. `warning` tells whether
    // it reports a problem.
    const QString told = import.Told(&warning);
    if (told.isEmpty()) // cancelled: the operator knows
        return;
    // A problem is shown with Show, a plain result with Tell.
    if (warning)
        InformationBox::Show(told);
    else
        InformationBox::Tell(told);
}

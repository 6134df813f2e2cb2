#pragma once

#include "pages/devices/CDeviceRowTexts.h"
#include "pages/devices/CDeviceTableModel.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <vector>

struct DEVICE_INFO;
class QDeadlineTimer;
class CCheckBoxHeaderView;
class CDeviceRowIndex;
class CIconButton;
class CLoginOlvar;
class CLoginvennel;
class CDeviceTableView;
class CViewRowWidgets;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;

// The device list page (page kind 12): every device of the model in three tables (all devices,
// the Vennel and the Olvar Cloud account's devices), the toolbar, the two counts, and the rows kept
// in step with the main window's device signals. The cloud tabs show their login page until the
// account login succeeds. GUI thread only.
class CDevicesWidget : public QWidget
{
    Q_OBJECT
public:
    enum Column {
        COL_NO = CDeviceTableModel::COL_NO,
        COL_NAME = CDeviceTableModel::COL_NAME,
        COL_ADDRESS = CDeviceTableModel::COL_ADDRESS,
        COL_MODEL = CDeviceTableModel::COL_MODEL,
        COL_TYPE = CDeviceTableModel::COL_TYPE,
        COL_PORT = CDeviceTableModel::COL_PORT,
        COL_MAC = CDeviceTableModel::COL_MAC,
        COL_GROUP = CDeviceTableModel::COL_GROUP,
        COL_STATE = CDeviceTableModel::COL_STATE,
        COL_OPERATION
    };
    // Data roles that the row commands rely on; above Qt's own, which the views read.
    // ROLE_BUTTONS (state column) holds the flags that decide the row's buttons.
    enum { ROLE_ID = CDeviceTableModel::ROLE_ID, ROLE_BUTTONS = CDeviceTableModel::ROLE_BUTTONS };
    enum ButtonFlag { BUTTON_LOGGED_IN = 1, BUTTON_CONFIG_ALLOWED = 2, BUTTON_CONFIG_SHOWN = 4 };

    explicit CDevicesWidget(QWidget *parent = nullptr);
    ~CDevicesWidget() override;

    QTabWidget *tabs() const { return m_pTabs; }
    CDeviceTableView *tableAll() const { return m_pTableAll; }
    CDeviceTableView *tableVenn() const { return m_pTableVenn; }
    CDeviceTableView *tableOlvar() const { return m_pTableOlvar; }
    CCheckBoxHeaderView *checkHeader() const { return m_pHeader; }
    QStackedWidget *vennPages() const { return m_pVennSwnd; }
    QStackedWidget *olvarPages() const { return m_pOlvarSwnd; }
    CLoginvennel *vennLogin() const { return m_pLoginVennel; }
    CLoginOlvar *olvarLogin() const { return m_pLoginOlvar; }
    QLabel *allCount() const { return m_pNumAll; }
    QLabel *onlineCount() const { return m_pNumOnline; }
    QWidget *tabWidgetFrame() const { return m_pTabFrame; }
    CIconButton *addButton() const { return m_pBtnAdd; }

    int FindAllRow(long devId) const;
    int FindVennRow(long devId) const;
    int FindOlvarRow(long devId) const;
    // The devices of the all-devices table that count as online; `counted` (may be null) gets their ids.
    int GetOnlineCount(QSet<qint64> *counted = nullptr) const;
    void SetColumnWidths();
    // The operation log's text for a deleted device.
    static QString DeleteLogText(const DEVICE_INFO &device);

public slots:
    void updateLocalTableWidgetinfo();
    void btnAutoSearch_click();
    void btnAdd_click();
    void btnDelete_click();
    void btnLogInOrOut_click();
    void btnCheckDelete_click();
    void btnImport_click();
    void btnBackup_click();
    void btnModify_click();
    void btnConfig_click();
    void slot_UpdateDevice(long devId);
    void slot_LonginDevice(long devId);
    void slot_LongoutDevice(long devId, long groupId);
    void slot_EditGroupOrg(long groupId);
    void slot_LoginSuccess();
    void slot_AddDevice(long devId);
    void slot_DelDevice(long devId, long groupId);
    // Several devices about to be deleted: their rows go in one pass per table.
    void slot_DeletingDevices(const QList<int> &devIds);
    void slot_LoginOlvarSuccess();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildForm();
    void ConnectMainWindow();
    // The table that lists devices of that kind.
    CDeviceTableView *TableOf(CDeviceRowTexts::Table kind) const;
    static CDeviceTableModel *ModelOf(const CDeviceTableView *table);
    void AppendDevice(DEVICE_INFO *device);
    // A row of the table of `kind` as the device stands now; `countsOnline` (may be null) gets
    // whether the device counts as online, read with the row's fields.
    CDeviceTableModel::Row MakeRow(CDeviceRowTexts::Table kind, const DEVICE_INFO &device, const QString &groupName,
                                   bool *countsOnline = nullptr) const;
    // The operation cell of a row in view, its buttons as the row's flags say.
    QWidget *OperationCell(CDeviceTableView *table, int row);
    // An operation cell of the same table shown for another row: its buttons as the row's flags say.
    static bool ReuseOperationCell(const CDeviceTableView *table, int row, QWidget *cell);
    void SetStateCell(CDeviceTableView *table, int row, int state, int loginHandle, bool built);
    // The row's button flags, shown on its operation cell when it has one now.
    void SetButtons(CDeviceTableView *table, int row, bool loggedIn, bool configAllowed);
    static void ShowButtons(const CDeviceTableView *table, int row, QWidget *cell);
    // The operation cells of a table; null for the one without them.
    CViewRowWidgets *RowWidgetsOf(const CDeviceTableView *table) const;
    void ShowLoginState(long devId, bool loggedIn);
    // The tables filled anew from the model: BeginRefill, then RefillStep until it answers false.
    // The rows are made aside and shown at once at the end.
    void BeginRefill();
    bool RefillStep(const QDeadlineTimer &deadline);
    void RefreshAllCount();
    // The device list file's import, a slice at a time, the page filled anew once at the end.
    void ImportFile(const QString &path);
    int FindRow(const CDeviceTableView *table, long devId) const;
    // Counts the online devices again and shows the count: at once on a short list, within
    // COUNT_DELAY_MS on a long one.
    void ShowOnlineCount();
    void CountOnlineNow();
    // The device counted as online or not as a walk of the rows would find it now.
    void RecountDevice(qint64 devId);
    // False when there is no such group; `name` may be null.
    static bool GroupName(int groupId, QString *name);
    // The table and row whose operation cell holds `button`; false when none does.
    bool RowOfButton(QObject *button, CDeviceTableView **table, int *row) const;
    // The device of a row; 0 when the row is none.
    static int DeviceIdAt(const CDeviceTableView *table, int row);

    CCheckBoxHeaderView *m_pHeader = nullptr;
    QTabWidget *m_pTabs = nullptr;
    QWidget *m_pTabFrame = nullptr;
    CDeviceTableView *m_pTableAll = nullptr;
    CDeviceTableView *m_pTableVenn = nullptr;
    CDeviceTableView *m_pTableOlvar = nullptr;
    // Operation cells exist for the rows in view only.
    CViewRowWidgets *m_pRowsAll = nullptr;
    CViewRowWidgets *m_pRowsVenn = nullptr;
    QStackedWidget *m_pVennSwnd = nullptr;
    QStackedWidget *m_pOlvarSwnd = nullptr;
    CLoginvennel *m_pLoginVennel = nullptr;
    CLoginOlvar *m_pLoginOlvar = nullptr;
    QLabel *m_pNumAll = nullptr;
    QLabel *m_pNumOnline = nullptr;
    CIconButton *m_pBtnAutoSearch = nullptr;
    CIconButton *m_pBtnAdd = nullptr;
    CIconButton *m_pBtnDelete = nullptr;
    CIconButton *m_pBtnImport = nullptr;
    CIconButton *m_pBtnBackup = nullptr;
    // While an import runs, additions and deletions are not followed row by row: the page is
    // filled anew at the end.
    bool m_bImporting = false;
    const CDeviceRowIndex *m_pIndexAll = nullptr;
    const CDeviceRowIndex *m_pIndexVenn = nullptr;
    const CDeviceRowIndex *m_pIndexOlvar = nullptr;
    // The devices the count shown counted as online.
    QSet<qint64> m_countedOnline;
    // A recount asked for on a long list, due when it fires.
    QTimer *m_pCountTimer = nullptr;
    bool m_bRowsBehind = false;
    // A refill under way; the rows made so far are not shown yet.
    bool m_bRefilling = false;
    // What the rows shown learnt while a refill was under way, told again to the new rows.
    enum RefillNews { NEWS_UPDATED, NEWS_LOGGED_IN, NEWS_LOGGED_OUT };
    QVector<QPair<long, RefillNews>> m_refillNews;
    // While the news is told again: the online count is made once after it.
    bool m_bCountLater = false;
    QList<int> m_refillIds;
    int m_nRefillNext = 0;
    std::vector<CDeviceTableModel::Row> m_refillRows[3]; // by CDeviceRowTexts::Table
    // The groups met during a refill, so that rows share their names.
    QHash<int, QString> m_refillGroups;
    QSet<int> m_refillNoGroups;
    // The devices of the new all-devices rows that counted as online when their rows were made.
    QSet<qint64> m_refillOnline;
};

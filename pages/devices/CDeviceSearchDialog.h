#pragma once

#include "SDK/common/QuvoSdk.h"
#include "widgets/CTitleDialog.h"

#include <memory>

class CCheckBoxHeaderView;
class CIPLineEdit;
class CMyThread;
class CPortTable;
class CWaitingDialog;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

// The LAN search dialog of the device list page: asks the engine to search through one adapter or
// all, lists the devices found that the list does not hold yet, changes a found device's network
// settings without login and adds the ticked devices with one user, password and group.
// GUI thread, except the Refresh search job, which runs on the dialog's own thread.
class CDeviceSearchDialog : public CTitleDialog
{
    Q_OBJECT
public:
    enum Column { COL_NO, COL_IP, COL_MODEL, COL_TYPE, COL_MAC, COL_PORT };
    enum { ALL_ADAPTERS = 16, MAX_ADD_ROWS = 499 };

    explicit CDeviceSearchDialog(QWidget *parent = nullptr);
    ~CDeviceSearchDialog() override;

    CPortTable *table() const { return m_pTable; }
    QComboBox *adapterCombo() const { return m_pCmbModel; }
    QComboBox *networkCombo() const { return m_pCmbNetWork; }
    QLabel *countLabel() const { return m_pLabNum; }
    CWaitingDialog *busy() const { return m_pBusy; }
    CIPLineEdit *rangeStart() const { return m_pIpStart; }
    CIPLineEdit *rangeEnd() const { return m_pIpEnd; }
    CCheckBoxHeaderView *checkHeader() const { return m_pHeader; }
    int selectedAdapter() const { return m_nSelectedAdapter; }
    int expectedAnswers() const { return m_nExpected; }
    // The form under the title bar: disabled while a search holds it.
    QWidget *form() const { return m_pInner; }
    // How long a search may wait for its answers before it ends with a message (tests shorten it).
    static void SetSearchBoundMs(int ms);

    void StartSearch();
    void ReadSearchOptions();
    void ClearResultTable();
    void ShowAdapterResults(int adapterId);
    void FillAdapterResults(int adapterId);
    void AddTickedDevices();
    static void SearchThreadProc(intptr_t dialog);

public slots:
    void btnSerch_click();
    void btnRefresh_click();
    void btnModify_click();
    void btnAdd_click();
    void btnCancel_click();
    void slot_searchResult(int result, int count, int adapterId);
    void slot_setHeardCheck(int row, int column);
    void slot_ChangeOverNetDevInfoResult(int result, LOGININFO context, VG_CONFIG_NET_COMMON block);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildForm();
    void EndSearch();
    void SearchOverdue();
    void PostSearch(int adapter, const QString &localAddress);

    QComboBox *m_pCmbModel = nullptr;
    QComboBox *m_pCmbNetWork = nullptr;
    CIPLineEdit *m_pIpStart = nullptr;
    CIPLineEdit *m_pIpEnd = nullptr;
    QLabel *m_pLabNum = nullptr;
    CPortTable *m_pTable = nullptr;
    CCheckBoxHeaderView *m_pHeader = nullptr;
    CWaitingDialog *m_pBusy = nullptr;
    QWidget *m_pInner = nullptr;
    int m_nExpected = 0;
    int m_nReceived = 0;
    int m_nSelectedAdapter = ALL_ADAPTERS;
    QString m_strLocalAddress;
    std::unique_ptr<CMyThread> m_pSearchThread;
    QTimer *m_pBound = nullptr;
};

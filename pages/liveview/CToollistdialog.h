#pragma once

#include "msg/InnerMsg.h"
#include "widgets/CTitleDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// Edits the cruises 1 to 8 of the camera in the active window of a live page: one table of points
// (preset, dwell seconds) per cruise, filled from the data center's cache; OK clears the chosen
// cruise on the device and writes it again point by point. Created once by the PTZ panel, which
// forwards the replies of the cruise requests. GUI thread only.
class CToollistdialog : public CTitleDialog
{
    Q_OBJECT
public:
    enum { TOUR_COUNT = 8, DEFAULT_PRESET = 1, DEFAULT_DWELL = 10 };

    explicit CToollistdialog(int page, QWidget *parent = nullptr);
    ~CToollistdialog() override;

    void SelectTour(int index);
    void SetTourName(const QString &name);
    // Stores the source and asks the device for the presets and cruises the cache lacks.
    int SetSource(int window, int deviceId, int channel);
    int OnLogicMsgAck(const Inner_Msg_t &request, const Inner_Msg_t &reply);

    QTableWidget *Table(int index) const;
    QComboBox *TourCombo() const { return m_pComTourID; }
    QLineEdit *NameEdit() const { return m_pLineTourName; }
    QPushButton *OkButton() const { return m_pBtnOk; }

signals:
    void sig_comTourIDChanged(int index);
    void sig_upTourname(int index, const QString &name);

private slots:
    void btnOk_click();
    void btnCancel_click();
    void btnAdd_click();
    void btnDelete_click();
    void comTourIDChanged(int index);

private:
    void BuildForm();
    void PrepareTable(QTableWidget *table);
    void AppendRow(QTableWidget *table, int preset, int dwell, int pointNo);
    // The window record of the page's active window when it is the one the request was for.
    bool RequestIsForActiveWindow(const Inner_Msg_t &request, int *deviceId, int *channel) const;

    int m_nPage = 0;
    int m_nWindow = -1;
    int m_nDeviceId = 0;
    int m_nChannel = 0;
    QComboBox *m_pComTourID = nullptr;
    QLineEdit *m_pLineTourName = nullptr;
    QStackedWidget *m_pStack = nullptr;
    QTableWidget *m_pTables[TOUR_COUNT] = {};
    QPushButton *m_pBtnOk = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
};

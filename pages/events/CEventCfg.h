#pragma once

#include "model/AlarmLinkPolicy.h"

#include <QWidget>
#include <memory>

class CAlarmLinkDevice;
class CAlarmLinkEvent;
class CDefenceTimeWidget;
class CLoginDeviceTree;
class CVideoWnd;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidgetItem;

// The Event CFG page: per alarm source (video channel, alarm input or device) and alarm type,
// whether the linkage is on, what the alarm does, which channels the alarm pop-up opens in which
// windows, and the weekly arming periods. Edits go to a working copy of the source's record; Save
// copies it into the data center's alarm-link model (under the model's lock, as the alarm thread
// reads it) and writes "alarmlink.xml". GUI thread only.
class CEventCfg : public QWidget
{
    Q_OBJECT
public:
    // Columns of the link-video table.
    enum { COL_WINDOW, COL_DEVICE, COL_CHANNEL, COL_PRESET, COL_STREAM, COL_DURATION, COL_OPERATION, COLUMNS };

    // The source tree follows `mainWindow`'s device and group signals when one is given.
    explicit CEventCfg(QWidget *parent = nullptr, QObject *mainWindow = nullptr);
    ~CEventCfg() override;

    void AddAlarmType(const QString &text, int code);
    void UpdateOpenMarks();
    void AddLinkRow(AlarmLinkPolicy policy);
    void RemoveLinkRow(int row);
    int FindLinkRow(int window) const;
    // A deleted device is neither the source shown nor a linked video of it any more, so that a
    // save does not bring its links back.
    void DeviceDeleted(long deviceId);

    // Parts, for the tests and the screenshots.
    CLoginDeviceTree *SourceTree() const { return m_pDevTree; }
    CLoginDeviceTree *ChannelTree() const { return m_pLinkTree; }
    QListWidget *AlarmTypeList() const { return m_listWidget; }
    QPushButton *OpenButton() const { return m_btnOpen; }
    QPushButton *EmapButton() const { return m_btnEmap; }
    QPushButton *PictureButton() const { return m_btnPicture; }
    QPushButton *SoundButton() const { return m_btnSound; }
    QPushButton *SaveButton() const { return m_btnSave; }
    QCheckBox *RecordBox() const { return m_pRecordBox; }
    QComboBox *TimeAfterBox() const { return m_pTimeAfterBox; }
    QTabWidget *Tabs() const { return m_tabWidget; }
    QTableWidget *LinkTable() const { return m_tableWidget; }
    CVideoWnd *VideoWnd() const { return m_pVideoWnd; }
    CDefenceTimeWidget *Schedule() const { return m_tabTime; }
    QLabel *AlarmTypeLabel() const { return m_labAlarmType; }
    QWidget *ListPane() const { return m_listWnd; }
    QWidget *EventPane() const { return m_eventWnd; }
    CAlarmLinkEvent *CurrentEvent() const { return m_pCurEvent; }
    CAlarmLinkDevice *WorkDevice() const { return m_pWorkDevice.get(); }
    // The Open mark of a row of the alarm type list.
    QPushButton *OpenMark(int row) const;
    QPushButton *DeleteButton(int row) const;

public slots:
    void slot_disable();
    void slot_currentCHNNL(int deviceId, int channel, int type);
    void slot_currentRowChanged(int row);
    void slot_btnOpenclick();
    void slot_btnEmapclick();
    void slot_btnPictureclick();
    void slot_btnSoundclick();
    void slot_cbkStatechange(int state);
    void slot_cmbcurrentChanged(int index);
    void slot_wndNumberChanged(int count);
    void slot_btnSaveclick();
    void slot_DragEvent(QTreeWidgetItem *item, int window);
    void slot_ChangeWnd(int from, int to);
    void slot_itemChange(QTableWidgetItem *item);
    void slot_currentItemChanged(QTableWidgetItem *current, QTableWidgetItem *previous);
    void slot_btnDeleteclick();

private:
    void buildForm();
    void setupLinkTable();
    bool rowPolicy(int row, AlarmLinkPolicy *policy) const;
    void moveLink(int fromRow, int toWindow);

    CLoginDeviceTree *m_pDevTree = nullptr;
    CLoginDeviceTree *m_pLinkTree = nullptr;
    CVideoWnd *m_pVideoWnd = nullptr;
    CAlarmLinkDevice *m_pLiveDevice = nullptr; // inside the model: touched only under its lock
    std::unique_ptr<CAlarmLinkDevice> m_pWorkDevice;
    CAlarmLinkEvent *m_pCurEvent = nullptr;
    QCheckBox *m_pRecordBox = nullptr;
    QComboBox *m_pTimeAfterBox = nullptr;

    QWidget *m_treewidget = nullptr;
    QWidget *m_listWnd = nullptr;
    QWidget *m_eventWnd = nullptr;
    QLabel *m_labAlarmEvent = nullptr;
    QListWidget *m_listWidget = nullptr;
    QLabel *m_labAlarmType = nullptr;
    QPushButton *m_btnOpen = nullptr;
    QTabWidget *m_tabWidget = nullptr;
    QLabel *m_labEmap = nullptr;
    QLabel *m_labPicture = nullptr;
    QLabel *m_labSound = nullptr;
    QPushButton *m_btnEmap = nullptr;
    QPushButton *m_btnPicture = nullptr;
    QPushButton *m_btnSound = nullptr;
    QWidget *m_widget6 = nullptr;
    QTableWidget *m_tableWidget = nullptr;
    CDefenceTimeWidget *m_tabTime = nullptr;
    QPushButton *m_btnSave = nullptr;
};

// The page as the page registry makes it: no parent, its trees following `mainWindow`.
CEventCfg *CreateEventCfg(QObject *mainWindow);

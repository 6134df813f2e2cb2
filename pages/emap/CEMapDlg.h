#pragma once

#include "widgets/CTitleDialog.h"

#include <QIcon>
#include <QList>

class CMapStore;
class CMapView;
class StoresReadInPart;
class QTreeWidget;
class QTreeWidgetItem;
class QHBoxLayout;
class TiXmlElement;

// The window in which the operator watches the maps: a tree of maps and spots beside a map view
// in view mode. Reads "map.info" into its own document and writes it only when the start read it
// in part (`readInPart`, the start's registry), once the copy has been told. Alarms may be sent
// from any thread; they reach the view queued in the GUI thread.
class CEMapDlg : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CEMapDlg(QWidget *parent = nullptr, StoresReadInPart *readInPart = nullptr);
    ~CEMapDlg() override;

    // Callable from any thread.
    void SendEmapAlarm(unsigned long lDevId, int nChannel, int nType, int Status);
    void SendAllAlarmMiss(unsigned long lDevId, int reserved);

    QTreeWidget *tree() const { return m_structureTree; }
    CMapView *mapView() const { return m_pMapView; }
    CMapStore *store() const { return m_pDoc; }

signals:
    void sig_emapAlarm(unsigned long lDevId, int nChannel, int nType, int Status);

public slots:
    void onTreeItemClicked(QTreeWidgetItem *item);
    void onEmapAlarm(unsigned long lDevId, int nChannel, int nType, int Status);
    void onUpdateMap();
    void mapItemClicked(void *item);
    void slot_DelDevice(long lDevID, long lOrgID);
    void slot_DelGroupOrg(long lOrgID);

private:
    void initIcons();
    void loadMapInfo(StoresReadInPart *readInPart = nullptr);
    void buildMapTree();
    void addSceneItem(TiXmlElement *scene);
    bool removeDeviceItems(QTreeWidgetItem *item, long deviceId);

    QTreeWidget *m_structureTree = nullptr;
    QWidget *m_mapWidget = nullptr;
    QHBoxLayout *m_mapLayout = nullptr;
    CMapStore *m_pDoc = nullptr;
    TiXmlElement *m_pMapInfo = nullptr;
    CMapView *m_pMapView = nullptr;
    QList<QIcon> m_icons;
    int m_mapIcon = 0;
    int m_deviceIcon = 0;
    QList<int> m_visitedScenes;
};

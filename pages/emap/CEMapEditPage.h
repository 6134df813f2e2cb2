#pragma once

#include <QStringList>
#include <QWidget>

class CListWidgetWithDrag;
class CLoginDeviceTree;
class CMapStore;
class CMapView;
class CMyListWidgetItem;
class QLineEdit;
class QListWidgetItem;
class QMenu;
class QToolButton;
class QVBoxLayout;
class TiXmlElement;

// The page in which the operator builds the maps: pictures added and removed, opened as maps,
// spots placed by drag and drop, saved to "map.info" or discarded. The only writer of the file.
class CEMapEditPage : public QWidget
{
    Q_OBJECT
public:
    explicit CEMapEditPage(QWidget *parent = nullptr);
    ~CEMapEditPage() override;

    CMapView *mapView() const { return m_pMapView; }
    CMapStore *document() const { return m_pDoc; }
    CListWidgetWithDrag *pictureList() const { return m_list; }
    QLineEdit *mapNameEdit() const { return m_leMapName; }
    // The logged-in devices with their video channels and alarm inputs: the source of device spots.
    CLoginDeviceTree *deviceTree() const { return m_pDeviceTree; }
    // The device tree follows the window's logins, logouts and group changes.
    void FollowMainWindow(QObject *mainWindow);
    bool isChanged() const { return m_bChanged; }
    // The picture menu; the caller runs and deletes it.
    QMenu *BuildPictureMenu();

signals:
    void sig_updateMap();

public slots:
    void slot_delDevice(long lDevID, long lOrgID);
    void onShowWaringMesaage();
    void on_newMapSource_clicked();
    void on_saveBtn_clicked();
    void on_clearBtn_clicked();
    void on_backBtn_clicked();
    void on_mapSourceList_itemActivated(QListWidgetItem *item);
    void mapItemClicked(void *item);
    void onMapChanged();
    void listItemRclicked(CMyListWidgetItem *item);
    void removeMapSource();
    void switchMapScene(TiXmlElement *picture);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The pictures left out of the list named in one box, at most this many.
    enum { LEFT_OUT_NAMED = 10 };

    void loadMapInfo();
    // Shows the map of a picture, built anew when the view has none; false when it cannot be.
    bool openMap(int id);
    // The picture's entry in the list; a picture the map would not show is left out, and noted
    // with its reason for the operator.
    bool addListEntry(TiXmlElement *picture);
    // Tells the operator of the pictures left out since the last telling, once the page shows.
    void tellLeftOut();
    void showIcons();
    void writeLog();

    CMapStore *m_pDoc = nullptr;
    CMapView *m_pMapView = nullptr;
    CLoginDeviceTree *m_pDeviceTree = nullptr;
    QLineEdit *m_leMapName = nullptr;
    QVBoxLayout *m_mapviewLayout = nullptr;
    CListWidgetWithDrag *m_list = nullptr;
    bool m_bCtrlDown = false;
    bool m_bChanged = false;
    QStringList m_leftOut; // "name (file): reason", the first LEFT_OUT_NAMED
    int m_leftOutCount = 0;
};

#pragma once

#include <QGraphicsView>
#include <QMap>
#include <QPoint>
#include <QPointF>

class CMapLabelItem;
class CMapScene;
class CMapStore;
class CThumbnail;
class CViewDialog;
class QSlider;
class QToolButton;
class TiXmlElement;

// Shows one map of the store at a time; every map is built once and kept, and reloaded in place
// when the document is read anew. A map's picture is decoded when it is first shown. Zooms in
// steps of 1.125, pans, turns dropped channels into spots, blinks spots in alarm and opens live
// video of a clicked video spot in its pop-up. GUI thread only.
class CMapView : public QGraphicsView
{
    Q_OBJECT
public:
    enum { PAN_STEP = 50, MAX_PREVIEW_DEVICE = 1000 };

    CMapView(CMapStore *store, bool editable, QWidget *parent = nullptr);
    ~CMapView() override;

    // Builds the maps of the document's "SCENE" elements; a map of the same id built before is
    // kept, with what it shows, and reloaded from its new "SCENE" (CMapScene::reload).
    void setMapInfo(TiXmlElement *mapList, TiXmlElement *pictureList);
    // Before the document is read anew: the maps let go of its elements until setMapInfo.
    void detachMaps();
    void setPopupIndex(int index);
    int popupIndex() const { return m_popupIndex; }
    void showMap(int id);
    void centerAt(const QPoint &point);
    void centerAt(qreal x, qreal y);
    // A device channel or alarm input dropped at `pos`; false, nothing changed, when refused.
    bool addDevice(qint64 deviceId, int channel, int channelType, QPoint pos);
    // A link to the picture dropped at `pos`; refused for this map and a map linking back here.
    bool addLink(const TiXmlElement *picture, QPoint pos);
    void removeMap(int id);
    void clearMaps(bool deleteElements);
    void refreshMap();
    TiXmlElement *findPicture(int id) const;

    CMapScene *currentMap() const { return m_currentMap; }
    // The view says that the map asked for could not be shown (its picture is missing or refused).
    bool showsUnshownMap() const { return m_unshown && scene() == m_unshown; }
    CMapScene *cachedMap(int id) const { return m_maps.value(id); }
    QList<int> mapIds() const { return m_maps.keys(); }
    int zoomLevel() const { return qRound(m_zoomLevel); }
    QPoint centre() const { return m_centre; }
    qint64 openSpotKey() const { return m_openKey; }
    CThumbnail *thumbnail() const { return m_thumbnail; }
    CViewDialog *preview() const { return m_preview; }
    QSlider *slider() const { return m_slider; }
    QToolButton *panelButton(const QString &name) const;

signals:
    void mapChanged();
    void zoomChanged(int level);
    void itemClicked(qint64 index);
    void itemRClicked(qint64 index);
    void itemDoubleClicked(qint64 index);
    void itemClicked(void *item);
    void itemRClicked(void *item);
    void itemDoubleClicked(void *item);

public slots:
    void on_moveCenterUp();
    void on_moveCenterRight();
    void on_moveCenterDown();
    void on_moveCenterLeft();
    void translateto(QPoint pos);
    void on_zoomLarger();
    void on_zoomSmaller();
    void on_zoomChanged(int val);
    // nType: 1 the video-channel spot, 0 the alarm-input spot, -1 every alarm of the device ends.
    void on_emapAlarm(unsigned long lDevId, int nChannel, int nType, int Status);
    void AllAlarmMiss(unsigned long lDevId);
    int setMapScene(TiXmlElement *nodeInfo, bool bNew = true, bool bset = true);
    bool switchMapScene(TiXmlElement *node);
    bool switchMapScene(CMapScene *map, QPointF centre);
    bool switchMapScene(int id, QPointF centre);
    void openview(qint64 index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;

private:
    void buildPanel();
    void show(CMapScene *map, QPoint centre, bool dropMissing);
    void showThumbnailOf(CMapScene *map);
    void pictureArrived();
    bool keepMap(CMapScene *map, TiXmlElement *scene);
    QPoint pictureCentre() const;
    void closePreview();
    void showUnshownMap();

    CMapStore *m_store;
    double m_zoomLevel = 50;
    QMap<int, CMapScene *> m_maps;
    // The map whose picture sizes the zoom and the thumbnail: the one shown, else the last built.
    CMapScene *m_pictureMap = nullptr;
    QWidget *m_panel = nullptr;
    QSlider *m_slider = nullptr;
    CThumbnail *m_thumbnail = nullptr;
    TiXmlElement *m_mapList = nullptr;
    TiXmlElement *m_pictureList = nullptr;
    QPoint m_pressPos;
    bool m_editable;
    CMapScene *m_currentMap = nullptr;
    QPoint m_centre;
    int m_popupIndex = 1;
    qint64 m_openKey = -1;
    CViewDialog *m_preview = nullptr;
    QGraphicsScene *m_unshown = nullptr; // made when first needed
};

#pragma once

#include <QGraphicsScene>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QStringList>
#include <memory>

class CMapLabelItem;
class CMapPicture;
struct MapSpot;
class CMapStore;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class TiXmlElement;

// One map: its picture, its spots and the "SCENE" element of the map store they are built from.
// New spots are written into that element at once; the file changes only when the editor saves.
// Keys are 64-bit: a 32-bit device id times 1024 leaves an int. The picture's pixels come from the
// shared picture cache once the map is first shown; until then a placeholder of its size stands.
class CMapScene : public QGraphicsScene
{
    Q_OBJECT
public:
    enum { PAN_MARGIN = 500 };

    CMapScene(CMapStore *store, QObject *parent = nullptr, bool editable = false);
    ~CMapScene() override;

    // The picture of that `image` from the store (through CMapPictureCache): its size at once, its
    // pixels after showPicture. False, nothing changed, when the file holds no picture. When the
    // pixels cannot be had the map stays on its grey field and says so there (pictureNotice).
    bool loadPicture(const QString &fileName);
    // The pixels are wanted: decoded unless they are, and shown when they arrive.
    void showPicture();
    // Builds the spots of a "SCENE" element; elements that are no sound spot are left out and
    // noted in Skipped().
    void loadNode(TiXmlElement *sceneNode);
    // False, nothing changed, when the key stands already or the store refuses the spot.
    bool addDevice(qint64 deviceId, int channel, int channelType, QPoint pos);
    // `picture`: an "IMG" element of the store. False for a link to this map or one back.
    bool addLink(const TiXmlElement *picture, QPoint pos);
    void dropMissingDevices();
    void deleteNode();
    // The elements go with their document (until reload).
    void detach();
    // Makes the map what loadNode builds from the "SCENE" of a document read anew: a spot that
    // stands there with its key keeps its item (and its blinking), takes the new element, text and
    // position; the others come and go.
    void reload(TiXmlElement *sceneNode);

    // The picture's size: the map's coordinates.
    QSize mapSize() const;
    // As the view draws it, scaled down when large; null until it arrives.
    QPixmap picture() const;
    bool hasPicture() const { return !picture().isNull(); }
    // The words on the grey field when the picture could not be shown; null before loadPicture.
    QGraphicsSimpleTextItem *pictureNotice() const { return m_notice; }
    // Those words added to `scene` at (0, 0), centred there and readable at every zoom.
    static QGraphicsSimpleTextItem *AddPictureNotice(QGraphicsScene *scene);
    QMap<qint64, CMapLabelItem *> &spotMap() { return m_spots; }
    CMapLabelItem *spot(qint64 key) const { return m_spots.value(key); }
    TiXmlElement *sceneNode() const { return m_sceneNode; }
    bool isEditable() const { return m_editable; }
    const QStringList &Skipped() const { return m_skipped; }

    int cacheKey = -1;
    int id = 0;
    int alarmCount = 0;

signals:
    void itemClicked();
    void itemRClicked();
    void itemDoubleClicked();
    void itemClicked(qint64 index);
    void itemRClicked(qint64 index);
    void itemDoubleClicked(qint64 index);
    void itemClicked(void *item);
    void itemRClicked(void *item);
    void itemDoubleClicked(void *item);
    void itemChanged();
    void updateItems(QMap<qint64, CMapLabelItem *> &spots);
    void pictureArrived();

public slots:
    void removeItem(qint64 key);
    void removeItem(QGraphicsItem *item);
    void removeAll();

protected:
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;

private:
    void addSpot(CMapLabelItem *spot, qint64 key, QPoint pos);
    void addSpot(const MapSpot &spot);
    void discard(CMapLabelItem *spot);
    void takePixels();

    CMapStore *m_store;
    std::shared_ptr<CMapPicture> m_picture;
    QMetaObject::Connection m_arrival;
    bool m_pictureWanted = false;
    QGraphicsPixmapItem *m_pictureItem = nullptr;
    QGraphicsRectItem *m_placeholder = nullptr;
    QGraphicsSimpleTextItem *m_notice = nullptr;
    TiXmlElement *m_sceneNode = nullptr;
    QMap<qint64, CMapLabelItem *> m_spots;
    bool m_editable;
    QStringList m_skipped;
};

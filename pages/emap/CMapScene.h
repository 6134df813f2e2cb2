#pragma once

#include <QGraphicsScene>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QStringList>

class CMapLabelItem;
class CMapStore;
class QGraphicsPixmapItem;
class TiXmlElement;

// One map: its picture, its spots and the "SCENE" element of the map store they are built from.
// New spots are written into that element at once; the file changes only when the editor saves.
// Keys are 64-bit: a 32-bit device id times 1024 leaves an int.
class CMapScene : public QGraphicsScene
{
    Q_OBJECT
public:
    enum { PAN_MARGIN = 500 };

    CMapScene(CMapStore *store, QObject *parent = nullptr, bool editable = false);
    ~CMapScene() override;

    // The picture of that `image` from the store (CMapStore::ReadPicture), or null when nothing loads.
    QPixmap *loadPicture(const QString &fileName);
    // Builds the spots of a "SCENE" element; elements that are no sound spot are left out and
    // noted in Skipped().
    void loadNode(TiXmlElement *sceneNode);
    // False, nothing changed, when the key stands already or the store refuses the spot.
    bool addDevice(qint64 deviceId, int channel, int channelType, QPoint pos);
    // `picture`: an "IMG" element of the store. False for a link to this map or one back.
    bool addLink(const TiXmlElement *picture, QPoint pos);
    void dropMissingDevices();
    void deleteNode();

    QPixmap *picture() { return &m_picture; }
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

public slots:
    void removeItem(qint64 key);
    void removeItem(QGraphicsItem *item);
    void removeAll();

protected:
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;

private:
    void addSpot(CMapLabelItem *spot, qint64 key, QPoint pos);

    CMapStore *m_store;
    QPixmap m_picture;
    QGraphicsPixmapItem *m_pictureItem = nullptr;
    TiXmlElement *m_sceneNode = nullptr;
    QMap<qint64, CMapLabelItem *> m_spots;
    bool m_editable;
    QStringList m_skipped;
};

#include "pages/emap/CMapScene.h"

#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "pages/emap/CMapImageItem.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapStore.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneDragDropEvent>
#include <climits>
#include <tinyxml.h>

CMapScene::CMapScene(CMapStore *store, QObject *parent, bool editable)
    : QGraphicsScene(parent), m_store(store), m_editable(editable)
{
}

CMapScene::~CMapScene() = default;

QPixmap *CMapScene::loadPicture(const QString &fileName)
{
    const QImage picture = m_store->ReadPicture(fileName);
    if (picture.isNull())
        return nullptr;
    m_picture = QPixmap::fromImage(picture);
    setSceneRect(-PAN_MARGIN, -PAN_MARGIN, m_picture.width() + 2 * PAN_MARGIN, m_picture.height() + 2 * PAN_MARGIN);
    delete m_pictureItem;
    m_pictureItem = addPixmap(m_picture);
    m_pictureItem->setPos(0, 0);
    m_pictureItem->setZValue(-1);
    return &m_picture;
}

void CMapScene::addSpot(CMapLabelItem *spot, qint64 key, QPoint pos)
{
    spot->moveTo(pos);
    addItem(spot);
    spot->setKey(key);
    m_spots.insert(key, spot);
    spot->connectToScene();
}

void CMapScene::loadNode(TiXmlElement *sceneNode)
{
    m_sceneNode = sceneNode;
    for (const MapSpot &s : CMapStore::Spots(sceneNode, &m_skipped)) {
        CMapLabelItem *spot = s.kind == MapSpot::LINK ? new CMapImageItem(s.element, m_editable)
                                                      : new CMapLabelItem(s.element, m_editable);
        addSpot(spot, s.Key(), QPoint(s.posx, s.posy));
    }
}

bool CMapScene::addDevice(qint64 deviceId, int channel, int channelType, QPoint pos)
{
    if (m_spots.contains(CMapStore::SpotKey(deviceId, channelType, channel)))
        return false;
    TiXmlElement *e = m_store->AddDeviceSpot(m_sceneNode, deviceId, channel, channelType, pos);
    if (!e)
        return false;
    addSpot(new CMapLabelItem(e, m_editable), CMapStore::SpotKey(deviceId, channelType, channel), pos);
    emit updateItems(m_spots);
    return true;
}

bool CMapScene::addLink(const TiXmlElement *picture, QPoint pos)
{
    TiXmlElement *e = m_store->AddLinkSpot(m_sceneNode, picture, pos);
    MapSpot s;
    if (!e)
        return false;
    if (!CMapStore::ReadSpot(e, &s) || m_spots.contains(s.Key())) {
        CMapStore::RemoveSpot(e);
        return false;
    }
    addSpot(new CMapImageItem(e, m_editable), s.Key(), pos);
    emit updateItems(m_spots);
    return true;
}

void CMapScene::removeItem(QGraphicsItem *item)
{
    if (auto *spot = dynamic_cast<CMapLabelItem *>(item)) {
        spot->stop();
        spot->removeNode();
        if (m_spots.value(spot->key()) == spot)
            m_spots.remove(spot->key());
        QGraphicsScene::removeItem(spot);
        // Not deleted here: the spot may be inside one of its own events.
        spot->deleteLater();
    }
    emit itemChanged();
    emit updateItems(m_spots);
}

void CMapScene::removeItem(qint64 key)
{
    removeItem(static_cast<QGraphicsItem *>(m_spots.value(key)));
}

void CMapScene::removeAll()
{
    while (!m_spots.isEmpty())
        removeItem(static_cast<QGraphicsItem *>(m_spots.first()));
}

void CMapScene::dropMissingDevices()
{
    const QList<CMapLabelItem *> spots = m_spots.values();
    for (CMapLabelItem *spot : spots) {
        if (spot->kind() == CMapLabelItem::MAP_LINK)
            continue;
        const qint64 deviceId = spot->key() >> 10;
        DEVICE_INFO *device = deviceId > 0 && deviceId <= INT_MAX
            ? CDataCenter::GetInstance()->FindDevice(static_cast<int>(deviceId))
            : nullptr;
        if (device)
            device->Release();
        else
            removeItem(static_cast<QGraphicsItem *>(spot));
    }
}

void CMapScene::deleteNode()
{
    if (!m_sceneNode)
        return;
    if (TiXmlNode *parent = m_sceneNode->Parent())
        parent->RemoveChild(m_sceneNode);
    else
        delete m_sceneNode;
    m_sceneNode = nullptr;
    // The spots' elements went with it.
    for (CMapLabelItem *spot : qAsConst(m_spots))
        spot->forgetNode();
}

void CMapScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    event->accept();
}

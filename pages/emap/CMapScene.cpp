/*
 * Holds one map's scene. The background picture comes from the shared cache and sits beneath the
 * spots, over a grey placeholder, with a failure notice. Each spot is a CMapLabelItem (a
 * CMapImageItem for links), indexed by its spot key. loadPicture finds the picture and connects
 * its arrived signal to takePixels; showPicture asks the cache to decode it. Spots come from the
 * scene element through loadNode or reload. Adding or removing a spot edits the store's XML and
 * emits updateItems with the index.
 */
#include "pages/emap/CMapScene.h"

#include "app/Tr.h"
#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "pages/emap/CMapImageItem.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapPicture.h"
#include "pages/emap/CMapPictureCache.h"
#include "pages/emap/CMapStore.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSimpleTextItem>
#include <climits>
#include <tinyxml.h>

CMapScene::CMapScene(CMapStore *store, QObject *parent, bool editable)
    : QGraphicsScene(parent), m_store(store), m_editable(editable)
{
}

CMapScene::~CMapScene() = default;

bool CMapScene::loadPicture(const QString &fileName)
{
    std::shared_ptr<CMapPicture> picture = CMapPictureCache::Shared()->Find(*m_store, fileName);
    if (!picture)
        return false;
    // The cache returns the same object for the same file and time stamp, so nothing needs
    // rebuilding.
    if (picture == m_picture)
        return true;
    // Without this, a late arrival of the previous picture would overwrite the new one.
    disconnect(m_arrival);
    m_picture = picture;
    const QSize size = picture->size();
    // The margin is added on every side. For example, a 2000x1000 picture with margin M gives a
    // rect from (-M,-M) of size (2000+2M)x(1000+2M).
    setSceneRect(-PAN_MARGIN, -PAN_MARGIN, size.width() + 2 * PAN_MARGIN, size.height() + 2 * PAN_MARGIN);
    // These items are made once and reused for every later picture.
    if (!m_pictureItem) {
        m_placeholder = addRect(QRectF(), Qt::NoPen, QColor(224, 224, 224));
        m_placeholder->setZValue(-2);
        m_pictureItem = addPixmap(QPixmap());
        m_pictureItem->setPos(0, 0);
        m_pictureItem->setZValue(-1);
        // Centred on the point the map opens at.
        m_notice = AddPictureNotice(this);
        m_notice->setZValue(-1);
    }
    m_placeholder->setRect(QRectF(QPointF(0, 0), QSizeF(size)));
    m_notice->setPos(size.width() / 2.0, size.height() / 2.0);
    m_arrival = connect(picture.get(), &CMapPicture::arrived, this, &CMapScene::takePixels);
    // Pixels another view already decoded are shown at once.
    takePixels();
    // A scene that already asked for a picture asks again for the new one.
    if (m_pictureWanted)
        showPicture();
    return true;
}

QGraphicsSimpleTextItem *CMapScene::AddPictureNotice(QGraphicsScene *scene)
{
    QGraphicsSimpleTextItem *notice = scene->addSimpleText(Tr("Emap.The picture could not be shown."));
    notice->setBrush(QColor(64, 64, 64));
    notice->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    const QRectF text = notice->boundingRect();
    // The notice keeps its pixel size at any zoom, and this shift centres it on its position.
    notice->setTransform(QTransform::fromTranslate(-text.width() / 2, -text.height() / 2));
    return notice;
}

void CMapScene::showPicture()
{
    m_pictureWanted = true;
    // Queued ahead of requests made without soon. Decode does nothing when the picture is null or
    // already decoding.
    CMapPictureCache::Shared()->Decode(m_picture, true);
}

void CMapScene::takePixels()
{
    // Requires loadPicture to have run first: m_picture and the items must exist.
    const QPixmap pixels = picture();
    m_pictureItem->setPixmap(pixels);
    m_placeholder->setVisible(pixels.isNull());
    m_notice->setVisible(m_picture->state() == CMapPicture::FAILED);
    if (pixels.isNull())
        return;
    // Drawn at the picture's own size, whatever size it was decoded at.
    const QSize size = mapSize();
    // For example, an 8000x4000 picture decoded at 4000x2000 is drawn at scale 2 on both axes.
    m_pictureItem->setTransform(
        QTransform::fromScale(double(size.width()) / pixels.width(), double(size.height()) / pixels.height()));
    emit pictureArrived();
}

QSize CMapScene::mapSize() const
{
    return m_picture ? m_picture->size() : QSize();
}

QPixmap CMapScene::picture() const
{
    return m_picture ? m_picture->pixmap() : QPixmap();
}

void CMapScene::addSpot(CMapLabelItem *spot, qint64 key, QPoint pos)
{
    spot->moveTo(pos);
    addItem(spot);
    spot->setKey(key);
    // Replaces any spot already under this key without removing it from the scene, so callers
    // check the key first.
    m_spots.insert(key, spot);
    spot->connectToScene();
}

void CMapScene::addSpot(const MapSpot &s)
{
    CMapLabelItem *spot =
        s.kind == MapSpot::LINK ? new CMapImageItem(s.element, m_editable) : new CMapLabelItem(s.element, m_editable);
    addSpot(spot, s.Key(), QPoint(s.posx, s.posy));
}

void CMapScene::loadNode(TiXmlElement *sceneNode)
{
    m_sceneNode = sceneNode;
    // Unlike reload, neither m_spots nor m_skipped is cleared first.
    for (const MapSpot &s : CMapStore::Spots(sceneNode, &m_skipped))
        addSpot(s);
}

void CMapScene::reload(TiXmlElement *sceneNode)
{
    m_sceneNode = sceneNode;
    m_skipped.clear();
    QMap<qint64, CMapLabelItem *> earlier;
    earlier.swap(m_spots);
    for (const MapSpot &s : CMapStore::Spots(sceneNode, &m_skipped)) {
        // A spot is kept when its key remains and it is still a link (or still not one). For
        // example, a device spot whose key now belongs to a link is discarded and recreated.
        CMapLabelItem *spot = earlier.take(s.Key());
        if (spot && (spot->kind() == CMapLabelItem::MAP_LINK) == (s.kind == MapSpot::LINK)) {
            spot->setNode(s.element);
            spot->refreshText();
            spot->moveTo(QPoint(s.posx, s.posy));
            m_spots.insert(s.Key(), spot);
            continue;
        }
        if (spot)
            discard(spot);
        addSpot(s);
    }
    // These keys are gone from the element.
    for (CMapLabelItem *spot : qAsConst(earlier))
        discard(spot);
    emit updateItems(m_spots);
}

void CMapScene::discard(CMapLabelItem *spot)
{
    spot->stop();
    QGraphicsScene::removeItem(spot);
    // Not deleted here: the spot may be inside one of its own events.
    spot->deleteLater();
}

bool CMapScene::addDevice(qint64 deviceId, int channel, int channelType, QPoint pos)
{
    // Checked before the store is touched, so a duplicate leaves the XML unchanged.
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
    // The new link's key may equal an existing spot's key. In that case the element just added is
    // removed again.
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
        spot->removeNode();
        // The index entry is dropped only if it points at this very spot.
        if (m_spots.value(spot->key()) == spot)
            m_spots.remove(spot->key());
        discard(spot);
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
    // This is a copy, because removeItem edits m_spots during the loop.
    const QList<CMapLabelItem *> spots = m_spots.values();
    for (CMapLabelItem *spot : spots) {
        if (spot->kind() == CMapLabelItem::MAP_LINK)
            continue;
        // For example, key 5121 gives device 5.
        const qint64 deviceId = spot->key() >> 10;
        DEVICE_INFO *device = deviceId > 0 && deviceId <= INT_MAX
            ? CDataCenter::GetInstance()->FindDevice(static_cast<int>(deviceId))
            : nullptr;
        // Only the device's existence matters, so a found device is released right away.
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
    // TinyXML's RemoveChild also deletes the child, so the element is freed in both branches.
    if (TiXmlNode *parent = m_sceneNode->Parent())
        parent->RemoveChild(m_sceneNode);
    else
        delete m_sceneNode;
    // The spots' elements went with it.
    detach();
}

void CMapScene::detach()
{
    m_sceneNode = nullptr;
    for (CMapLabelItem *spot : qAsConst(m_spots))
        spot->forgetNode();
}

void CMapScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    // Every drag move is accepted, whatever its data.
    event->accept();
}

/*
 * Shows the electronic maps of a CMapStore document, one CMapScene per `SCENE` element keyed by
 * its id, with at most one of them as the view's scene at a time; setMapInfo builds or keeps them
 * from the document's map and picture lists, and the switch and show methods choose the one shown.
 * Three values are kept in step: m_currentMap (the scene shown, or null), m_pictureMap (the map
 * whose picture the thumbnail shows, which after setMapInfo is the last map built even when none
 * is shown) and m_centre (the scene point kept in the middle), which the pan buttons, mouse drags,
 * the zoom slider and the thumbnail all move, and the thumbnail is told of each move. Drops from
 * the device tree or the editor's picture list add spots to the shown map and emit mapChanged.
 * Alarms start and stop spots and may bring their map forward, and a click on a spot opens the
 * pop-up preview, which asks the logic layer for live video through the window record of
 * m_popupIndex.
 */
#include "pages/emap/CMapView.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "app/OperationErrorTexts.h"
#include "engine/CRealPlayMdl.h"
#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "model/UserRights.h"
#include "msg/InnerMsg.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapStore.h"
#include "pages/emap/CPictureMimeData.h"
#include "pages/emap/CThumbnail.h"
#include "pages/emap/CViewDialog.h"
#include "platform/ddraw/FrameWindow.h"
#include "video/CChannelGate.h"
#include "video/CRealPlayHandle.h"
#include "widgets/MyMimeData.h"

#include <QCursor>
#include <QDropEvent>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QWheelEvent>
#include <climits>
#include <cmath>
#include <tinyxml.h>

namespace {

// Each slider level scales the view by this factor relative to the level before, so the scale at
// level L is 1.125^(L - 50) of the scale at the starting level 50.
const double kZoomStep = 1.125;
const int kMinLevel = 1;
const int kMaxLevel = 100;
const int kEmapWindowKind = 5;

QString imageOf(const TiXmlElement *picture)
{
    // A picture without an `image` attribute gives an empty name, which the scene's picture load
    // is then left to refuse.
    return QString::fromUtf8(picture->Attribute("image") ? picture->Attribute("image") : "");
}

QPoint centreOf(const CMapScene *map)
{
    // Integer halves of the picture size: a 1001 × 600 picture gives (500, 300).
    return QPoint(map->mapSize().width() / 2, map->mapSize().height() / 2);
}

// The data center's device of a spot id; null for ids it never hands out.
DEVICE_INFO *findDevice(qint64 id)
{
    // FindDevice takes an int, so ids of zero or less and ids above INT_MAX never reach it; a
    // device it returns is released by the caller once done with it, as dropEvent and openview do.
    return id > 0 && id <= INT_MAX ? CDataCenter::GetInstance()->FindDevice(static_cast<int>(id)) : nullptr;
}

} // namespace

CMapView::CMapView(CMapStore *store, bool editable, QWidget *parent)
    : QGraphicsView(parent), m_store(store), m_editable(editable)
{
    CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/e-mapsheet.qss"), context->m_strResourceDir));
    setMouseTracking(true);
    // With hand dragging, a left drag pans the view; mouseReleaseEvent then moves m_centre by the
    // same drag so the thumbnail follows.
    setDragMode(QGraphicsView::ScrollHandDrag);
    setAcceptDrops(true);
    // Drops reach the viewport, not the view itself, so both accept them.
    viewport()->setAcceptDrops(true);
    buildPanel();
    m_thumbnail = new CThumbnail(this);
    // The pop-up is 300 pixels wide; openview places it with its middle under the cursor by
    // shifting it left by half of that.
    m_preview = new CViewDialog(this);
    m_preview->resize(300, 200);
    m_preview->setPopupIndex(m_popupIndex);
    // A click or drag on the thumbnail recentres the view on the point it gives.
    connect(m_thumbnail, &CThumbnail::translateto, this, &CMapView::translateto);
}

CMapView::~CMapView()
{
    // The maps hold spots whose elements belong to the owner's document: leave them there.
    clearMaps(false);
}

void CMapView::buildPanel()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("ContralPanel"));
    m_panel->setWindowTitle(QStringLiteral("Form"));
    m_panel->resize(56, 218);
    // The zoom buttons' pictures are the middle of a border image (a strip of frames): with a border,
    // the rest of the strip would be squeezed into it.
    m_panel->setStyleSheet(QStringLiteral("QToolButton{border:1px solid rgb(102, 136, 204);border-radius:4px;}\n"
                                          "QToolButton:pressed{border-style:inset;}\n"
                                          "QToolButton#larger, QToolButton#smaller{border:none;}"));
    // Makes a 16 × 16 button at (x, y) in the panel; it takes no focus, so a click leaves keyboard
    // focus where it was.
    auto button = [this](const char *name, int x, int y, void (CMapView::*slot)()) {
        auto *b = new QToolButton(m_panel);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, 16, 16);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, slot);
    };
    button("up", 20, 0, &CMapView::on_moveCenterUp);
    button("left", 10, 20, &CMapView::on_moveCenterLeft);
    button("right", 30, 20, &CMapView::on_moveCenterRight);
    button("down", 20, 40, &CMapView::on_moveCenterDown);
    button("larger", 20, 59, &CMapView::on_zoomLarger);
    m_slider = new QSlider(Qt::Vertical, m_panel);
    m_slider->setObjectName(QStringLiteral("slider"));
    // Between the zoom buttons, not over their pictures.
    m_slider->setGeometry(18, 77, 21, 121);
    m_slider->setRange(kMinLevel, kMaxLevel);
    // Set before the valueChanged connection, so this first value calls no on_zoomChanged.
    m_slider->setValue(50);
    connect(m_slider, &QSlider::valueChanged, this, &CMapView::on_zoomChanged);
    button("smaller", 20, 200, &CMapView::on_zoomSmaller);
    m_panel->move(10, 10);
}

QToolButton *CMapView::panelButton(const QString &name) const
{
    // Looks up a panel button by its object name, such as "up" or "larger"; null for a name no
    // button has.
    return m_panel->findChild<QToolButton *>(name);
}

void CMapView::setPopupIndex(int index)
{
    m_popupIndex = index;
    // The pop-up must use the same window record index as the view, which closePreview and
    // openview look up.
    m_preview->setPopupIndex(index);
}

TiXmlElement *CMapView::findPicture(int id) const
{
    return m_store->FindPicture(id);
}

void CMapView::setMapInfo(TiXmlElement *mapList, TiXmlElement *pictureList)
{
    // The maps built before are moved aside, so that each `SCENE` still in the document can take
    // back its own map and the rest can be deleted after the loop.
    QMap<int, CMapScene *> earlier;
    earlier.swap(m_maps);
    m_pictureMap = nullptr;
    m_mapList = mapList;
    m_pictureList = pictureList;
    for (TiXmlElement *e = mapList ? mapList->FirstChildElement("SCENE") : nullptr; e; e = e->NextSiblingElement()) {
        const int id = e->Attribute("id") ? QByteArray(e->Attribute("id")).toInt() : -1;
        // A second `SCENE` with an id already handled takes no earlier map: it is built anew by
        // setMapScene, which replaces the map of that id. An element without an id is looked up as
        // -1.
        CMapScene *kept = m_maps.contains(id) ? nullptr : earlier.value(id);
        if (kept && keepMap(kept, e))
            earlier.remove(id);
        else
            setMapScene(e, false, false);
    }
    // Those the document no longer holds as they were built.
    for (CMapScene *map : qAsConst(earlier)) {
        // The view must not keep showing a map that is about to be deleted, so the scene is
        // cleared first.
        if (map == m_currentMap) {
            m_currentMap = nullptr;
            setScene(nullptr);
        }
        delete map;
    }
    // m_pictureMap is the last map kept or built, or null when the last one failed to build.
    if (m_pictureMap)
        showThumbnailOf(m_pictureMap);
    if (m_currentMap)
        m_thumbnail->setSpots(m_currentMap->spotMap());
}

bool CMapView::keepMap(CMapScene *map, TiXmlElement *scene)
{
    // A kept map needs its picture to be listed and to load again; otherwise false, and the caller
    // builds the map anew.
    const TiXmlElement *picture = findPicture(map->id);
    // The picture file itself may have been written anew: a new time stamp is decoded anew.
    if (!picture || !map->loadPicture(imageOf(picture)))
        return false;
    // The map takes its spots from the element again, and then counts as a newly built map: it
    // becomes the picture map and the view centres on its picture.
    map->reload(scene);
    m_maps.insert(map->id, map);
    // As a map built anew.
    m_pictureMap = map;
    m_centre = pictureCentre();
    centerAt(m_centre);
    return true;
}

void CMapView::detachMaps()
{
    for (CMapScene *map : qAsConst(m_maps))
        map->detach();
}

int CMapView::setMapScene(TiXmlElement *nodeInfo, bool bNew, bool bset)
{
    // Returns 0 and does nothing for a null element, and -1 when the element has no id, its
    // picture is not listed or the picture does not load; the failed map is deleted and the
    // thumbnail's picture map cleared.
    if (!nodeInfo)
        return 0;
    const char *idText = nodeInfo->Attribute("id");
    if (!idText)
        return -1;
    const int id = QByteArray(idText).toInt();
    const TiXmlElement *picture = findPicture(id);
    if (!picture)
        return -1;
    auto *map = new CMapScene(m_store, this, m_editable);
    if (!map->loadPicture(imageOf(picture))) {
        m_pictureMap = nullptr;
        delete map;
        return -1;
    }
    map->loadNode(nodeInfo);
    map->id = id;
    // With `bset` the new map is shown at once; its picture is shown after it has become the
    // view's scene.
    if (bset) {
        setScene(map);
        m_currentMap = map;
        map->showPicture();
    }
    // A map built before for the same id is replaced. If it was the one shown and the new map is
    // not, nothing counts as shown any longer.
    if (CMapScene *earlier = m_maps.value(id)) {
        if (earlier == m_currentMap && !bset)
            m_currentMap = nullptr;
        delete earlier;
    }
    m_maps.insert(id, map);
    map->cacheKey = id;
    m_pictureMap = map;
    m_centre = pictureCentre();
    centerAt(m_centre);
    // A new element not yet in the document's map list is appended to it, and from then on belongs
    // to the document.
    if (bNew && m_mapList && nodeInfo->Parent() != m_mapList)
        m_mapList->LinkEndChild(nodeInfo);
    connect(map, qOverload<qint64>(&CMapScene::itemClicked), this, qOverload<qint64>(&CMapView::itemClicked));
    connect(map, qOverload<void *>(&CMapScene::itemClicked), this, qOverload<void *>(&CMapView::itemClicked));
    // A click on a spot both goes out as this view's itemClicked and opens the preview, which
    // openview limits to spots of the shown map.
    connect(map, qOverload<qint64>(&CMapScene::itemClicked), this, &CMapView::openview);
    connect(map, qOverload<qint64>(&CMapScene::itemDoubleClicked), this,
            qOverload<qint64>(&CMapView::itemDoubleClicked));
    connect(map, qOverload<void *>(&CMapScene::itemDoubleClicked), this,
            qOverload<void *>(&CMapView::itemDoubleClicked));
    connect(map, qOverload<qint64>(&CMapScene::itemRClicked), this, qOverload<qint64>(&CMapView::itemRClicked));
    connect(map, qOverload<void *>(&CMapScene::itemRClicked), this, qOverload<void *>(&CMapView::itemRClicked));
    connect(map, &CMapScene::updateItems, m_thumbnail, &CThumbnail::updateItems);
    connect(map, &CMapScene::itemChanged, this, &CMapView::mapChanged);
    connect(map, &CMapScene::pictureArrived, this, &CMapView::pictureArrived);
    return 0;
}

QPoint CMapView::pictureCentre() const
{
    return m_pictureMap ? centreOf(m_pictureMap) : QPoint();
}

void CMapView::showThumbnailOf(CMapScene *map)
{
    m_thumbnail->setPicture(map->picture(), map->mapSize());
}

void CMapView::pictureArrived()
{
    // Only the map whose picture the thumbnail shows redraws it; pictures that arrive for other
    // maps are left for when those maps are shown.
    if (m_pictureMap && sender() == m_pictureMap) {
        showThumbnailOf(m_pictureMap);
        m_thumbnail->update();
    }
}

void CMapView::show(CMapScene *map, QPoint centre, bool dropMissing)
{
    // Spots of devices the data center no longer holds are taken off first, when the caller asks
    // for it.
    if (dropMissing)
        map->dropMissingDevices();
    setScene(map);
    m_currentMap = map;
    m_pictureMap = map;
    m_centre = centre;
    centerAt(m_centre);
    map->showPicture();
    showThumbnailOf(map);
    m_thumbnail->setSpots(map->spotMap());
}

void CMapView::showMap(int id)
{
    CMapScene *map = m_maps.value(id);
    // A map id whose picture is listed but whose map was never built shows the grey placeholder;
    // an id with no listed picture changes nothing.
    if (!map) {
        // A map whose picture is missing or not one the map takes is not built: its place says so
        // rather than keep showing the map before.
        if (findPicture(id))
            showUnshownMap();
        return;
    }
    // Showing the map already shown again would drop spots and recentre it, so it is skipped.
    if (map == m_currentMap)
        return;
    show(map, centreOf(map), true);
}

void CMapView::showUnshownMap()
{
    // The placeholder scene is made once, owned by the view, and reused.
    if (!m_unshown) {
        m_unshown = new QGraphicsScene(this);
        m_unshown->setBackgroundBrush(QColor(224, 224, 224));
        CMapScene::AddPictureNotice(m_unshown);
    }
    setScene(m_unshown);
    m_currentMap = nullptr;
    centerOn(0, 0);
    // The thumbnail is emptied, so it no longer shows the map that was shown before.
    m_thumbnail->setPicture(QPixmap(), QSize());
    m_thumbnail->setSpots({});
}

bool CMapView::switchMapScene(TiXmlElement *node)
{
    if (!node)
        return false;
    const char *idText = node->Attribute("id");
    // When a map with that id is already built, it is shown, and the given element is destroyed
    // unless it is that map's own node. RemoveChild also deletes the node, so the caller must not
    // use `node` afterwards either way.
    if (CMapScene *map = idText ? m_maps.value(QByteArray(idText).toInt()) : nullptr) {
        show(map, centreOf(map), true);
        if (node != map->sceneNode()) {
            if (node->Parent())
                node->Parent()->RemoveChild(node);
            else
                delete node;
        }
        return true;
    }
    // Otherwise the element is built into a new map, shown and appended to the map list. True even
    // when that build fails, false only for a null element.
    setMapScene(node, true, true);
    if (m_pictureMap)
        showThumbnailOf(m_pictureMap);
    if (m_currentMap)
        m_thumbnail->setSpots(m_currentMap->spotMap());
    return true;
}

bool CMapView::switchMapScene(CMapScene *map, QPointF centre)
{
    if (!map)
        return false;
    // A null point, which QPointF also gives for an explicit (0, 0), centres the map's picture
    // instead.
    const QPoint at = centre.isNull() ? centreOf(map) : centre.toPoint();
    show(map, at, false);
    return true;
}

bool CMapView::switchMapScene(int id, QPointF centre)
{
    return switchMapScene(m_maps.value(id), centre);
}

void CMapView::centerAt(const QPoint &point)
{
    centerOn(point);
    m_thumbnail->translate(point);
}

void CMapView::centerAt(qreal x, qreal y)
{
    centerOn(x, y);
    m_thumbnail->translate(static_cast<int>(x), static_cast<int>(y));
}

void CMapView::on_moveCenterUp()
{
    // Panning moves the kept centre by PAN_STEP scene units; centerAt keeps the thumbnail's frame
    // with it.
    m_centre.ry() -= PAN_STEP;
    centerAt(m_centre);
}

void CMapView::on_moveCenterDown()
{
    m_centre.ry() += PAN_STEP;
    centerAt(m_centre);
}

void CMapView::on_moveCenterLeft()
{
    m_centre.rx() -= PAN_STEP;
    centerAt(m_centre);
}

void CMapView::on_moveCenterRight()
{
    m_centre.rx() += PAN_STEP;
    centerAt(m_centre);
}

void CMapView::translateto(QPoint pos)
{
    m_centre = pos;
    centerAt(m_centre);
}

void CMapView::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->pos();
    QGraphicsView::mousePressEvent(event);
}

void CMapView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    // A hand drag moves the picture with the mouse, so the centre moves the other way: dragging 30
    // pixels right moves m_centre 30 to the left.
    m_centre += m_pressPos - event->pos();
    m_thumbnail->translate(m_centre);
}

void CMapView::on_zoomChanged(int val)
{
    // Out-of-range levels and changes with no picture map are ignored, and the level stays as it
    // was.
    if (val == zoomLevel() || val < kMinLevel || val > kMaxLevel || !m_pictureMap)
        return;
    // The scale is changed by the step relative to the current level: going from 50 to 52 scales
    // by 1.125² ≈ 1.27, going from 52 to 50 by its inverse.
    const double factor = std::pow(kZoomStep, val - m_zoomLevel);
    scale(factor, factor);
    // When zooming out from a level below 48, the view recentres on the picture.
    if (m_zoomLevel < 48 && factor < 1) {
        m_centre = pictureCentre();
        centerAt(m_centre);
    }
    m_zoomLevel = val;
    if (width() > 0)
        m_thumbnail->scaled(m_pictureMap->mapSize().width() * std::pow(kZoomStep, m_zoomLevel - 50) / width());
    m_thumbnail->translate(m_centre);
    emit zoomChanged(zoomLevel());
}

void CMapView::on_zoomLarger()
{
    // Goes through the slider, so the level change runs through on_zoomChanged; at the ends of the
    // range the slider keeps its value and nothing changes.
    m_slider->setValue(static_cast<int>(m_zoomLevel + 1));
}

void CMapView::on_zoomSmaller()
{
    m_slider->setValue(static_cast<int>(m_zoomLevel - 1));
}

void CMapView::wheelEvent(QWheelEvent *event)
{
    // A 120-unit notch gives 120 / 8 / 15 = 1 step, negated, so a notch forward zooms out by one
    // level. Smaller deltas, such as 60 from a fine-grained wheel, round down to no step.
    const int steps = -event->angleDelta().y() / 8 / 15;
    m_slider->setValue(static_cast<int>(m_zoomLevel + steps));
    event->accept();
}

void CMapView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    if (width() <= 0)
        return;
    // The thumbnail's frame takes the view's proportions, and the thumbnail sits in the
    // bottom-right corner of the view.
    m_thumbnail->setAspect(double(height()) / width());
    m_thumbnail->move(width() - m_thumbnail->width(), height() - m_thumbnail->height());
    centerAt(m_centre);
    if (m_pictureMap)
        m_thumbnail->scaled(m_pictureMap->mapSize().width() * std::pow(kZoomStep, m_zoomLevel - 50) / width());
    m_thumbnail->translate(m_centre);
}

void CMapView::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags whose text is "2" are accepted here; any other drag is left to the base view and
    // its scene.
    if (event->mimeData() && event->mimeData()->text() == QLatin1String("2"))
        event->acceptProposedAction();
    else
        QGraphicsView::dragEnterEvent(event);
}

void CMapView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData() && event->mimeData()->text() == QLatin1String("2"))
        event->acceptProposedAction();
    else
        QGraphicsView::dragMoveEvent(event);
}

void CMapView::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (!mime)
        return;
    // Drops place spots in scene coordinates, at the point under the mouse.
    const QPoint at = mapToScene(event->pos()).toPoint();
    if (mime->text() != QLatin1String("2")) {
        // A picture from the editor's list; "mydata" from elsewhere carries none.
        const auto *picture = qobject_cast<const CPictureMimeData *>(mime);
        if (!picture || !mime->hasFormat(QStringLiteral("mydata"))) {
            event->ignore();
            return;
        }
        addLink(picture->picture(), at);
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    // Text "2" may come from another program: only our own payload carries a tree item.
    const auto *own = qobject_cast<const MyMimeData *>(mime);
    if (QTreeWidgetItem *item = own ? own->getItem() : nullptr) {
        // The tree item carries the node type in UserRole + 3, the device id in + 2 and the
        // channel in + 1. Node type 2 gives channel type 1 and node type 3 gives channel type 0;
        // other types add nothing.
        const int nodeType = item->data(0, Qt::UserRole + 3).toInt();
        const qint64 deviceId = item->data(0, Qt::UserRole + 2).toLongLong();
        if (nodeType == 2 || nodeType == 3) {
            // A device the data center does not hold is not placed.
            if (DEVICE_INFO *device = findDevice(deviceId)) {
                addDevice(deviceId, item->data(0, Qt::UserRole + 1).toInt(), nodeType == 2 ? 1 : 0, at);
                device->Release();
            }
        }
    }
    // The drop is accepted as a move even when nothing was added.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

bool CMapView::addDevice(qint64 deviceId, int channel, int channelType, QPoint pos)
{
    // False when no map is shown or the map refuses the spot. Only a spot that was added emits
    // mapChanged.
    if (!m_currentMap || !m_currentMap->addDevice(deviceId, channel, channelType, pos))
        return false;
    emit mapChanged();
    return true;
}

bool CMapView::addLink(const TiXmlElement *picture, QPoint pos)
{
    // A picture without an id can make no link.
    if (!m_currentMap || !picture || !picture->Attribute("id"))
        return false;
    if (!m_currentMap->addLink(picture, pos))
        return false;
    emit mapChanged();
    return true;
}

void CMapView::removeMap(int id)
{
    CMapScene *map = m_maps.value(id);
    if (!map)
        return;
    const bool current = map == m_currentMap;
    // The current picture may be the map's also while no map is shown (the last map setMapInfo built).
    if (current || map == m_pictureMap) {
        m_pictureMap = nullptr;
        m_thumbnail->setPicture(QPixmap());
    }
    if (current) {
        m_currentMap = nullptr;
        setScene(nullptr);
    }
    // Unlike the destructor's clearMaps(false), the map also takes its elements out of the
    // document.
    map->deleteNode();
    m_maps.remove(id);
    delete map;
}

void CMapView::clearMaps(bool deleteElements)
{
    // The view drops its scene before any map is deleted.
    setScene(nullptr);
    while (!m_maps.isEmpty()) {
        CMapScene *map = m_maps.take(m_maps.firstKey());
        if (deleteElements)
            map->deleteNode();
        delete map;
    }
    m_pictureMap = nullptr;
    m_currentMap = nullptr;
    m_thumbnail->setPicture(QPixmap());
}

void CMapView::refreshMap()
{
    if (m_currentMap)
        m_currentMap->dropMissingDevices();
}

void CMapView::on_emapAlarm(unsigned long lDevId, int nChannel, int nType, int Status)
{
    if (nType == -1) {
        AllAlarmMiss(lDevId);
        return;
    }
    // A channel above 511 or a channel type other than 0 or 1 would not fit the spot key's bits,
    // so the alarm is ignored.
    if (nChannel < 0 || nChannel > CMapStore::MAX_CHANNEL || (nType != 0 && nType != 1))
        return;
    // Device 7, channel type 1, channel 3 give 7 × 1024 + 512 + 3 = 7683.
    const qint64 key = CMapStore::SpotKey(static_cast<qint64>(lDevId), nType, nChannel);
    CMapLabelItem *spot = m_currentMap ? m_currentMap->spot(key) : nullptr;
    // Other maps are searched only while the shown map has no alarm running, so a map with running
    // alarms is not switched away from; on a start, the map found is shown centred on its spot.
    if (!spot && (!m_currentMap || m_currentMap->alarmCount <= 0)) {
        for (CMapScene *map : qAsConst(m_maps)) {
            if ((spot = map->spot(key))) {
                if (Status == 1)
                    switchMapScene(map, spot->pos());
                break;
            }
        }
    }
    if (spot) {
        // alarmCount counts the starts less the stops on the map shown after any switch.
        if (Status == 1) {
            spot->start();
            if (m_currentMap)
                ++m_currentMap->alarmCount;
        } else {
            spot->stop();
            if (m_currentMap)
                --m_currentMap->alarmCount;
        }
    } else if (Status == 1) {
        setScene(nullptr);
        m_currentMap = nullptr;
    }
}

void CMapView::AllAlarmMiss(unsigned long lDevId)
{
    for (CMapScene *map : qAsConst(m_maps))
        for (CMapLabelItem *spot : qAsConst(map->spotMap()))
            if ((spot->key() >> 10) == static_cast<qint64>(lDevId))
                spot->stop();
}

void CMapView::closePreview()
{
    CPlayWndInfo *record = CAppContext::GetInstance()->GetEmapWnd(m_popupIndex);
    // The pop-up's own close: request 152, the record freed, the pop-up hidden.
    if (record && record->m_nPlayState == 1)
        m_preview->slot_Closewindow();
}

void CMapView::openview(qint64 index)
{
    const auto *from = qobject_cast<CMapScene *>(sender());
    // Only spots of channel type 1 (bit 512 of the key) on the shown map, with a device id not
    // above MAX_PREVIEW_DEVICE, open a preview.
    if ((index >> 10) > MAX_PREVIEW_DEVICE || !(index & 512) || (from && from != m_currentMap))
        return;
    CPlayWndInfo *record = CAppContext::GetInstance()->GetEmapWnd(m_popupIndex);
    if (!record)
        return;
    // A click on the spot whose pop-up shows closes it; once the pop-up was closed its own way
    // (its menu, Escape), the next click opens it again.
    const bool shown = m_preview->isVisible();
    closePreview();
    if (index == m_openKey && shown) {
        m_openKey = -1;
        // Also a pop-up that plays nothing and only says why.
        m_preview->hide();
        return;
    }
    const QPoint cursor = QCursor::pos();
    m_preview->move(cursor.x() - 150, cursor.y() + 5);
    m_preview->show();
    m_openKey = index;
    // The pop-up is shown either way, but a new play starts only when the record is in play state
    // 0.
    if (record->m_nPlayState != 0)
        return;
    const int deviceId = static_cast<int>(index >> 10);
    // 7683 & 511 = 3: the mask keeps the channel and drops the type bit 512.
    const int channel = static_cast<int>(index & CMapStore::MAX_CHANNEL); // all nine channel bits
    DEVICE_INFO *device = findDevice(deviceId);
    if (!device) {
        m_preview->setMessage(OpenResultText(CRealPlayMdl::ResultNoDevice));
        return;
    }
    const bool loggedIn = device->loginHandle != 0;
    device->Release();
    // The pop-up says why it shows nothing: a channel the user may not see and a device not logged
    // in open nothing (the map starts no login); the logic layer's answer to an open it refuses
    // comes back as the window's message, as a live window's does.
    const bool allowed = CChannelGate::Allows(deviceId, channel, UserRights::Preview);
    // An empty message clears whatever an earlier open left in the pop-up.
    m_preview->setMessage(!allowed        ? CChannelGate::RefusedText(UserRights::Preview)
                              : !loggedIn ? OpenResultText(CRealPlayMdl::ResultNotLoggedIn)
                                          : QString());
    // The record is tied to the pop-up's video surface before playing, so the open message below
    // can give its window handle.
    record->SetWindow(m_preview, m_preview->videoSurface()->Handle());
    if (allowed && loggedIn) {
        record->ShowLive(deviceId, channel, 1, kEmapWindowKind, 0);
        Inner_Msg_t open;
        open.msgId = MSG_REALPLAY_OPEN;
        open.kind = 2;
        LiveOpen::channel(open) = channel;
        LiveOpen::streamType(open) = 2;
        LiveOpen::windowKind(open) = kEmapWindowKind;
        LiveOpen::window(open) = reinterpret_cast<intptr_t>(m_preview);
        LiveOpen::windowHandle(open) = record->m_hWnd;
        LiveOpen::device(open) = deviceId;
        LiveOpen::windowId(open) = m_popupIndex;
        CRealPlayHandle::GetInstance()->PostLogicMsg(&open);
    }
}

/*
 * Shows the maps in a window: a 210-pixel tree on the left and a map view on the right, both fed
 * by one CMapStore document. loadMapInfo reads the document. buildMapTree creates the view on
 * first use and fills the tree with an item per scene and child items for its device and picture
 * spots. Clicks in the tree, or on a map link in the view, switch the shown map. Device deletions
 * prune the tree's device items and redraw the view.
 */
#include "pages/emap/CEMapDlg.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "model/XmlRecordFile.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapStore.h"
#include "pages/emap/CMapView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <climits>
#include <cstdlib>
#include <tinyxml.h>

namespace {

// Item data roles: the kind text (SCENE, IDEV or IIMG), the record id, and the spot's position as
// text.
enum { KIND_ROLE = Qt::UserRole + 1, ID_ROLE = Qt::UserRole + 2, X_ROLE = Qt::UserRole + 3, Y_ROLE = Qt::UserRole + 4 };

// An attribute read as a decimal number: 0 when it is absent, and whatever strtoll gives for other
// text (0 for non-digits, clamped on overflow).
qint64 numberOf(const TiXmlElement *e, const char *name)
{
    const char *v = e->Attribute(name);
    return v ? std::strtoll(v, nullptr, 10) : 0;
}

} // namespace

CEMapDlg::CEMapDlg(QWidget *parent, StoresReadInPart *readInPart) : CTitleDialog(parent, true)
{
    auto *form = new QWidget(this);
    form->setStyleSheet(QStringLiteral("QToolButton{background:rgba(255, 255, 255, 0);}"));
    auto *row = new QHBoxLayout(form);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_structureTree = new QTreeWidget(form);
    m_structureTree->setObjectName(QStringLiteral("m_structureTree"));
    m_structureTree->setColumnCount(1);
    m_structureTree->header()->hide();
    m_structureTree->setFixedWidth(210);
    m_mapWidget = new QWidget(form);
    m_mapWidget->setObjectName(QStringLiteral("m_mapWidget"));
    m_mapWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_mapLayout = new QHBoxLayout(m_mapWidget);
    m_mapLayout->setSpacing(0);
    m_mapLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_structureTree);
    row->addWidget(m_mapWidget);
    contentLayout->addWidget(form);
    setTitle(CInitLanguage::GetInstance()->translate(QStringLiteral("Emap.Emap")));
    resize(1024, 768);
    initIcons();
    loadMapInfo(readInPart);
    m_structureTree->show();
    connect(this, &CEMapDlg::sig_emapAlarm, this, &CEMapDlg::onEmapAlarm);
}

CEMapDlg::~CEMapDlg()
{
    // The view's maps point into the document: they go first.
    delete m_pMapView;
    m_pMapView = nullptr;
    delete m_pDoc;
}

void CEMapDlg::initIcons()
{
    CAppContext *context = CAppContext::GetInstance();
    m_icons.clear();
    // Each index is taken just before its icon is appended, so m_mapIcon is 0 and m_deviceIcon is
    // 1.
    m_mapIcon = m_icons.size();
    m_icons << QIcon(context->GetTreeIconPath(QStringLiteral("Emap")));
    m_deviceIcon = m_icons.size();
    m_icons << QIcon(context->GetTreeIconPath(QStringLiteral("CameraOnline")));
}

void CEMapDlg::SendEmapAlarm(unsigned long lDevId, int nChannel, int nType, int Status)
{
    emit sig_emapAlarm(lDevId, nChannel, nType, Status);
}

void CEMapDlg::SendAllAlarmMiss(unsigned long lDevId, int)
{
    // Sent as channel 0 with type -1; the second argument is not used.
    emit sig_emapAlarm(lDevId, 0, -1, 0);
}

void CEMapDlg::loadMapInfo(StoresReadInPart *readInPart)
{
    // The shown map's id and the view's centre, kept so that a reload returns to the same place; 0
    // means no map was shown.
    int shown = 0;
    QPointF centre;
    if (m_pMapView) {
        shown = m_pMapView->currentMap() ? m_pMapView->currentMap()->id : 0;
        centre = m_pMapView->centre();
        // Its maps point into the document about to be replaced; those it still holds unchanged
        // are kept with their pictures and given the new elements.
        m_pMapView->detachMaps();
    }
    if (!m_pDoc)
        m_pDoc = new CMapStore(CAppContext::GetInstance()->m_strDataDir);
    m_pDoc->Load(readInPart); // a missing or unreadable file gives the empty skeleton
    buildMapTree();
    // Only when a map was shown before the reload: it is opened again at the old centre.
    if (shown > 0)
        m_pMapView->switchMapScene(shown, centre);
}

void CEMapDlg::buildMapTree()
{
    // Scene ids are collected afresh on each build, so a scene listed twice in the document gets
    // one tree item.
    m_visitedScenes.clear();
    m_pMapInfo = m_pDoc->MapInfo();
    if (m_pMapView) {
        // The view already exists: it takes the new elements, and the tree is refilled from
        // scratch.
        m_pMapView->setMapInfo(m_pMapInfo, m_pDoc->ImageInfo());
        m_structureTree->clear();
    } else {
        // First build only. The view is created with false, where the edit page passes true. Its
        // clicks and the tree's are connected only here, so later reloads do not connect them
        // twice.
        m_pMapView = new CMapView(m_pDoc, false, this);
        m_mapLayout->addWidget(m_pMapView);
        m_pMapView->setMapInfo(m_pMapInfo, m_pDoc->ImageInfo());
        m_pMapView->setPopupIndex(1);
        connect(m_pMapView, qOverload<void *>(&CMapView::itemClicked), this, &CEMapDlg::mapItemClicked);
        connect(m_structureTree, &QTreeWidget::itemClicked, this, &CEMapDlg::onTreeItemClicked);
    }
    // Without map info in the document the tree stays empty.
    if (!m_pMapInfo)
        return;
    for (TiXmlElement *scene : m_pDoc->Scenes())
        addSceneItem(scene);
}

void CEMapDlg::addSceneItem(TiXmlElement *scene)
{
    // Scenes without an id are skipped; the id is truncated to int before the duplicate check.
    if (!scene->Attribute("id"))
        return;
    const int id = static_cast<int>(numberOf(scene, "id"));
    if (m_visitedScenes.contains(id))
        return;
    m_visitedScenes << id;
    auto *entry = new QTreeWidgetItem(m_structureTree);
    const TiXmlElement *picture = m_pMapView->findPicture(id);
    if (!picture)
        return;
    entry->setText(0, XmlRecordFile::Attribute(picture, "name"));
    entry->setIcon(0, m_icons.value(m_mapIcon));
    entry->setData(0, KIND_ROLE, QStringLiteral("SCENE"));
    entry->setData(0, ID_ROLE, id);
    for (TiXmlElement *e = scene->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (!e->Attribute("id"))
            continue;
        const QString kind = QString::fromUtf8(e->Value());
        const qint64 spotId = numberOf(e, "id");
        QTreeWidgetItem *child = nullptr;
        if (kind == QLatin1String("IDEV")) {
            // Device ids outside 1 to INT_MAX are not looked up, and a spot whose device is not
            // found gets no tree item.
            DEVICE_INFO *device = spotId > 0 && spotId <= INT_MAX
                ? CDataCenter::GetInstance()->FindDevice(static_cast<int>(spotId))
                : nullptr;
            if (!device)
                continue;
            // Channels are shown one-based, so channel 0 reads as 1; a spot without a channel
            // attribute shows 0.
            const qint64 channel = e->Attribute("channel") ? numberOf(e, "channel") + 1 : 0;
            // A spot counts as video when channelType is absent or 1; any other spot is labelled
            // with the AlarmChannel text.
            const bool video = !e->Attribute("channelType") || numberOf(e, "channelType") == 1;
            // A video spot always shows DevName; any other spot falls back to the address when
            // DevName is empty.
            const QString name = QString::fromUtf8(device->DevName[0] || video ? device->DevName : device->Adress);
            // The name is already copied, so the found device is released before the item is
            // built.
            device->Release();
            child = new QTreeWidgetItem(entry);
            child->setText(0,
                           video
                               ? QStringLiteral("%1:%2").arg(name).arg(channel)
                               : QStringLiteral("%1:%2%3")
                                     .arg(name, CInitLanguage::GetInstance()->translate(QStringLiteral("AlarmChannel")))
                                     .arg(channel));
            child->setIcon(0, m_icons.value(m_deviceIcon));
            child->setData(0, ID_ROLE, spotId);
        } else if (kind == QLatin1String("IIMG")) {
            child = new QTreeWidgetItem(entry);
            // A picture spot whose target picture is not found still gets an item, but with no
            // text, id or icon.
            if (const TiXmlElement *linked =
                    spotId <= INT_MAX ? m_pMapView->findPicture(static_cast<int>(spotId)) : nullptr) {
                child->setText(0, XmlRecordFile::Attribute(linked, "name"));
                child->setData(0, ID_ROLE, spotId);
                child->setIcon(0, m_icons.value(m_mapIcon));
            }
        } else {
            // Other element kinds are not listed.
            continue;
        }
        child->setData(0, KIND_ROLE, kind);
        child->setData(0, X_ROLE, QString::number(numberOf(e, "posx")));
        child->setData(0, Y_ROLE, QString::number(numberOf(e, "posy")));
    }
}

void CEMapDlg::onTreeItemClicked(QTreeWidgetItem *item)
{
    if (!item || !m_pMapView)
        return;
    // A scene item shows its own map. A spot item shows its parent scene's map and centres on the
    // spot's position.
    if (item->data(0, KIND_ROLE).toString() == QLatin1String("SCENE")) {
        m_pMapView->showMap(item->data(0, ID_ROLE).toInt());
    } else if (QTreeWidgetItem *parent = item->parent()) {
        m_pMapView->showMap(parent->data(0, ID_ROLE).toInt());
        m_pMapView->centerAt(item->data(0, X_ROLE).toDouble(), item->data(0, Y_ROLE).toDouble());
    }
}

void CEMapDlg::mapItemClicked(void *item)
{
    auto *spot = static_cast<CMapLabelItem *>(item);
    // Only map-link spots react; the key divided by 1024 gives the map id. For example, key 5120
    // opens map 5.
    if (spot && m_pMapView && spot->kind() == CMapLabelItem::MAP_LINK)
        m_pMapView->showMap(static_cast<int>(spot->key() / 1024));
}

void CEMapDlg::onEmapAlarm(unsigned long lDevId, int nChannel, int nType, int Status)
{
    if (m_pMapView)
        m_pMapView->on_emapAlarm(lDevId, nChannel, nType, Status);
}

void CEMapDlg::onUpdateMap()
{
    // The document is read again with no readInPart.
    loadMapInfo();
}

bool CEMapDlg::removeDeviceItems(QTreeWidgetItem *item, long deviceId)
{
    const QString kind = item->data(0, KIND_ROLE).toString();
    if (kind == QLatin1String("SCENE")) {
        bool removed = false;
        // i advances only when the child at i stays, because deleting a child shifts the next one
        // into its place.
        for (int i = 0; i < item->childCount();) {
            if (removeDeviceItems(item->child(i), deviceId))
                removed = true;
            else
                ++i;
        }
        return removed;
    }
    if (kind != QLatin1String("IDEV"))
        return false;
    const qint64 d = item->data(0, ID_ROLE).toLongLong();
    bool remove = false;
    // With deviceId 0, every device spot whose device the data centre no longer finds is removed.
    // Any other id removes only the spots of that device.
    if (deviceId == 0) {
        DEVICE_INFO *device =
            d > 0 && d <= INT_MAX ? CDataCenter::GetInstance()->FindDevice(static_cast<int>(d)) : nullptr;
        remove = !device;
        if (device)
            device->Release();
    } else {
        remove = d == deviceId;
    }
    // Deleting a QTreeWidgetItem also takes it out of its parent.
    if (remove)
        delete item;
    return remove;
}

void CEMapDlg::slot_DelDevice(long lDevID, long)
{
    bool removed = false;
    for (int i = 0; i < m_structureTree->topLevelItemCount(); ++i)
        removed = removeDeviceItems(m_structureTree->topLevelItem(i), lDevID) || removed;
    if (removed && m_pMapView)
        m_pMapView->refreshMap();
}

void CEMapDlg::slot_DelGroupOrg(long)
{
    // Drops spots of devices the data centre no longer knows. The organisation id is not used, and
    // the view is not refreshed here.
    for (int i = 0; i < m_structureTree->topLevelItemCount(); ++i)
        removeDeviceItems(m_structureTree->topLevelItem(i), 0);
}

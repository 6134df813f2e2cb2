/*
 * Edits the maps. A device tree sits on the left, and a name bar and an editable map view in the
 * middle. Below them are a strip of picture thumbnails and the Save, Clear and Recover buttons.
 * loadMapInfo reads a new CMapStore, lists every picture the shared cache accepts and creates the
 * view once per document. Refused pictures are counted and told in one box once the page is on
 * screen. Activating a thumbnail, or Ctrl-clicking a picture spot, opens that picture's map,
 * making its SCENE element when the view has none. Edits set m_bChanged, which Save clears after
 * writing and Recover clears by reading the file again.
 */
#include "pages/emap/CEMapEditPage.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/OperationLogMessage.h"
#include "app/Tr.h"
#include "core/ToolFunctions.h"
#include "model/XmlRecordFile.h"
#include "msg/AlarmMsgFields.h"
#include "msg/InnerMsg.h"
#include "msg/LogicMsgIds.h"
#include "pages/emap/CEditMapSources.h"
#include "pages/emap/CListWidgetWithDrag.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapPicture.h"
#include "pages/emap/CMapPictureCache.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapStore.h"
#include "pages/emap/CMapView.h"
#include "pages/emap/CMyListWidgetItem.h"
#include "widgets/CHintDialog.h"
#include "widgets/CInformation.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/InformationBox.h"

#include <QCursor>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <tinyxml.h>

namespace {

// The size of the list's icons, of their grey placeholders and of the scaled pictures.
const QSize kIconSize(130, 90);

// A yes-or-no box through the dialog seam; true after OK.
bool confirm(const char *key)
{
    CInformation box;
    box.setText(Tr(key));
    box.showCancelButton();
    return box.exec() == 1;
}

} // namespace

CEMapEditPage::CEMapEditPage(QWidget *parent) : QWidget(parent)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *row = new QHBoxLayout;
    // Video channels and alarm inputs: both can become spots.
    m_pDeviceTree = new CLoginDeviceTree(this, 1);
    m_pDeviceTree->setObjectName(QStringLiteral("m_deviceTreeWidget"));
    m_pDeviceTree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pDeviceTree->setFixedWidth(230);
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("widget"));
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QWidget(area);
    title->setObjectName(QStringLiteral("title"));
    title->setFixedHeight(30);
    auto *titleLayout = new QHBoxLayout(title);
    // The 30-pixel bar leaves the name its own height.
    titleLayout->setContentsMargins(8, 2, 8, 2);
    titleLayout->addWidget(new QLabel(Tr("Emap.Name"), title));
    m_leMapName = new QLineEdit(title);
    m_leMapName->setObjectName(QStringLiteral("m_leMapName"));
    m_leMapName->setEnabled(false);
    m_leMapName->setContextMenuPolicy(Qt::NoContextMenu);
    titleLayout->addWidget(m_leMapName);
    titleLayout->addStretch();
    areaLayout->addWidget(title);
    m_mapviewLayout = new QVBoxLayout;
    areaLayout->addLayout(m_mapviewLayout, 1);
    row->addWidget(m_pDeviceTree);
    row->addWidget(area, 1);
    page->addLayout(row, 1);

    auto *mid = new QWidget(this);
    mid->setObjectName(QStringLiteral("mid"));
    mid->setMinimumHeight(30);
    auto *midLayout = new QHBoxLayout(mid);
    auto *preview = new QLabel(Tr("Emap.Preview"), mid);
    QFont bold = preview->font();
    bold.setPointSize(10);
    bold.setBold(true);
    preview->setFont(bold);
    midLayout->addWidget(preview);
    midLayout->addWidget(
        new QLabel(QStringLiteral("(%1)").arg(Tr("Emap.Please drag the picture to emap for adding hot point")), mid));
    midLayout->addStretch();
    auto *add = new QPushButton(Tr("Emap.Add picture"), mid);
    add->setObjectName(QStringLiteral("newMapSource"));
    add->setFixedSize(86, 23);
    midLayout->addWidget(add);
    page->addWidget(mid);

    m_list = new CListWidgetWithDrag(this);
    m_list->setObjectName(QStringLiteral("mapSourceList"));
    m_list->setFixedHeight(140);
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(kIconSize);
    m_list->setSpacing(12);
    m_list->setMovement(QListView::Static);
    m_list->setWrapping(false);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setDragEnabled(false);
    page->addWidget(m_list);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("bottom"));
    bottom->setMinimumHeight(35);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addStretch();
    // Each button is 100 x 24 with translated text; they are added after the stretch, so they sit
    // at the right.
    auto button = [bottom, bottomLayout](const char *name, const char *key) {
        auto *b = new QToolButton(bottom);
        b->setObjectName(QLatin1String(name));
        b->setText(Tr(key));
        b->setFixedSize(100, 24);
        bottomLayout->addWidget(b);
        return b;
    };
    QToolButton *save = button("saveBtn", "Emap.Save");
    QToolButton *clear = button("clearBtn", "Emap.Clear");
    QToolButton *back = button("backBtn", "Emap.Recover");
    page->addWidget(bottom);

    // The list and m_mapviewLayout must exist before this call: it fills the one and adds the view
    // into the other.
    loadMapInfo();
    CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/e-mapsheet.qss"), context->m_strResourceDir));
    connect(add, &QPushButton::clicked, this, &CEMapEditPage::on_newMapSource_clicked);
    connect(save, &QToolButton::clicked, this, &CEMapEditPage::on_saveBtn_clicked);
    connect(clear, &QToolButton::clicked, this, &CEMapEditPage::on_clearBtn_clicked);
    connect(back, &QToolButton::clicked, this, &CEMapEditPage::on_backBtn_clicked);
    connect(m_list, &QListWidget::itemActivated, this, &CEMapEditPage::on_mapSourceList_itemActivated);
    connect(m_list, &CListWidgetWithDrag::itemRclicked, this, &CEMapEditPage::listItemRclicked);
}

CEMapEditPage::~CEMapEditPage()
{
    // The view's maps point into the document: they go first.
    delete m_pMapView;
    delete m_pDoc;
}

void CEMapEditPage::FollowMainWindow(QObject *mainWindow)
{
    m_pDeviceTree->Follow(mainWindow);
}

bool CEMapEditPage::addListEntry(TiXmlElement *picture)
{
    CMapPictureCache *cache = CMapPictureCache::Shared();
    const QString image = XmlRecordFile::Attribute(picture, "image");
    CMapStore::PictureCheck refused = CMapStore::PICTURE_MISSING;
    // `refused` starts as PICTURE_MISSING and is handed to the cache, which reports through it why
    // a picture is not given; the list shows that reason.
    std::shared_ptr<CMapPicture> pixels = cache->Find(*m_pDoc, image, &refused);
    if (!pixels) {
        // Only the first LEFT_OUT_NAMED refusals are named; m_leftOutCount counts them all for the
        // "and N more" line.
        if (m_leftOut.size() < LEFT_OUT_NAMED)
            m_leftOut << QStringLiteral("%1 (%2): %3")
                             .arg(XmlRecordFile::Attribute(picture, "name"), image,
                                  CEditMapSources::RefusalText(refused));
        ++m_leftOutCount;
        return false;
    }
    // A grey placeholder stands in until the picture's decode arrives.
    QPixmap waiting(kIconSize);
    waiting.fill(QColor(224, 224, 224));
    auto *entry = new CMyListWidgetItem(QIcon(waiting), XmlRecordFile::Attribute(picture, "name"));
    entry->setToolTip(XmlRecordFile::Attribute(picture, "desc"));
    entry->setSizeHint(QSize(130, 110));
    entry->m_pImageElement = picture;
    entry->m_picture = pixels;
    m_list->addItem(entry);
    // Each arrival rescans the whole list. The connection's context is m_list, so the connection
    // ends with the list.
    connect(pixels.get(), &CMapPicture::arrived, m_list, [this] { showIcons(); });
    cache->Decode(pixels);
    // Also run at once, in case the picture is already past decoding.
    showIcons();
    return true;
}

void CEMapEditPage::showIcons()
{
    for (int i = 0; i < m_list->count(); ++i) {
        auto *entry = dynamic_cast<CMyListWidgetItem *>(m_list->item(i));
        const CMapPicture *picture = entry ? entry->m_picture.get() : nullptr;
        // Entries still waiting or decoding keep their picture and placeholder for a later pass.
        if (!picture || picture->state() == CMapPicture::WAITING || picture->state() == CMapPicture::DECODING)
            continue;
        // Any other finished state keeps the grey placeholder, but the picture is still dropped
        // below.
        if (picture->state() == CMapPicture::READY)
            entry->setIcon(QIcon(picture->pixmap().scaled(kIconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
        // The pixels stay with the maps that show them and a while in the cache.
        entry->m_picture.reset();
    }
}

void CEMapEditPage::tellLeftOut()
{
    // With nothing to tell, or the page not on screen, the counts stay for showEvent.
    if (m_leftOutCount == 0 || !isVisible())
        return;
    QString text = Tr("Emap.These pictures are left out of the list:");
    for (const QString &line : qAsConst(m_leftOut))
        text += QLatin1Char('\n') + line;
    if (m_leftOutCount > m_leftOut.size())
        text += QLatin1Char('\n') + Tr("Emap.And %1 more.").arg(m_leftOutCount - m_leftOut.size());
    // Cleared before the box, so the same refusals are not told twice.
    m_leftOut.clear();
    m_leftOutCount = 0;
    InformationBox::Show(text);
}

void CEMapEditPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Told once the page is on the screen, not from within its showing.
    if (m_leftOutCount > 0)
        QMetaObject::invokeMethod(this, &CEMapEditPage::tellLeftOut, Qt::QueuedConnection);
}

void CEMapEditPage::loadMapInfo()
{
    m_list->clear();
    m_leftOut.clear();
    m_leftOutCount = 0;
    // A new document each time: Recover deletes the view and the old document before calling this.
    m_pDoc = new CMapStore(CAppContext::GetInstance()->m_strDataDir);
    m_pDoc->Load(); // a missing or unreadable file gives the skeleton
    for (TiXmlElement *picture : m_pDoc->Pictures())
        addListEntry(picture);
    // Read again by Recover while the page shows.
    if (m_leftOutCount > 0 && isVisible())
        QMetaObject::invokeMethod(this, &CEMapEditPage::tellLeftOut, Qt::QueuedConnection);
    // The view is made once per document; after Recover m_pMapView is null again, so the view is
    // rebuilt on the new document.
    if (!m_pMapView) {
        m_pMapView = new CMapView(m_pDoc, true, this);
        m_pMapView->setMapInfo(m_pDoc->MapInfo(), m_pDoc->ImageInfo());
        m_mapviewLayout->addWidget(m_pMapView);
        m_pMapView->setPopupIndex(0);
        connect(m_pMapView, qOverload<void *>(&CMapView::itemClicked), this, &CEMapEditPage::mapItemClicked);
        connect(m_pMapView, &CMapView::mapChanged, this, &CEMapEditPage::onMapChanged);
    }
}

void CEMapEditPage::on_newMapSource_clicked()
{
    CEditMapSources dialog;
    // Nothing changes unless the dialog was accepted.
    if (dialog.exec() != QDialog::Accepted)
        return;
    TiXmlElement *picture = m_pDoc->AddPicture(dialog.m_pictureName, dialog.m_picturePath, dialog.m_pictureDesc);
    if (!picture)
        return;
    // Listed: the document has changed and needs saving.
    if (addListEntry(picture)) {
        m_bChanged = true;
        return;
    }
    // A file of its name already in the map folder, which the map would not show: the picture
    // is not kept where the list cannot offer it.
    m_pDoc->RemovePicture(picture);
    // The refusal just counted is told at once.
    tellLeftOut();
}

void CEMapEditPage::on_mapSourceList_itemActivated(QListWidgetItem *item)
{
    // An item that is not a CMyListWidgetItem passes null, which switchMapScene ignores.
    auto *entry = dynamic_cast<CMyListWidgetItem *>(item);
    switchMapScene(entry ? entry->m_pImageElement : nullptr);
}

bool CEMapEditPage::openMap(int id)
{
    // A map the view already holds is only shown.
    if (m_pMapView->cachedMap(id)) {
        m_pMapView->showMap(id);
        return true;
    }
    // A new map: its "SCENE" joins the document when the view can build it.
    auto *scene = new TiXmlElement("SCENE");
    scene->SetAttribute("id", id);
    m_pMapView->switchMapScene(scene);
    // Cached now: the view built the map and the scene stays with it. Otherwise the element was
    // not taken and is freed here.
    if (m_pMapView->cachedMap(id))
        return true;
    delete scene;
    return false;
}

void CEMapEditPage::switchMapScene(TiXmlElement *picture)
{
    if (!picture || !picture->Attribute("id"))
        return;
    // An id that is not a number becomes 0 through QByteArray::toInt.
    openMap(QByteArray(picture->Attribute("id")).toInt());
    const QString name = XmlRecordFile::Attribute(picture, "name");
    m_leMapName->setText(name.isEmpty() ? Tr("Emap.get map's name failed!") : name);
}

void CEMapEditPage::mapItemClicked(void *item)
{
    auto *spot = static_cast<CMapLabelItem *>(item);
    // Only clicks made while Ctrl is held act; m_bCtrlDown is kept by the key handlers.
    TiXmlElement *node = m_bCtrlDown && spot ? spot->node() : nullptr;
    // Only picture-link spots (IIMG) with an id lead to another map.
    if (!node || QByteArray(node->Value()) != "IIMG" || !node->Attribute("id"))
        return;
    const TiXmlElement *picture = m_pMapView->findPicture(QByteArray(node->Attribute("id")).toInt());
    if (!picture) {
        // The link points to a picture no longer in the document. After OK the spot is removed
        // from the shown map.
        if (confirm("Tip.Map source error!") && m_pMapView->currentMap())
            m_pMapView->currentMap()->removeItem(static_cast<QGraphicsItem *>(spot));
        return;
    }
    // The name bar changes only when the map opened.
    if (openMap(QByteArray(picture->Attribute("id")).toInt())) {
        const QString name = XmlRecordFile::Attribute(picture, "name");
        m_leMapName->setText(name.isEmpty() ? Tr("Emap.Get map's name failed!") : name);
    }
}

void CEMapEditPage::onMapChanged()
{
    m_bChanged = true;
}

QMenu *CEMapEditPage::BuildPictureMenu()
{
    auto *menu = new QMenu(m_list);
    // The action works on the list's current item, not on the entry handed to listItemRclicked.
    menu->addAction(Tr("Emap.remove it"), this, &CEMapEditPage::removeMapSource);
    return menu;
}

void CEMapEditPage::listItemRclicked(CMyListWidgetItem *)
{
    QMenu *menu = BuildPictureMenu();
    // exec blocks until the menu closes. The menu is then deleted, so each right click builds a
    // new one.
    menu->exec(QCursor::pos());
    delete menu;
}

void CEMapEditPage::removeMapSource()
{
    // Without a current item there is nothing to remove.
    auto *entry = dynamic_cast<CMyListWidgetItem *>(m_list->currentItem());
    if (!entry)
        return;
    if (TiXmlElement *picture = entry->m_pImageElement) {
        if (picture->Attribute("id"))
            m_pMapView->removeMap(QByteArray(picture->Attribute("id")).toInt());
        m_pDoc->RemovePicture(picture);
    }
    delete entry;
}

void CEMapEditPage::on_clearBtn_clicked()
{
    if (!m_pMapView->currentMap())
        return;
    // Only the shown map loses its spots; the other maps keep theirs.
    m_pMapView->currentMap()->removeAll();
    m_bChanged = true;
}

void CEMapEditPage::on_backBtn_clicked()
{
    // Recover needs a shown map; with none, nothing is read again.
    if (!m_pMapView || !m_pMapView->currentMap())
        return;
    const int shown = m_pMapView->currentMap()->id;
    // The view goes before the document, as in the destructor. loadMapInfo then builds both anew,
    // and the same map id is shown again.
    delete m_pMapView;
    m_pMapView = nullptr;
    delete m_pDoc;
    m_pDoc = nullptr;
    loadMapInfo();
    m_pMapView->showMap(shown);
    m_bChanged = false;
}

void CEMapEditPage::on_saveBtn_clicked()
{
    if (!m_pDoc)
        return;
    // Save answers 0 on success; any other value shows the store's error text.
    if (m_pDoc->Save() != 0) {
        // Nothing was written: say so, and keep the changes for another try.
        CInformation box;
        box.setText(Tr("Emap.The e-map could not be saved!") + QStringLiteral("\n") + m_pDoc->ErrorText());
        box.exec();
        return;
    }
    // Announced only after a successful write.
    emit sig_updateMap();
    auto *hint = new CHintDialog;
    hint->setContent(Tr("Emap.save emap sucessfully!"), 0);
    hint->showHint();
    m_bChanged = false;
    writeLog();
}

void CEMapEditPage::writeLog()
{
    PushOperationLog(Tr("Emap.Edit emap configure!"));
}

void CEMapEditPage::onShowWaringMesaage()
{
    if (!m_bChanged)
        return;
    // OK saves. Cancel runs Recover, which drops the changes by reading the file again.
    if (confirm("Emap.The map setting has changed,do you want to save now?"))
        on_saveBtn_clicked();
    else
        on_backBtn_clicked();
    m_bChanged = false;
}

void CEMapEditPage::slot_delDevice(long, long)
{
    // Only the view is refreshed; the arguments are not used.
    if (m_pMapView)
        m_pMapView->refreshMap();
}

void CEMapEditPage::keyPressEvent(QKeyEvent *event)
{
    // A held Ctrl arms the picture-spot clicks in mapItemClicked.
    if (event->key() == Qt::Key_Control)
        m_bCtrlDown = true;
    QWidget::keyPressEvent(event);
}

void CEMapEditPage::keyReleaseEvent(QKeyEvent *event)
{
    // Any key release clears the flag, not only the release of Ctrl.
    m_bCtrlDown = false;
    QWidget::keyReleaseEvent(event);
}

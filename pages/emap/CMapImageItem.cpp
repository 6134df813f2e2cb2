/*
 * Turns a spot into a link to another map: its label reads the translated "Emap.Map" and the
 * element's name, and it is drawn with the map_scene icon.
 */
#include "pages/emap/CMapImageItem.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "model/XmlRecordFile.h"

#include <QPainter>
#include <tinyxml.h>

CMapImageItem::CMapImageItem(TiXmlElement *node, bool editable, QGraphicsItem *parent)
    : CMapLabelItem(node, editable, parent)
{
    // Replaces the text and kind that the base constructor set from the element's channel
    // attributes.
    CMapImageItem::refreshText();
}

void CMapImageItem::refreshText()
{
    m_text = QStringLiteral("%1:%2").arg(CInitLanguage::GetInstance()->translate(QStringLiteral("Emap.Map")),
                                         node() ? XmlRecordFile::Attribute(node(), "name") : QString());
    // The kind is always MAP_LINK, whatever channelType the element holds.
    m_kind = MAP_LINK;
    prepareGeometryChange();
    update();
}

void CMapImageItem::drawIcon(QPainter *painter)
{
    const QPixmap icon(CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/Emap/map_scene.png"));
    painter->drawPixmap(iconPos(icon), icon);
}

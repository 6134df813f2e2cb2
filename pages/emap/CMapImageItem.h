#pragma once

#include "pages/emap/CMapLabelItem.h"

// A spot that links to another map; its element is an "IIMG".
class CMapImageItem : public CMapLabelItem
{
    Q_OBJECT
public:
    CMapImageItem(TiXmlElement *node, bool editable, QGraphicsItem *parent = nullptr);

    void refreshText() override;
    void drawIcon(QPainter *painter) override;
};

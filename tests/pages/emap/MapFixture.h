#pragma once
// A data directory with map pictures and "map.info" built through the store.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <tinyxml.h>

#include "pages/emap/CMapStore.h"

class MapFixture
{
public:
    explicit MapFixture(const QString &dataDir) : store(dataDir) { QDir().mkpath(CMapStore::MapFolder(dataDir)); }

    // A picture of the given size under the map folder, its "IMG" and its "SCENE"; the map id.
    int AddMap(const QString &name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGray);
        QPainter(&image).drawRect(10, 10, width - 20, height - 20);
        const QString file = name + ".png";
        image.save(store.MapFolder() + file);
        TiXmlElement *picture = store.AddPicture(name, file, QString());
        const int id = QByteArray(picture->Attribute("id")).toInt();
        store.AddScene(id);
        return id;
    }

    CMapStore store;
};

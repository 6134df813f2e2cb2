// "map.info": the electronic maps, their pictures and spots, read, edited and written back.
#include "fuzz/FuzzInputFile.h"
#include "pages/emap/CMapStore.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("map.info"), data, size, [](const FuzzInputFile &input) {
        // The store reads "maps/map.info" below the data folder.
        if (!QDir(input.Folder()).mkdir(QStringLiteral("maps"))
            || !QFile::rename(input.Path(), CMapStore(input.Folder()).FilePath()))
            return;
        // A second store is made after the file is moved, so that Load finds it at the store's own
        // path.
        CMapStore store(input.Folder());
        store.Load();
        // The picture list is kept so that each picture's path can be asked for and the first
        // picture can be linked from every scene.
        const QList<TiXmlElement *> pictures = store.Pictures();
        for (TiXmlElement *picture : pictures)
            store.PicturePath(picture);
        for (TiXmlElement *scene : store.Scenes()) {
            QStringList skipped;
            // Each scene's spots are read before new spots are added, so reading and editing both
            // run on the same scene.
            CMapStore::Spots(scene, &skipped);
            store.AddDeviceSpot(scene, 1, 0, 0, QPoint(1, 1));
            if (!pictures.isEmpty())
                store.AddLinkSpot(scene, pictures.first(), QPoint(2, 2));
        }
        // A scene is added only when AddPicture succeeds, with the store's counter as its
        // argument.
        if (store.AddPicture(QStringLiteral("p"), QStringLiteral("p.png"), QString()))
            store.AddScene(store.Counter());
        // The store is written back with every edit made above in it.
        store.Save();
    });
}

#pragma once

#include "app/StoresReadInPart.h"
#include "model/SaveTroubleNotice.h"
#include "pages/emap/MapSpot.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <tinyxml.h>

// The electronic maps: "map.info" in the folder "maps" of the data directory, with the copies of
// the map pictures beside it. Each owner (the editor page, the view dialog) keeps one of these;
// the elements it hands out belong to its document and live until the next Load. GUI thread only.
//
// A file that is missing, not ours or damaged past its root gives the skeleton (`GlobalID` 10000,
// empty `IMGINFO` and `MAPINFO`); a damaged one is kept aside first. Whatever a file lacks or holds
// out of range is skipped and noted in Problems(), so readers never meet a missing container and
// spot keys never overflow.
class CMapStore
{
public:
    enum {
        FIRST_GLOBAL_ID = 10000,
        MAX_CHANNEL = 511, // a spot key leaves 9 bits to the channel
        MAX_PICTURE_PIXELS = 8192 * 8192,
        // The most pixels a picture is decoded into: a larger one is read straight into a smaller
        // size, row by row, or not at all, so that a decode holds at most about this many pixels.
        VIEW_PIXELS = 4000 * 3000,
    };
    // The largest picture file the map reads, and so the largest the picture chooser copies.
    enum : qint64 { MAX_PICTURE_BYTES = 64 << 20 };
    // Whether a file is a picture the map shows, and why not.
    enum PictureCheck {
        PICTURE_TAKEN = 0,
        PICTURE_MISSING,         // no such file, or it cannot be opened
        PICTURE_NOT_A_FILE,      // a folder, a device or a pipe
        PICTURE_TOO_LARGE,       // more than MAX_PICTURE_BYTES
        PICTURE_UNKNOWN_KIND,    // a name other than .png, .jpg, .jpeg, .bmp or .xpm
        PICTURE_NOT_ITS_KIND,    // the bytes are not a picture of the kind the name gives
        PICTURE_TOO_MANY_PIXELS, // more than MAX_PICTURE_PIXELS
        PICTURE_READ_WHOLE,      // more than VIEW_PIXELS in a form that is only read whole
    };
    enum LoadResult {
        LOADED = 0,
        LOADED_INCOMPLETE = 1, // something was missing or out of range: see Problems()
        LOADED_DAMAGED = 2,    // what was read before the damage; a copy was kept aside (KeptAs)
        SKELETON = -1,         // no file
        SKELETON_DAMAGED = -2, // nothing usable: the skeleton; a copy was kept aside (KeptAs)
    };

    // `dataDir`: absolute, without a trailing separator.
    explicit CMapStore(const QString &dataDir);
    CMapStore(const CMapStore &) = delete;
    CMapStore &operator=(const CMapStore &) = delete;

    static QString MapFolder(const QString &dataDir); // dataDir + "/maps/"
    QString MapFolder() const { return MapFolder(m_dataDir); }
    QString FilePath() const { return MapFolder() + QStringLiteral("map.info"); }
    // The file a picture's `image` names: in the map folder, whatever a hand-written name says.
    QString PicturePath(const TiXmlElement *picture) const;
    QString PicturePath(const QString &image) const;
    // The file of a picture's `image` as every reader of a map picture takes it: only a regular
    // file inside the map folder (also after links), of bounded size; false otherwise, and
    // `refused` says why (PICTURE_MISSING also for a link out of the folder).
    struct PictureFile
    {
        QString path;     // canonical
        qint64 stamp = 0; // last modified, ms since the epoch
        qint64 bytes = 0;
    };
    bool FindPictureFile(const QString &image, PictureFile *file, PictureCheck *refused = nullptr) const;
    // Whether the file at `path` holds a picture the map shows: a regular file within
    // MAX_PICTURE_BYTES whose header (CMapPictureHeader, a few bytes) gives a size within the
    // bounds; `size` is set when it does. Nothing but a regular file is opened. Any thread.
    static PictureCheck CheckPicture(const QString &path, QSize *size = nullptr);
    // The size a picture of that size is decoded at: at most VIEW_PIXELS, its sides in proportion.
    static QSize ViewSize(QSize size);
    // The picture of a file FindPictureFile gave, decoded at `size` (its own when invalid) in the
    // format its name gives; null when it holds none within the bounds, when `size` holds more than
    // VIEW_PIXELS, or once `cancelled` is set (checked between the reads and rows of the decode).
    // The decoders read only what makes the pixels (CPixelDataFilter): text, comments and other
    // data beside them cost nothing. Any thread.
    static QImage DecodePicture(const QString &path, QSize size = QSize(),
                                const std::atomic<bool> *cancelled = nullptr);
    // The picture of that `image` at its own size; null when FindPictureFile refuses it.
    QImage ReadPicture(const QString &image) const;

    // A load that kept a copy of a damaged file registers with `readInPart`, the start's
    // registry, to be written again once told: its pictures and spots are the records it kept.
    LoadResult Load(StoresReadInPart *readInPart = nullptr);
    // Writes the whole document over the file in one step, creating the map folder first.
    // STORE_OK or STORE_WRITE_FAILED (the file is as it was; ErrorText says why). Each write's result
    // goes to the one notice of "map.info", whose listener tells the operator why a save failed
    // (too large for the start to read it back, say) as every store's does.
    int Save();
    static void SetSaveListener(SaveTroubleNotice::Listener listener);
    const QStringList &Problems() const { return m_problems; }
    const QString &KeptAs() const { return m_keptAs; }
    const QString &ErrorText() const { return m_error; }

    TiXmlDocument &Document() { return m_doc; }
    TiXmlElement *Root() const { return m_root; }
    TiXmlElement *GlobalId() const { return m_globalId; }
    TiXmlElement *ImageInfo() const { return m_imgInfo; }
    TiXmlElement *MapInfo() const { return m_mapInfo; }
    // The last picture id handed out: `GlobalID`'s, raised to the highest picture id in the file.
    int Counter() const { return m_counter; }

    // Pictures: from the first `IMG` under `IMGINFO`, every following element.
    QList<TiXmlElement *> Pictures() const;
    // The first element under `IMGINFO` whose `id` is `id`.
    TiXmlElement *FindPicture(int id) const;
    // Appends an `IMG` with the next id and rewrites `GlobalID`; null when every id is used.
    TiXmlElement *AddPicture(const QString &name, const QString &image, const QString &desc);
    // Takes out the picture's `IMG`; its file, its map and the links to it stay.
    void RemovePicture(TiXmlElement *picture);
    // Copies the picture `source` into the map folder under its own file name, or keeps the file
    // of that name already there. The source is checked first (CheckPicture) and read through the
    // guarded reader, at most MAX_PICTURE_BYTES; the copy is written beside its place and takes
    // its name only when it holds what the source held at the start, so that a copy that fails, is
    // cancelled (checked between the reads) or whose source shrinks or grows meanwhile leaves
    // nothing behind. `progress` is told the bytes copied and the whole. Any thread.
    struct Copied
    {
        PictureCheck check = PICTURE_TAKEN;
        bool copied = false; // false with PICTURE_TAKEN: see error
        QString name;        // what the picture's `image` names, when copied
        QString error;       // why it was not copied, when the source was taken
    };
    static Copied CopyPicture(const QString &dataDir, const QString &source,
                              const std::atomic<bool> *cancelled = nullptr,
                              const std::function<void(qint64 done, qint64 whole)> &progress = {});
    // Removes the parts of copies that never ended (the program ended or failed meanwhile); a copy
    // still being written, in this program or another, keeps its part. Done as a store is made.
    static void RemoveLeftCopies(const QString &dataDir);

    // Maps: from the first `SCENE` under `MAPINFO`, every following element.
    QList<TiXmlElement *> Scenes() const;
    TiXmlElement *FindScene(int id) const;
    // Appends a `SCENE` for the picture; the one already there when there is.
    TiXmlElement *AddScene(int id);
    void RemoveScene(TiXmlElement *scene);

    // id × 1024 + channelType × 512 + channel.
    static qint64 SpotKey(qint64 id, int channelType, int channel);
    // The spot an element describes; false (and `why`) for an element that is no spot, lacks its
    // key or holds one out of range.
    static bool ReadSpot(TiXmlElement *element, MapSpot *spot, QString *why = nullptr);
    // The spots of a map in file order. An element that ReadSpot refuses, or whose key an earlier
    // spot holds, is left out and noted in `skipped`.
    static QList<MapSpot> Spots(TiXmlElement *scene, QStringList *skipped = nullptr);
    // Null when the spot would break a rule of the file (a key twice on a map, a map linking to
    // itself, two maps linking to each other) or its key is out of range.
    TiXmlElement *AddDeviceSpot(TiXmlElement *scene, qint64 deviceId, int channel, int channelType, QPoint pos);
    TiXmlElement *AddLinkSpot(TiXmlElement *scene, const TiXmlElement *picture, QPoint pos);
    static void MoveSpot(TiXmlElement *spot, QPoint pos);
    static void RemoveSpot(TiXmlElement *spot);

private:
    LoadResult load();
    void buildSkeleton();
    void takeContainers();
    TiXmlElement *ensureChild(const char *name, TiXmlElement *after);
    bool linksTo(int fromMap, qint64 toMap) const;
    void note(const QString &problem);

    QString m_dataDir;
    TiXmlDocument m_doc;
    TiXmlElement *m_root = nullptr;
    TiXmlElement *m_globalId = nullptr;
    TiXmlElement *m_imgInfo = nullptr;
    TiXmlElement *m_mapInfo = nullptr;
    int m_counter = FIRST_GLOBAL_ID;
    QStringList m_problems;
    QString m_keptAs;
    QString m_error;
    StoresReadInPart::Registration m_readInPart;
};

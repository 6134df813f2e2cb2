#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <list>
#include <memory>

class CMapPicture;
class CMapStore;

// The map pictures of every view: each file decoded once, by a worker thread, scaled down to at
// most VIEW_PIXELS (the views draw it at the picture's own size). Keyed by the file and its time
// stamp, so a picture written anew is decoded anew. A picture lives while a view holds it; the
// last decoded ones are kept a while beyond (KEPT_BYTES), for the view that opens next.
// GUI thread only, the decodes aside.
class CMapPictureCache : public QObject
{
    Q_OBJECT
public:
    enum : qint64 {
        VIEW_PIXELS = 4000 * 3000,
        KEPT_BYTES = 128 << 20,
    };
    // What a worker does with a file: its picture decoded at the given size.
    using Decoder = std::function<QImage(const QString &path, QSize size)>;

    explicit CMapPictureCache(QObject *parent = nullptr);
    ~CMapPictureCache() override;

    // The cache of the program, made on first use; it lives as long as the application object.
    static CMapPictureCache *Shared();

    // The picture of the store's `image`: the one known for that file and time stamp, or a new one
    // sized from the file's header and not yet decoded. Null when the store refuses the file or it
    // holds no picture within the bounds.
    std::shared_ptr<CMapPicture> Find(const CMapStore &store, const QString &image);
    // Decodes the picture unless it is decoded or decoding; its `arrived` follows. `soon`: before
    // the pictures only asked for.
    void Decode(const std::shared_ptr<CMapPicture> &picture, bool soon = false);
    // The size a picture of that size is decoded at.
    static QSize ViewSize(QSize size);

    // The seam for tests and benchmarks; CMapStore::DecodePicture by default.
    void SetDecoder(Decoder decoder);
    // True when no decode runs any more (within `ms`); the pictures arrive with the next events.
    bool WaitForDecodes(int ms);

private:
    void finished(const QString &key, const QImage &image);

    QThreadPool m_pool;
    Decoder m_decoder;
    QHash<QString, std::weak_ptr<CMapPicture>> m_known;
    QSet<QString> m_running;
    std::list<std::shared_ptr<CMapPicture>> m_kept; // the newest first
};

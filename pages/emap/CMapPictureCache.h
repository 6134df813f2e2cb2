#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <atomic>

#include "pages/emap/CMapStore.h"
#include <deque>
#include <functional>
#include <list>
#include <memory>

class CMapPicture;

// The map pictures of every view: each file decoded once, by a worker thread, scaled down to at
// most VIEW_PIXELS (the views draw it at the picture's own size). Keyed by the file and its time
// stamp, so a picture written anew is decoded anew. A picture lives while a view holds it; the
// last decoded ones are kept a while beyond (KEPT_BYTES), for the view that opens next.
// A decode that runs past its bound is left: the picture FAILED, the decode told to stop at its
// next read. It keeps its place among DECODES_AT_ONCE until its thread has ended, so that what the
// decodes hold stays bounded. The cache never waits for a decode, also not when it goes: the
// workers' threads are their own and end after it.
// GUI thread only, the decodes aside.
class CMapPictureCache : public QObject
{
    Q_OBJECT
public:
    enum : qint64 {
        VIEW_PIXELS = CMapStore::VIEW_PIXELS,
        KEPT_BYTES = 128 << 20,
        // Several times what the largest picture takes on a loaded machine.
        DECODE_MS = 20000,
        // A decode holds up to about VIEW_PIXELS of pixels twice over.
        DECODES_AT_ONCE = 2,
    };
    // What a worker does with a file: its picture decoded at the given size. `cancelled` is set
    // when nobody waits for it any more.
    using Decoder = std::function<QImage(const QString &path, QSize size, const std::atomic<bool> &cancelled)>;

    explicit CMapPictureCache(QObject *parent = nullptr);
    ~CMapPictureCache() override;

    // The cache of the program, made on first use; it lives as long as the application object.
    static CMapPictureCache *Shared();

    // The picture of the store's `image`: the one known for that file and time stamp, or a new one
    // sized from the file's header and not yet decoded. Null when the store refuses the file or it
    // holds no picture within the bounds; `refused` then says why.
    std::shared_ptr<CMapPicture> Find(const CMapStore &store, const QString &image,
                                      CMapStore::PictureCheck *refused = nullptr);
    // Decodes the picture unless it is decoded or decoding; its `arrived` follows. `soon`: before
    // the pictures only asked for.
    void Decode(const std::shared_ptr<CMapPicture> &picture, bool soon = false);
    // The size a picture of that size is decoded at (CMapStore::ViewSize).
    static QSize ViewSize(QSize size) { return CMapStore::ViewSize(size); }

    // The seams for tests and benchmarks: CMapStore::DecodePicture and DECODE_MS by default.
    void SetDecoder(Decoder decoder);
    void SetDecodeBound(int ms);
    // True when no decode runs any more (within `ms`), those left past their bound included; the
    // pictures arrive with the next events.
    bool WaitForDecodes(int ms);
    // The decodes whose threads still run, those left past their bound included: each holds one
    // of the DECODES_AT_ONCE places.
    int Decoding() const;

private:
    struct Workers;
    struct Job;
    struct Pending
    {
        QString key;
        QString path;
        QSize size;
        bool soon = false;
    };
    struct Running
    {
        QString key;
        std::shared_ptr<Job> job;
    };

    void startDecodes();
    void start(const Pending &pending);
    void finished(quint64 serial, const QImage &image);
    void abandon(quint64 serial);
    void settle(const QString &key, const QImage &image);

    std::shared_ptr<Workers> m_workers;
    Decoder m_decoder;
    int m_boundMs = DECODE_MS;
    quint64 m_serial = 0;
    std::deque<Pending> m_pending;
    QHash<quint64, Running> m_running; // the decodes waited for, by serial
    QSet<QString> m_wanted;            // pending or running
    QHash<QString, std::weak_ptr<CMapPicture>> m_known;
    std::list<std::shared_ptr<CMapPicture>> m_kept; // the newest first
};

#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

// One map picture as the views share it: its size in map coordinates from the start, its pixels
// (scaled down for the view when large) once a worker has decoded them. Made and filled by
// CMapPictureCache; GUI thread only.
class CMapPicture : public QObject
{
    Q_OBJECT
public:
    enum State { WAITING, DECODING, READY, FAILED };

    CMapPicture(const QString &key, const QString &path, QSize size);

    const QString &key() const { return m_key; }
    const QString &path() const { return m_path; }
    // The picture's own size: the map's coordinates.
    QSize size() const { return m_size; }
    // Null until READY.
    const QPixmap &pixmap() const { return m_pixmap; }
    State state() const { return m_state; }

signals:
    // READY or FAILED.
    void arrived();

private:
    friend class CMapPictureCache;

    QString m_key;
    QString m_path;
    QSize m_size;
    QPixmap m_pixmap;
    State m_state = WAITING;
};

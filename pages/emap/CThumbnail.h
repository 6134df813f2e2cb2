#pragma once

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class CMapLabelItem;
class QToolButton;

// The overview in the map view's corner: the whole picture, the part the view shows and a dot per
// spot. A click or drag moves the view there. Starts folded.
class CThumbnail : public QWidget
{
    Q_OBJECT
public:
    enum { WIDTH = 200, FOLDED = 15 };

    explicit CThumbnail(QWidget *parent = nullptr);

    void reset();
    void setPicture(const QPixmap &picture) { setPicture(picture, picture.size()); }
    // A map of `mapSize` whose picture may not have arrived (null): a grey field stands for it.
    void setPicture(const QPixmap &picture, QSize mapSize);
    void setAspect(double heightByWidth);
    void setSpots(const QMap<qint64, CMapLabelItem *> &spots);
    QPoint toThumb(const QPointF &scenePoint) const;

    int thumbHeight() const { return m_height; }
    double zoom() const { return m_zoom; }
    double xRatio() const { return m_xRatio; }
    double yRatio() const { return m_yRatio; }
    QPoint offset() const { return m_offset; }
    QPoint outlineSize() const { return m_outline[2]; }
    const QList<QPoint> &dots() const { return m_dots; }
    QToolButton *button() const { return m_button; }

signals:
    void translateto(QPoint pos);

public slots:
    void scaled(double zoom);
    void translate(int x, int y);
    void translate(QPoint pos) { translate(pos.x(), pos.y()); }
    void showHide(bool open);
    void updateItems(QMap<qint64, CMapLabelItem *> &items);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setOutline(int w, int h);
    void emitAt(const QPoint &pos);

    int m_width = WIDTH;
    int m_height = 150;
    QPixmap m_picture;
    double m_zoom = 1;
    double m_xRatio = 1;
    double m_yRatio = 1;
    QPoint m_offset;
    QPoint m_outline[4];
    QList<QPoint> m_dots;
    QToolButton *m_button = nullptr;
};

/*
 * Declares the graphics widget for one spot on a map. It points at the spot's XML element without
 * owning it, and carries the scene's key for the spot, a kind, a label text and a blink timer. It
 * reports presses, right presses, double clicks, removal and moves through signals. CMapScene
 * places it with moveTo, sets its key with setKey, and calls connectToScene once it is in the
 * scene. When the element is deleted or replaced, the scene calls forgetNode or setNode.
 */
#pragma once

#include <QFontMetrics>
#include <QGraphicsWidget>
#include <QPointF>
#include <QRectF>

class TiXmlElement;

// A spot of a map: a video channel (kind 1) or an alarm input (kind 0) of a device. Its element
// belongs to the map store's document. Keeps its pixel size at every zoom.
class CMapLabelItem : public QGraphicsWidget
{
    Q_OBJECT
public:
    // CMapScene recognises a map-link spot only by kind() == MAP_LINK. For the other kinds it
    // shifts the key right by 10 to get the device id.
    enum { ALARM_INPUT = 0, VIDEO_CHANNEL = 1, MAP_LINK = 2 };
    enum { BLINK_INTERVAL_MS = 400 };

    CMapLabelItem(TiXmlElement *node, bool editable, QGraphicsItem *parent = nullptr);
    ~CMapLabelItem() override;

    virtual TiXmlElement *node() const { return m_node; }
    virtual void refreshText();
    virtual QPointF iconPos(const QPixmap &pixmap) const;
    virtual QRectF textRect() const;
    virtual QRectF closeRect() const;
    virtual void drawIcon(QPainter *painter);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void moveTo(const QPointF &pos) { setPos(pos); }
    void moveTo(qreal x, qreal y) { setPos(x, y); }
    void connectToScene();
    void removeNode();
    // The element went with its map.
    void forgetNode() { m_node = nullptr; }
    // The same spot's element in a document read anew.
    void setNode(TiXmlElement *node) { m_node = node; }

    // The key starts at 0. CMapScene indexes its spots by this key, so changing it without
    // updating that index leaves the index stale.
    qint64 key() const { return m_key; }
    void setKey(qint64 key) { m_key = key; }
    int kind() const { return m_kind; }
    const QString &text() const { return m_text; }
    bool isEditable() const { return m_editable; }
    // A timer id of 0 means no blink is running.
    bool isBlinking() const { return m_blinkTimer != 0; }
    Qt::GlobalColor textColor() const { return m_textColor; }

signals:
    void Clicked();
    void RClicked();
    void DoubleClicked();
    void Clicked(qint64 index);
    void RClicked(qint64 index);
    void DoubleClicked(qint64 index);
    void Clicked(void *item);
    void RClicked(void *item);
    void DoubleClicked(void *item);
    void itemRmoved(qint64 index);
    void itemMoved();

public slots:
    void start(int loopCount);
    void start() { start(0); }
    void stop(int loopCount);
    void stop() { stop(1); }

protected:
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

    QString m_text = QStringLiteral("new item");
    int m_kind = ALARM_INPUT;

private:
    // This is recomputed on every call from the current m_text.
    int textWidth() const { return m_metrics.horizontalAdvance(m_text); }

    qint64 m_key = 0;
    // Not owned by this widget. It is null after forgetNode, so node() may return null.
    TiXmlElement *m_node;
    QFontMetrics m_metrics;
    bool m_pressed = false;
    bool m_closing = false;
    bool m_editable;
    QPointF m_pressPos;
    QPointF m_pressScenePos;
    Qt::GlobalColor m_textColor = Qt::white;
    int m_blinkTimer = 0;
};

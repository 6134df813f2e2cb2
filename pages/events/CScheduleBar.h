#pragma once

#include <QPair>
#include <QRect>
#include <QVector>
#include <QWidget>

class QFontMetrics;
class QPainter;
class QPixmap;

// What the day bars of the arming schedule and of the record plan share: a bar of equal slots
// right of a margin, edited by a drag that paints from a free slot or erases from a covered one,
// the pencil and eraser cursors, the hour ruler and the six-period message. GUI thread only.
class CScheduleBar : public QWidget
{
    Q_OBJECT
public:
    explicit CScheduleBar(int slotCount, QWidget *parent = nullptr);

    // Width of one slot in pixels; 0 when the widget is too narrow to hold the bar.
    int SlotWidth() const;
    int Left() const { return m_nLeft; }
    // Where the ruler numbers its hours for a bar `left` pixels in with `halfHour` pixels a half
    // hour: every hour where the numbers have room, else every 2nd, 3rd, 4th, 6th or 12th; 0 and 24
    // always. Each rectangle holds its number in `metrics`' font, at most `height` high.
    static QVector<QPair<int, QRect>> RulerLabels(const QFontMetrics &metrics, int left, int halfHour, int height);
    virtual bool IsCovered(int x) const = 0;
    virtual void ApplySpan(int x) = 0;

protected:
    // False while there is nothing to edit.
    virtual bool IsBound() const { return true; }
    // The drag ends; the operator is told that a day holds six periods at the most.
    void RefuseSpan();
    // Half-hour ticks and the hours 0 to 24 above `baseY`, `halfHour` pixels apart.
    void DrawRuler(QPainter &painter, int halfHour, int baseY) const;
    static void Fill(QPainter &painter, const QRect &rect, const QPixmap &picture, const QColor &fallback);
    QColor GridColour() const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    const int m_nSlots;
    int m_nLeft = 10;
    bool m_bPressed = false;
    bool m_bAddMode = true;
    int m_nPressX = 0;
};

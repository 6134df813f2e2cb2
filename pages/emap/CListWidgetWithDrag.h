#pragma once

#include <QListWidget>
#include <QPoint>

class CMyListWidgetItem;
class QDrag;

// The editor's picture list: a picture is dragged onto a map as a link; the right button offers
// the current picture.
class CListWidgetWithDrag : public QListWidget
{
    Q_OBJECT
public:
    explicit CListWidgetWithDrag(QWidget *parent = nullptr);

    // The drag of the current picture, not yet started; null without one.
    QDrag *makePictureDrag();

signals:
    void itemRclicked(CMyListWidgetItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void startPictureDrag();

    QPoint m_dragStartPos;
};

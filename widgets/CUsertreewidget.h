#pragma once

#include <QPoint>
#include <QTreeWidget>

class QMimeData;
class MyMimeData;

// The users page's tree: roles at the top, their users below. A user other than the built-in
// administrator is dragged onto a role, or onto a user of that role, to ask for a move, which it
// reports by sig_drop; the page carries it out. GUI thread only.
class CUsertreewidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CUsertreewidget(QWidget *parent = nullptr);
    ~CUsertreewidget() override;

    // The payload of a drag of the current item; null when it is a role, the administrator, or
    // has no icon.
    MyMimeData *createDragPayload() const;
    // The drop rules with the drag's source given (event->source() outside a real drag is null).
    bool acceptsEnter(const QMimeData *data, QObject *source, const QPoint &pos) const;
    void dropPayload(const QMimeData *data, QObject *source, const QPoint &pos);

signals:
    void RclickDeviceTree(QTreeWidgetItem *item, int column);
    void sig_drop(QTreeWidgetItem *childpnode, QTreeWidgetItem *fatherpnode);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    static bool fromUserTree(const QMimeData *data, QObject *source);
    void startItemDrag();

    QPoint m_pressPos;
};

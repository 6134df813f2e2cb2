#pragma once

#include <QModelIndex>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QTreeWidget>
#include <functional>

class QMimeData;
class MyMimeData;

// The tree view of the device trees: it drags its current item itself (payload MyMimeData, text
// dragTag) and takes drops only from trees of its own kind carrying its own tag, turning a drop
// onto any item into a move of the dragged item into that item's group, which it reports by
// sig_drop; it rearranges nothing itself.
//
// Node records: the owner keeps in role Qt::UserRole + 1 of column 0 the address of a record that
// begins with an int kind (0 group, 1 device, 2 channel). GUI thread only.
class CDeviceTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    enum { NodeRole = Qt::UserRole + 1 };

    explicit CDeviceTreeWidget(QWidget *parent = nullptr);
    ~CDeviceTreeWidget() override;

    void setDragAllowed(bool allowed) { m_dragAllowed = allowed; }
    bool dragAllowed() const { return m_dragAllowed; }
    void disableDrop();
    bool dropDisabled() const { return m_dropDisabled; }
    // Asked at every drag over the tree and at the drop: false takes no drop (its owner's commands
    // may not run for this user). None: drops are taken.
    void setDropRule(std::function<bool()> rule) { m_dropRule = std::move(rule); }

    // The kind of an item's node record; -1 when the item carries none.
    static int NodeKind(const QTreeWidgetItem *item);

    // The payload of a drag of the current item; null when there is none or it has no icon.
    MyMimeData *createDragPayload() const;
    // The 116 x 16 picture that follows the cursor: icon and text of the item.
    static QPixmap dragImage(const QTreeWidgetItem *item);
    // The drop rules with the drag's source given (event->source() outside a real drag is null).
    bool acceptsDrag(const QMimeData *data, QObject *source, const QPoint &pos) const;
    void dropPayload(const QMimeData *data, QObject *source, const QPoint &pos);

    QString dragTag = QStringLiteral("0");

signals:
    void rightClicked(QModelIndex index);
    void sig_drop(QTreeWidgetItem *childpnode, QTreeWidgetItem *fatherpnode);
    void sig_RclickAddGroup();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void startItemDrag();

    QPoint m_pressPos;
    bool m_dragAllowed = true;
    bool m_dropDisabled = false;
    std::function<bool()> m_dropRule;
};

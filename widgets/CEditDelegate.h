#pragma once

#include <QPoint>
#include <QScopedPointer>
#include <QStyledItemDelegate>

class QPushButton;

// No editor: paints an edit button at the right end of each cell and reports clicks, edit() on the
// button and click() elsewhere in the cell. One mouse position and state serve all cells, so only
// the cell under the cursor shows the hover and pressed looks.
class CEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CEditDelegate(QObject *parent = nullptr);
    ~CEditDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The button's place in a cell.
    QRect ButtonRect(const QRect &cell) const;

signals:
    void edit();
    void click();

private:
    QPoint m_mousePoint;
    QScopedPointer<QPushButton> m_pButton; // paints only; has no parent
    int m_nWidth = 16;
    int m_nHeight = 16;
    int m_nType = -1;  // hover: 0 on the button, 1 pressed on it, 2 elsewhere in the cell, 3 pressed there
    int m_nClick = -1; // 1 released in the cell, 2 released on the button
};

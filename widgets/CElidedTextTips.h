#pragma once

#include <QObject>

class QAbstractItemView;
class QHeaderView;
class QModelIndex;

// Texts that a cell or a header section cuts ("Offline (Lo…") show whole in a tooltip when the
// mouse rests on them. Cells or sections with a tooltip of their own keep it. GUI thread only.
class CElidedTextTips : public QObject
{
    Q_OBJECT
public:
    // Watches the view's cells and, for a table, its current horizontal header; calling it again
    // after the header was replaced watches the new one. The watcher is a child of the view.
    static void Install(QAbstractItemView *view);

    // Whether the display text of `index` is wider than the room its cell leaves for text.
    static bool IsCut(const QAbstractItemView *view, const QModelIndex &index);
    // Whether the text of header section `logical` is wider than the section leaves for text.
    static bool IsCut(const QHeaderView *header, int logical);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CElidedTextTips(QObject *parent);
};

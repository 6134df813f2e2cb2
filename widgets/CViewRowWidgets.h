#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <functional>
#include <vector>

class QTableView;
class QWidget;

// The widgets of one column of a table, made only for the rows in view: rows that come into view
// (by scrolling, a resize, inserts, removals or a sort) get theirs, rows that leave it lose them,
// except a widget that holds the focus. A table of thousands of rows holds a screenful of widgets
// rather than one a row. A model reset can hand the widgets in view to the rows then in view
// instead of making them anew (a new widget's first polish under a style sheet is costly). GUI
// thread only.
class CViewRowWidgets : public QObject
{
    Q_OBJECT
public:
    // `make` builds a row's widget, or answers null for a row not ready for one; the table owns it.
    // `reuse` (may be empty) makes a widget of `make` show `row` and answers true, or answers false
    // for a row not ready for one; given it, a table with the standard delegate gets one that keeps
    // the widgets over a model reset.
    CViewRowWidgets(QTableView *table, int column, std::function<QWidget *(int row)> make,
                    std::function<bool(QWidget *widget, int row)> reuse = {});
    ~CViewRowWidgets() override;

    // Makes the widgets of the rows now in view and drops those of the others.
    void sync();
    // The row's widget, made first when the row is in view and has none; null out of view.
    QWidget *ensure(int row);
    // The row's widget as it is now; null when it has none.
    QWidget *widgetAt(int row) const;
    // The row whose widget is or holds `widget`; -1 when none does.
    int rowOf(const QWidget *widget) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Cell
    {
        QPersistentModelIndex index;
        QPointer<QWidget> widget;
    };
    // First and last row in view; last < first when none is.
    void RowsInView(int *first, int *last) const;
    bool Holds(const Cell &cell) const;
    QWidget *Make(const QModelIndex &index);
    // Takes a widget of this column that the view lets go during a model reset.
    bool Keep(QWidget *widget);
    QWidget *TakeKept(int row);

    QTableView *m_table;
    QObject *m_viewObject; // the table, to be asked whether it still is one
    const QObject *m_viewport;
    int m_column;
    std::function<QWidget *(int)> m_make;
    std::function<bool(QWidget *, int)> m_reuse;
    std::vector<Cell> m_cells;
    // From a model's reset until the view has handled it; the widgets it let go, to be shown again.
    bool m_resetting = false;
    std::vector<QPointer<QWidget>> m_kept;
};

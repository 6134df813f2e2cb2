/*
 * Keeps index widgets in one column of a table only for the rows now in view. Scrolling, row
 * changes, layout changes, resets, and viewport resizes or shows all lead to sync. sync removes
 * the widgets of rows that left the view, unless they hold the focus, and makes widgets for
 * visible rows that lack one. Each placed widget is recorded in m_cells with a persistent index,
 * so that removed rows are recognised and dropped. When a reuse test is given and the table has
 * the plain QStyledItemDelegate, widgets the view lets go during a model reset are held in m_kept.
 * Those are offered to m_reuse for new rows before m_make builds a fresh widget.
 */
#include "widgets/CViewRowWidgets.h"

#include "widgets/CKeepingItemDelegate.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <utility>

CViewRowWidgets::CViewRowWidgets(QTableView *table, int column, std::function<QWidget *(int row)> make,
                                 std::function<bool(QWidget *, int)> reuse)
    : QObject(table), m_table(table), m_viewObject(table), m_viewport(table->viewport()), m_column(column),
      m_make(std::move(make)), m_reuse(std::move(reuse))
{
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &CViewRowWidgets::sync);
    QAbstractItemModel *model = table->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &CViewRowWidgets::sync);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &CViewRowWidgets::sync);
    connect(model, &QAbstractItemModel::layoutChanged, this, &CViewRowWidgets::sync);
    table->viewport()->installEventFilter(this);
    // Only in place of the standard delegate, whose painting it keeps.
    const QAbstractItemDelegate *delegate = table->itemDelegate();
    // The meta-object is compared exactly, so a subclass of QStyledItemDelegate also keeps the
    // plain reset handling.
    if (!m_reuse || !delegate || delegate->metaObject() != &QStyledItemDelegate::staticMetaObject) {
        connect(model, &QAbstractItemModel::modelReset, this, &CViewRowWidgets::sync);
    } else {
        // The delegate may outlive this object; through the guarded pointer, its callback then
        // answers false.
        const QPointer<CViewRowWidgets> self(this);
        table->setItemDelegate(
            new CKeepingItemDelegate([self](QWidget *widget) { return self && self->Keep(widget); }, table));
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_resetting = true; });
        // After the view's own handling, which lets the widgets go.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            m_resetting = false;
            sync();
        });
    }
}

CViewRowWidgets::~CViewRowWidgets() = default;

bool CViewRowWidgets::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched == m_viewport)
        sync();
    return QObject::eventFilter(watched, event);
}

void CViewRowWidgets::RowsInView(int *first, int *last) const
{
    *first = 0;
    *last = -1;
    const int rows = m_table->model()->rowCount();
    const int height = m_table->viewport()->height();
    if (rows == 0 || height <= 0)
        return;
    const int top = m_table->rowAt(0);
    if (top < 0)
        return;
    // With 50 rows of 30 px scrolled to row 10 in a 100-px viewport, rowAt gives row 10 at the top
    // and row 13 at y 99.
    const int bottom = m_table->rowAt(height - 1);
    *first = top;
    // No row at the bottom edge: the rows end above it.
    *last = bottom < 0 ? rows - 1 : bottom;
}

bool CViewRowWidgets::Holds(const Cell &cell) const
{
    // A removed row makes the persistent index invalid, and a replaced widget no longer matches
    // indexWidget, so either case ends the record.
    return cell.widget && cell.index.isValid() && m_table->indexWidget(cell.index) == cell.widget;
}

void CViewRowWidgets::sync()
{
    // While the table is destroyed its viewport and model still signal, but it is no view any more.
    if (!qobject_cast<QTableView *>(m_viewObject)) {
        m_kept.clear();
        return;
    }
    // The headers signal before the view has let the widgets go: the rows are placed after it.
    if (m_resetting)
        return;
    int first = 0, last = -1;
    RowsInView(&first, &last);
    const QWidget *focus = QApplication::focusWidget();
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (!Holds(*it)) {
            it = m_cells.erase(it);
            continue;
        }
        const int row = it->index.row();
        QWidget *widget = it->widget;
        // A widget with the focus stays until it loses it, so that the keyboard is not sent away.
        if ((row >= first && row <= last) || (focus && (widget == focus || widget->isAncestorOf(focus)))) {
            ++it;
            continue;
        }
        widget->hide();
        m_table->setIndexWidget(it->index, nullptr);
        if (it->widget)
            it->widget->deleteLater();
        it = m_cells.erase(it);
    }
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_table->model()->index(row, m_column);
        // Make may return null when m_make does; that row is tried again at the next sync.
        if (!m_table->indexWidget(index))
            Make(index);
    }
    // What a reset kept and no row took goes as the view would have let it go.
    for (const QPointer<QWidget> &widget : std::exchange(m_kept, {}))
        if (widget)
            widget->deleteLater();
}

QWidget *CViewRowWidgets::widgetAt(int row) const
{
    return m_table->indexWidget(m_table->model()->index(row, m_column));
}

QWidget *CViewRowWidgets::ensure(int row)
{
    const QModelIndex index = m_table->model()->index(row, m_column);
    if (!index.isValid())
        return nullptr;
    if (QWidget *widget = m_table->indexWidget(index))
        return widget;
    int first = 0, last = -1;
    RowsInView(&first, &last);
    // Rows out of view get no widget, so a caller must handle null.
    return row < first || row > last ? nullptr : Make(index);
}

bool CViewRowWidgets::Keep(QWidget *widget)
{
    // Outside a reset nothing is kept; a widget already kept answers true without being added
    // twice, and only widgets this object placed are kept.
    if (!m_resetting || !widget)
        return false;
    if (std::find(m_kept.begin(), m_kept.end(), widget) != m_kept.end())
        return true;
    const bool ours =
        std::any_of(m_cells.begin(), m_cells.end(), [widget](const Cell &cell) { return cell.widget == widget; });
    if (ours)
        m_kept.emplace_back(widget);
    return ours;
}

QWidget *CViewRowWidgets::TakeKept(int row)
{
    // Kept widgets deleted since the reset leave null pointers, which are dropped here first.
    while (!m_kept.empty() && !m_kept.back())
        m_kept.pop_back();
    // Only the last kept widget is offered; one that is refused stays in m_kept and is released at
    // the end of sync.
    if (m_kept.empty() || !m_reuse(m_kept.back(), row))
        return nullptr;
    QWidget *widget = m_kept.back();
    m_kept.pop_back();
    return widget;
}

QWidget *CViewRowWidgets::Make(const QModelIndex &index)
{
    QWidget *widget = TakeKept(index.row());
    if (!widget)
        widget = m_make(index.row());
    if (!widget)
        return nullptr;
    m_table->setIndexWidget(index, widget);
    m_cells.push_back(Cell{QPersistentModelIndex(index), widget});
    return widget;
}

int CViewRowWidgets::rowOf(const QWidget *widget) const
{
    if (!widget)
        return -1;
    for (const Cell &cell : m_cells)
        if (Holds(cell) && (cell.widget == widget || cell.widget->isAncestorOf(widget)))
            return cell.index.row();
    return -1;
}

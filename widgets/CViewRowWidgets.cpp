#include "widgets/CViewRowWidgets.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTableView>

CViewRowWidgets::CViewRowWidgets(QTableView *table, int column, std::function<QWidget *(int row)> make)
    : QObject(table), m_table(table), m_viewObject(table), m_viewport(table->viewport()), m_column(column),
      m_make(std::move(make))
{
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &CViewRowWidgets::sync);
    QAbstractItemModel *model = table->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &CViewRowWidgets::sync);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &CViewRowWidgets::sync);
    connect(model, &QAbstractItemModel::layoutChanged, this, &CViewRowWidgets::sync);
    connect(model, &QAbstractItemModel::modelReset, this, &CViewRowWidgets::sync);
    table->viewport()->installEventFilter(this);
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
    const int bottom = m_table->rowAt(height - 1);
    *first = top;
    // No row at the bottom edge: the rows end above it.
    *last = bottom < 0 ? rows - 1 : bottom;
}

bool CViewRowWidgets::Holds(const Cell &cell) const
{
    return cell.widget && cell.index.isValid() && m_table->indexWidget(cell.index) == cell.widget;
}

void CViewRowWidgets::sync()
{
    // While the table is destroyed its viewport and model still signal, but it is no view any more.
    if (!qobject_cast<QTableView *>(m_viewObject))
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
        if (!m_table->indexWidget(index))
            Make(index);
    }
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
    return row < first || row > last ? nullptr : Make(index);
}

QWidget *CViewRowWidgets::Make(const QModelIndex &index)
{
    QWidget *widget = m_make(index.row());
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

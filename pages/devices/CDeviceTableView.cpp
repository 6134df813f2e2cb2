/*
 * Shows a CDeviceTableModel in a table view that owns it, and offers item-table accessors (counts,
 * text, cellWidget) that read through model indexes. When a check header is installed, a press on
 * its box drives the model's SetAllChecked. The model's check, insert, remove and reset signals
 * then push CheckState back to the header.
 */
#include "pages/devices/CDeviceTableView.h"

#include "pages/devices/CDeviceTableModel.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CElidedTextTips.h"

#include <QHeaderView>

CDeviceTableView::CDeviceTableView(CDeviceTableModel *model, QWidget *parent) : QTableView(parent), m_model(model)
{
    // Reparenting makes the model go with the view when the view is destroyed.
    m_model->setParent(this);
    setModel(m_model);
    verticalHeader()->hide();
    CElidedTextTips::Install(this);
}

CDeviceTableView::~CDeviceTableView() = default;

int CDeviceTableView::rowCount() const
{
    return m_model->rowCount();
}

int CDeviceTableView::columnCount() const
{
    return m_model->columnCount();
}

QString CDeviceTableView::text(int row, int column) const
{
    return m_model->index(row, column).data().toString();
}

QWidget *CDeviceTableView::cellWidget(int row, int column) const
{
    return indexWidget(m_model->index(row, column));
}

void CDeviceTableView::setCheckHeader(CCheckBoxHeaderView *header)
{
    setHorizontalHeader(header);
    m_pCheckHeader = header;
    // UniqueConnection stops a second call with the same header from connecting it twice.
    connect(header, &CCheckBoxHeaderView::sig_HeardCheck, m_model, &CDeviceTableModel::SetAllChecked,
            Qt::UniqueConnection);
    // A check mark changed, or rows came or went.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &, const QVector<int> &roles) {
                // Only changes that start at column 0 and carry the check role resync the header,
                // so the per-cell state and text signals cost nothing here.
                if (from.column() == CDeviceTableModel::COL_NO && roles.contains(Qt::CheckStateRole))
                    SyncCheckHeader();
            });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CDeviceTableView::SyncCheckHeader);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CDeviceTableView::SyncCheckHeader);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CDeviceTableView::SyncCheckHeader);
}

void CDeviceTableView::SyncCheckHeader()
{
    // The QPointer turns null once the header is destroyed, so a later model signal does nothing.
    if (m_pCheckHeader)
        m_pCheckHeader->setChecked(m_model->CheckState());
}

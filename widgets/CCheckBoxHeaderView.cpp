/*
 * Draws a tri-state check box in one header section and toggles it when that column is pressed,
 * reporting the new state by sig_HeardCheck. The owner keeps the box in step with its rows through
 * setChecked, usually with a state from StateOf. A hidden QCheckBox with no parent lends its style
 * and sheet for the painting. Releases reach the base class only over a column listed in
 * sortableColumns, so only those columns sort and show the sort indicator.
 */
#include "widgets/CCheckBoxHeaderView.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

CCheckBoxHeaderView::CCheckBoxHeaderView(int checkColumn, Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent), m_nCheckColumn(checkColumn), m_pCheckBox(new QCheckBox)
{
    const CAppContext *context = CAppContext::GetInstance();
    m_pCheckBox->setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/dialogsheet.qss"), context->m_strResourceDir));
}

CCheckBoxHeaderView::~CCheckBoxHeaderView() = default;

void CCheckBoxHeaderView::setChecked(int state)
{
    m_nState = state;
    viewport()->update();
}

void CCheckBoxHeaderView::mousePressEvent(QMouseEvent *event)
{
    QHeaderView::mousePressEvent(event);
    if (visualIndexAt(event->pos().x()) != m_nCheckColumn)
        return;
    // A partial box becomes fully checked on a press, as an unchecked one does; only a checked box
    // becomes unchecked.
    m_nState = m_nState == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    updateSection(m_nCheckColumn);
    emit sig_HeardCheck(m_nState != Qt::Unchecked);
}

void CCheckBoxHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // The indicator is hidden first and shown again only when the release lands on a sortable
    // column, whose base release then sorts.
    setSortIndicatorShown(false);
    const int column = visualIndexAt(event->pos().x());
    for (int sortable : sortableColumns) {
        if (sortable == column) {
            setSortIndicatorShown(true);
            QHeaderView::mouseReleaseEvent(event);
        }
    }
}

void CCheckBoxHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != m_nCheckColumn)
        return;
    // From the section's own rect, which follows a scroll and moved sections.
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = QRect(rect.x() + 16, rect.y() + 7, 15, 15);
    option.state |= m_nState == Qt::Checked ? QStyle::State_On
        : m_nState == Qt::Unchecked         ? QStyle::State_Off
                                            : QStyle::State_NoChange;
    m_pCheckBox->style()->drawControl(QStyle::CE_CheckBox, &option, painter, m_pCheckBox.data());
}

Qt::CheckState CCheckBoxHeaderView::StateOf(int checked, int rows)
{
    // Example: 3 of 5 rows checked gives PartiallyChecked, 5 of 5 Checked, and 0 of 0 Unchecked
    // rather than Checked.
    return rows > 0 && checked == rows ? Qt::Checked : checked > 0 ? Qt::PartiallyChecked : Qt::Unchecked;
}

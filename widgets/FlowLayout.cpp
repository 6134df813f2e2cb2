/*
 * Implements a wrapping QLayout: items are placed left to right, and a new row starts when the
 * next item would cross the right edge. doLayout does the placement for setGeometry and the same
 * pass as a dry run for heightForWidth, so the height given for a width matches the rows later
 * laid out.
 */
#include "widgets/FlowLayout.h"

#include <QStyle>
#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    // A negative margin keeps the layout's default margins.
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items; takeAt returns null once the list is empty, ending the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addFixedWidget(QWidget *widget)
{
    if (m_fixedSize.isValid())
        widget->setFixedSize(m_fixedSize);
    addWidget(widget);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // QList::value gives null for an index out of range, which is what QLayout::itemAt must return
    // there.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // Empty: the layout never asks for more room than its hint.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), true);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The widest and tallest single item, not a sum, since the rows may wrap down to one item
    // each.
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::spacing(int own, QStyle::PixelMetric metric) const
{
    if (own >= 0)
        return own;
    auto *parentWidget = qobject_cast<QWidget *>(parent());
    // Without a parent widget, e.g. when nested in another layout, 6 pixels is used.
    return parentWidget ? parentWidget->style()->pixelMetric(metric, nullptr, parentWidget) : 6;
}

int FlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const int hSpace = qMax(0, spacing(m_hSpace, QStyle::PM_LayoutHorizontalSpacing));
    const int vSpace = qMax(0, spacing(m_vSpace, QStyle::PM_LayoutVerticalSpacing));
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + hSpace;
        // An item wraps when its right edge would pass the area's right edge, but never as the
        // first item of a row (lineHeight 0), so an item wider than the area still gets a row of
        // its own. E.g. width 100, spacing 6, items 40 wide: x 0, then 46, and the third would end
        // at 132, so it starts the next row at x 0.
        if (nextX - hSpace > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + vSpace;
            nextX = x + hint.width() + hSpace;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // The height from rect's top: the top margin, all rows with their vertical spacing, and the
    // bottom margin.
    return y + lineHeight - rect.y() + m.bottom();
}

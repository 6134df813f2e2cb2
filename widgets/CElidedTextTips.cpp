/*
 * Shows the whole display text of a cut-off cell or header section as a tooltip when the pointer
 * rests on it. Install gives each view one filter object, a child of the view, and attaches it to
 * the view's viewport, to the view itself so headers added later are caught, and to a table's
 * horizontal header viewport. eventFilter takes the ToolTip events from those viewports, finds the
 * cell or section under the pointer and shows its text only when the model gives no tooltip of its
 * own and IsCut finds the text wider than its room. Both IsCut overloads work out that room by
 * taking the style's margins, and any icon or check box, from the cell or section width.
 */
#include "widgets/CElidedTextTips.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

namespace {
// Room the style keeps on each side of an item's text.
int TextMargins(const QWidget *widget)
{
    // Twice (focus frame margin + 1): with a margin of 2 that is 6 pixels in all.
    return 2 * (widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1);
}

bool Wider(const QFont &font, const QString &text, int room)
{
    // Empty text never counts as cut, even when the room is zero or negative.
    return !text.isEmpty() && QFontMetrics(font).horizontalAdvance(text) > room;
}
} // namespace

CElidedTextTips::CElidedTextTips(QObject *parent) : QObject(parent)
{
}

void CElidedTextTips::Install(QAbstractItemView *view)
{
    if (!view)
        return;
    // The lookup covers direct children only, so repeated calls reuse the view's own filter rather
    // than adding another object.
    auto *tips = view->findChild<CElidedTextTips *>(QString(), Qt::FindDirectChildrenOnly);
    if (!tips) {
        tips = new CElidedTextTips(view);
        view->viewport()->installEventFilter(tips);
        // A header put in later (a check-box header) arrives as a child of the view.
        view->installEventFilter(tips);
    }
    // This runs on every call, not only when the filter is new, because the header may have been
    // replaced since the first call.
    if (auto *table = qobject_cast<QTableView *>(view)) // installing twice keeps one filter
        table->horizontalHeader()->viewport()->installEventFilter(tips);
}

bool CElidedTextTips::IsCut(const QAbstractItemView *view, const QModelIndex &index)
{
    if (!view || !index.isValid())
        return false;
    // Example: a cell 100 wide with 6 pixels of margins leaves 94; a decoration with a 16-pixel
    // icon size then leaves 78.
    int room = view->visualRect(index).width() - TextMargins(view);
    if (!index.data(Qt::DecorationRole).isNull())
        room -= view->iconSize().isValid() ? view->iconSize().width()
                                           : view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    // A check box takes its indicator width plus half the text margins.
    if (!index.data(Qt::CheckStateRole).isNull())
        room -= view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + TextMargins(view) / 2;
    // The model's font is used only when it gives one; otherwise the view's font.
    const QVariant font = index.data(Qt::FontRole);
    return Wider(font.isValid() ? font.value<QFont>() : view->font(), index.data(Qt::DisplayRole).toString(), room);
}

bool CElidedTextTips::IsCut(const QHeaderView *header, int logical)
{
    if (!header || !header->model() || logical < 0)
        return false;
    const QString text = header->model()->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
    // The section size less the text margins and the header margin on both sides.
    const int room = header->sectionSize(logical) - TextMargins(header)
        - 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return Wider(header->font(), text, room);
}

bool CElidedTextTips::eventFilter(QObject *watched, QEvent *event)
{
    // Polished, not added: a header is added before it is wholly built.
    if (event->type() == QEvent::ChildPolished && qobject_cast<QAbstractItemView *>(watched)) {
        // Only header children get their viewport watched; returning false lets the view handle
        // the event as usual.
        if (auto *header = qobject_cast<QHeaderView *>(static_cast<QChildEvent *>(event)->child()))
            header->viewport()->installEventFilter(this);
        return false;
    }
    if (event->type() != QEvent::ToolTip)
        return false;
    auto *viewport = qobject_cast<QWidget *>(watched);
    auto *help = static_cast<QHelpEvent *>(event);
    // A header's viewport has the header as parent. This test must come before the view test,
    // since a QHeaderView is also a QAbstractItemView and would otherwise be treated as a cell
    // view.
    if (auto *header = qobject_cast<QHeaderView *>(viewport ? viewport->parentWidget() : nullptr)) {
        const int logical = header->logicalIndexAt(help->pos());
        // Returning false leaves the event to the header, so a section with its own tooltip or
        // uncut text behaves as it would without this filter.
        if (logical < 0 || !header->model()
            || !header->model()->headerData(logical, header->orientation(), Qt::ToolTipRole).toString().isEmpty()
            || !IsCut(header, logical))
            return false;
        QToolTip::showText(help->globalPos(),
                           header->model()->headerData(logical, header->orientation(), Qt::DisplayRole).toString(),
                           viewport);
        return true;
    }
    auto *view = qobject_cast<QAbstractItemView *>(viewport ? viewport->parentWidget() : nullptr);
    if (!view)
        return false;
    const QModelIndex index = view->indexAt(help->pos());
    if (!index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty() || !IsCut(view, index))
        return false;
    // With the cell's rect given, the tooltip hides once the pointer leaves that cell.
    QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), viewport, view->visualRect(index));
    // Returning true consumes the event so the view does not show a second tooltip.
    return true;
}

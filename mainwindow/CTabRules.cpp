/*
 * Pure arithmetic behind the tab windows' decisions, on sizes, rectangles and points only, so it
 * can be checked without widgets.
 */
#include "mainwindow/CTabRules.h"

#include <algorithm>

int CTabRules::Capacity(int windowWidth, int reservedWidth)
{
    // Example: width 1200 with 400 reserved gives 800 / 100 = 8 tabs; a reserve wider than the
    // window gives 0.
    return std::max(0, (windowWidth - reservedWidth) / TAB_WIDTH);
}

int CTabRules::VisibleCount(int tabCount, int capacity)
{
    return tabCount > capacity ? capacity : tabCount;
}

bool CTabRules::CanAddStartPage(int openTabs)
{
    return openTabs < MAX_OPEN_TABS;
}

QSize CTabRules::PreviewSize(const QSize &page)
{
    // An empty or negative size gives an invalid QSize rather than a division by zero.
    if (page.width() <= 0 || page.height() <= 0)
        return QSize();
    // Example: a 200 x 1000 page gives height 300 and width 200 * 300 / 1000 = 60. A 1024 x 768
    // page gives 300 x 225. A page already under 300 keeps its size.
    if (page.width() < page.height()) {
        const int h = std::min(page.height(), int(PREVIEW_SIDE));
        return QSize(page.width() * h / page.height(), h);
    }
    const int w = std::min(page.width(), int(PREVIEW_SIDE));
    return QSize(w, page.height() * w / page.width());
}

bool CTabRules::StripContains(const QRect &window, int stripHeight, const QPoint &p)
{
    // The comparisons are strict, so a point exactly on the window's edge or on the strip's lower
    // line is outside.
    return window.x() < p.x() && p.x() < window.x() + window.width() && window.y() < p.y()
        && p.y() < window.y() + stripHeight;
}

CTabRules::Drop CTabRules::ChooseDetached(const QVector<Window> &windows, int stripHeight, const QPoint &p)
{
    Drop drop;
    // A visible window whose strip holds the point wins. Only when there is none is a hidden
    // window taken to open at the drop point.
    for (int i = 0; i < windows.size(); ++i) {
        if (windows[i].visible && StripContains(windows[i].geometry, stripHeight, p)) {
            drop.window = i;
            return drop;
        }
    }
    for (int i = 0; i < windows.size(); ++i) {
        if (!windows[i].visible) {
            drop.window = i;
            drop.opensHidden = true;
            return drop;
        }
    }
    return drop;
}

QRect CTabRules::DetachedGeometry(const QPoint &p)
{
    // Set at (150, 120) first, then moved to the drop point: the size stays 1024 x 768.
    QRect geometry(150, 120, 1024, 768);
    geometry.moveTopLeft(p);
    return geometry;
}

QString CTabRules::MainSheetName(int tabCount, const QString &firstName, const QString &startTitle)
{
    return tabCount == 1 && firstName == startTitle ? QStringLiteral("/newtabsheet.qss")
                                                    : QStringLiteral("/mystylesheet.qss");
}

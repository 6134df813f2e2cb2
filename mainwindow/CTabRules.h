#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

// The decisions of the tab windows, free of widgets: how many tabs fit, which live page is free,
// which window takes a dropped tab and where a detached window opens.
class CTabRules
{
public:
    enum { TAB_WIDTH = 100, MAX_OPEN_TABS = 18, DETACHED_WINDOWS = 17, LIVE_PAGES = 4, PREVIEW_SIDE = 300 };

    // Tabs that fit beside the title-strip elements; never below 0.
    static int Capacity(int windowWidth, int reservedWidth);
    static int VisibleCount(int tabCount, int capacity);
    // A start page may be added while fewer tabs are open in all windows together.
    static bool CanAddStartPage(int openTabs);
    // A torn-off page's thumbnail: the page's ratio, the longer side at most 300.
    static QSize PreviewSize(const QSize &page);
    // A window's tab strip: the band of the main tab bar's height along the window's top edge.
    static bool StripContains(const QRect &window, int stripHeight, const QPoint &p);

    struct Window
    {
        bool visible = false;
        QRect geometry;
    };
    struct Drop
    {
        int window = -1;          // the detached window that takes the tab, -1 none
        bool opensHidden = false; // the window was hidden and opens at the drop point
    };
    // Which detached window takes a tab dropped at p: the first visible one whose strip holds p,
    // else the first hidden one, else none.
    static Drop ChooseDetached(const QVector<Window> &windows, int stripHeight, const QPoint &p);
    // Where a hidden detached window opens for a tab dropped at p.
    static QRect DetachedGeometry(const QPoint &p);
    // The main bar's style sheet: the start-page sheet while the start page is the only tab.
    static QString MainSheetName(int tabCount, const QString &firstName, const QString &startTitle);
};

#pragma once

#include <QPoint>
#include <QRect>

class QPainter;
class QTabWidget;

// The painted title strip of a tab window, as geometry: where each button lies for the current
// width, tab bar and skin, which one a point hits, and the painting. The main window's strip adds
// the icon row (gauge, settings, user, alarm count, alarm sound); a detached window's has none.
class CTitleStrip
{
public:
    // Hover ids of the strip's elements.
    enum Button {
        NONE,
        ADD_TAB,
        TAB_LIST,
        CLOSE,
        MAXIMISE,
        RESTORE,
        MINIMISE,
        CPU,
        SETTING,
        USER,
        ALARM_NUM,
        ALARM_VOICE
    };

    struct State
    {
        int width = 0;        // W
        int tabBarWidth = 0;  // B
        int tabBarHeight = 0; // T
        bool list = false;    // the tab-list button is shown
        bool maximised = false;
        bool icons = false; // the main window's icon row
    };

    explicit CTitleStrip(const State &state);
    // The strip of a tab window as it is now.
    static CTitleStrip Of(const QTabWidget *window, int visibleTabs, bool maximised, bool icons);

    // The element under a resting cursor: caption buttons, icons, then the tab-row hover areas
    // (narrower than their press areas).
    Button HoverAt(const QPoint &pos) const;
    // The caption button or icon a press lands on.
    Button CaptionAt(const QPoint &pos) const;
    // The tab-row button a press lands on (full press areas).
    Button TabRowAt(const QPoint &pos) const;
    // Where the gauge icon is, for placing the gauge under it.
    QRect CpuRect() const;
    // Where the user icon is, for the main menu under it.
    QRect UserRect() const;
    // Where the alarm count is drawn: a new count repaints only this.
    QRect AlarmRect() const;
    // Width the strip needs so that its tab row and icon row do not overlap, with one tab.
    static int MinimumWidth(bool icons);

    // Paints the strip; `alarmCount` is drawn over the alarm icon ("99+" above 99).
    void Paint(QPainter &painter, int hovered, bool gaugeAlarm, bool alarmSound, int alarmCount) const;

private:
    State m_s;
    int m_title, m_list, m_add, m_addH, m_close, m_max, m_reinstate, m_min, m_minH, m_top, m_margin;
};

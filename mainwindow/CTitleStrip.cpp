/*
 * Lays out, hit-tests and paints a tab window's title strip. Of copies a QTabWidget's width,
 * tab-bar size and flags into State, and the constructor caches the skin pictures' sizes from the
 * application context, so a strip is a snapshot that has to be rebuilt after a resize or a state
 * change. Caption buttons are measured leftward from the right edge, and the icon row leftward
 * from kIconsRight. The tab-list and add-tab pictures are measured rightward from the tab bar's
 * width plus the title picture. Paint draws at the same positions and picks an element's
 * highlighted picture when its Button id equals `hovered`.
 */
#include "mainwindow/CTitleStrip.h"

#include "app/CAppContext.h"
#include "pages/events/CAlarmEventDialog.h"

#include <QFont>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>

namespace {
// The icon row ends this far from the right edge.
const int kIconsRight = 130;

// Both bounds are inclusive, so neighbouring icons share their boundary column; CaptionAt tests
// them from right to left, so that column goes to the right-hand icon.
bool Inside(const QPoint &p, int x0, int x1, int y0, int y1)
{
    return x0 <= p.x() && p.x() <= x1 && y0 <= p.y() && p.y() <= y1;
}

// A picture of the tab row keeps its shape, centred in its place: the row is as high as the skin's
// tabs, which may be higher than the picture (a picture tab's is); a larger picture is scaled down.
void DrawInRow(QPainter &p, const QRect &place, const QImage &picture)
{
    // Example: a 200x40 picture in a 100x30 place scales to 100x20, because the width limits it,
    // and is centred 5 pixels down; a picture that fits keeps its own size.
    QSize size = picture.size();
    if (size.width() > place.width() || size.height() > place.height())
        size.scale(place.size(), Qt::KeepAspectRatio);
    QRect at(QPoint(0, 0), size);
    at.moveCenter(place.center());
    p.drawImage(at, picture);
}
} // namespace

CTitleStrip::CTitleStrip(const State &state) : m_s(state)
{
    const CAppContext *c = CAppContext::GetInstance();
    m_title = c->m_imgTitle.width();
    m_list = c->m_imgTabList.width();
    m_add = c->m_imgAddTab.width();
    m_addH = c->m_imgAddTab.height();
    m_close = c->m_imgClose.width();
    m_max = c->m_imgMax.width();
    m_reinstate = c->m_imgReinstate.width();
    m_min = c->m_imgMin.width();
    m_minH = c->m_imgMin.height();
    m_top = c->m_nTabTop;
    // Only skin style 2 insets the caption buttons 10 pixels from the right edge; the hit tests,
    // Paint and MinimumWidth all add this same margin.
    m_margin = c->m_nStyle == 2 ? 10 : 0;
}

CTitleStrip CTitleStrip::Of(const QTabWidget *window, int visibleTabs, bool maximised, bool icons)
{
    State state;
    state.width = window->width();
    state.tabBarWidth = window->tabBar()->width();
    state.tabBarHeight = window->tabBar()->height();
    // The tab-list button appears only when the window holds more tabs than are visible, for
    // example 8 tabs with 6 shown.
    state.list = window->count() > visibleTabs;
    state.maximised = maximised;
    state.icons = icons;
    return CTitleStrip(state);
}

CTitleStrip::Button CTitleStrip::CaptionAt(const QPoint &pos) const
{
    const int W = m_s.width, x = pos.x(), y = pos.y();
    // All three caption buttons share one band, the minimise picture's height below m_top. With
    // W=1000, each button 40 wide and a margin of 10: close is 950<x<990, maximise 910<x<950 and
    // minimise 870<x<910; x=950 itself hits none, since the bounds are exclusive.
    if (m_top <= y && y <= m_top + m_minH) {
        if (W - m_close - m_margin < x && x < W - m_margin)
            return CLOSE;
        if (W - m_close - m_max - m_margin < x && x < W - m_close - m_margin)
            return m_s.maximised ? RESTORE : MAXIMISE;
        if (W - m_close - m_max - m_min - m_margin < x && x < W - m_close - m_max - m_margin)
            return MINIMISE;
    }
    if (!m_s.icons)
        return NONE;
    const CAppContext *c = CAppContext::GetInstance();
    const int y0 = m_top + 5;
    // The gauge icon starts kIconsRight from the right edge, and each further icon sits directly
    // left of the one before: settings, user, alarm count, alarm sound. CpuRect, UserRect,
    // AlarmRect and Paint follow the same chain.
    const int cpuX = W - kIconsRight;
    if (Inside(pos, cpuX, cpuX + c->m_imgCpu.width(), y0, y0 + c->m_imgCpu.height()))
        return CPU;
    const int settingX = cpuX - c->m_imgSetting.width();
    if (Inside(pos, settingX, cpuX, y0, y0 + c->m_imgSetting.height()))
        return SETTING;
    const int userX = settingX - c->m_imgUser.width();
    if (Inside(pos, userX, settingX, y0, y0 + c->m_imgUser.height()))
        return USER;
    const int alarmX = userX - c->m_imgAlarmWarning.width();
    if (Inside(pos, alarmX, userX, y0, y0 + c->m_imgAlarmWarning.height()))
        return ALARM_NUM;
    const int voiceX = alarmX - c->m_imgAlarmVoiceOn.width();
    if (Inside(pos, voiceX, alarmX, y0, y0 + c->m_imgAlarmVoiceOn.height()))
        return ALARM_VOICE;
    return NONE;
}

CTitleStrip::Button CTitleStrip::HoverAt(const QPoint &pos) const
{
    const Button caption = CaptionAt(pos);
    if (caption != NONE)
        return caption;
    const int B = m_s.tabBarWidth, x = pos.x(), y = pos.y();
    // The hover areas are narrower than TabRowAt's press areas: add-tab skips its first 10 pixels
    // and the bottom 8 of its picture, and the tab list its bottom 10. With B=600, title 100, list
    // 30 and add 40, hovering finds add-tab over 740..770, while a press finds it over 730..770.
    const int listWidth = m_s.list ? m_list : 0;
    if (0 <= y && y <= m_addH - 8 && B + m_title + listWidth + 10 <= x && x <= B + m_title + listWidth + m_add)
        return ADD_TAB;
    if (m_s.list && 0 <= y && y <= m_addH - 10 && B + m_title <= x && x <= B + m_title + m_list)
        return TAB_LIST;
    return NONE;
}

CTitleStrip::Button CTitleStrip::TabRowAt(const QPoint &pos) const
{
    const int B = m_s.tabBarWidth, x = pos.x(), y = pos.y();
    if (y < 0 || y > m_s.tabBarHeight - 1)
        return NONE;
    // Tested first, so the column shared with the add-tab button counts as TAB_LIST.
    if (m_s.list && B + m_title <= x && x <= B + m_title + m_list)
        return TAB_LIST;
    const int addFrom = B + m_title + (m_s.list ? m_list : 0);
    if (addFrom <= x && x <= addFrom + m_add)
        return ADD_TAB;
    return NONE;
}

QRect CTitleStrip::CpuRect() const
{
    const QImage &cpu = CAppContext::GetInstance()->m_imgCpu;
    return QRect(m_s.width - kIconsRight, m_top + 5, cpu.width(), cpu.height());
}

QRect CTitleStrip::UserRect() const
{
    const CAppContext *c = CAppContext::GetInstance();
    return QRect(m_s.width - c->m_imgSetting.width() - c->m_imgUser.width() - kIconsRight, m_top + 5,
                 c->m_imgUser.width(), c->m_imgUser.height());
}

QRect CTitleStrip::AlarmRect() const
{
    const QImage &alarm = CAppContext::GetInstance()->m_imgAlarmWarning;
    // Built from UserRect, so it stays the box that CaptionAt tests for ALARM_NUM and that Paint
    // writes the count into.
    return QRect(UserRect().x() - alarm.width(), m_top + 5, alarm.width(), alarm.height());
}

int CTitleStrip::MinimumWidth(bool icons)
{
    const CAppContext *c = CAppContext::GetInstance();
    // Example: title 120, list 30 and add 40 give a tab row of 290. Three 40-wide caption buttons
    // with style 2 need 130, and four 32-wide icons make an icon row of 258. Only the wider of
    // these two counts, so the strip needs 548.
    const int tabRow = c->m_imgTitle.width() + 100 + c->m_imgTabList.width() + c->m_imgAddTab.width();
    const int margin = c->m_nStyle == 2 ? 10 : 0;
    const int caption = c->m_imgClose.width() + c->m_imgMax.width() + c->m_imgMin.width() + margin;
    if (!icons)
        return tabRow + caption;
    const int iconRow = kIconsRight + c->m_imgSetting.width() + c->m_imgUser.width() + c->m_imgAlarmWarning.width()
        + c->m_imgAlarmVoiceOn.width();
    return tabRow + qMax(iconRow, caption);
}

void CTitleStrip::Paint(QPainter &p, int hovered, bool gaugeAlarm, bool alarmSound, int alarmCount) const
{
    const CAppContext *c = CAppContext::GetInstance();
    const int W = m_s.width, B = m_s.tabBarWidth, H = m_s.tabBarHeight;
    p.drawImage(QRect(0, 0, W, H), c->m_imgBlank);
    DrawInRow(p, QRect(0, 0, m_title, H), c->m_imgTitle);
    const int addAt = B + m_title + (m_s.list ? m_list : 0);
    if (m_s.list)
        DrawInRow(p, QRect(B + m_title, 0, m_list, H), hovered == TAB_LIST ? c->m_imgTabListPass : c->m_imgTabList);
    DrawInRow(p, QRect(addAt, 0, m_add, H), hovered == ADD_TAB ? c->m_imgAddTabPass : c->m_imgAddTab);
    // Fills from the add-tab button's right edge to the window's right edge; the caption buttons
    // and icons are drawn over it afterwards.
    p.drawImage(QRect(addAt + m_add, 0, W - addAt - m_add, H), c->m_imgBlank);
    p.drawImage(QPoint(W - m_close - m_margin, m_top), hovered == CLOSE ? c->m_imgClosePass : c->m_imgClose);
    if (m_s.maximised)
        p.drawImage(QPoint(W - m_close - m_reinstate - m_margin, m_top),
                    hovered == RESTORE ? c->m_imgReinstatePass : c->m_imgReinstate);
    else
        p.drawImage(QPoint(W - m_close - m_max - m_margin, m_top), hovered == MAXIMISE ? c->m_imgMaxPass : c->m_imgMax);
    p.drawImage(QPoint(W - m_close - m_max - m_min - m_margin, m_top),
                hovered == MINIMISE ? c->m_imgMinPass : c->m_imgMin);
    if (!m_s.icons)
        return;

    const int y = m_top + 5;
    const QRect cpu = CpuRect();
    p.drawImage(cpu, gaugeAlarm ? c->m_imgCpuRed : c->m_imgCpu);
    const int settingX = cpu.x() - c->m_imgSetting.width();
    p.drawImage(QPoint(settingX, y), hovered == SETTING ? c->m_imgSettingPass : c->m_imgSetting);
    const int userX = settingX - c->m_imgUser.width();
    p.drawImage(QPoint(userX, y), hovered == USER ? c->m_imgUserPass : c->m_imgUser);
    const QRect alarm = AlarmRect();
    const int alarmX = alarm.x();
    p.drawImage(alarm.topLeft(), c->m_imgAlarmWarning);
    p.save();
    p.setPen(QColor(255, 255, 255, 255));
    p.setFont(QFont(QStringLiteral("微软雅黑"), 10));
    p.drawText(alarm, Qt::AlignCenter, CAlarmEventDialog::CountText(alarmCount));
    p.restore();
    const QImage &voiceOn = c->m_imgAlarmVoiceOn;
    p.drawImage(QRect(alarmX - voiceOn.width(), y, voiceOn.width(), voiceOn.height()),
                alarmSound ? voiceOn : c->m_imgAlarmVoiceOff);
}

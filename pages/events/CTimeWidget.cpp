/*
 * Draws one day as a bar of 96 fifteen-minute slots and edits, in place, the period array bound by
 * SetPeriods. ApplySpan turns the pressed x and the current x into a slot span. It then either
 * adds that span (AddPeriod, then MergePeriods) or cuts it out (ErasePeriod), and calls RefuseSpan
 * when the day cannot take the change. IsCovered tests the slot under an x, and paintEvent scales
 * each period's seconds onto the bar's pixels.
 */
#include "pages/events/CTimeWidget.h"

#include "app/CAppContext.h"

#include <QPainter>

#include <algorithm>

namespace {
const QColor kPeriodFill(70, 190, 90);

void SetBegin(DefencePeriod &period, const DefencePeriod &from)
{
    period.BeginHour = from.BeginHour;
    period.BeginMin = from.BeginMin;
    period.BeginSec = from.BeginSec;
}

void SetEnd(DefencePeriod &period, const DefencePeriod &from)
{
    period.EndHour = from.EndHour;
    period.EndMin = from.EndMin;
    period.EndSec = from.EndSec;
}
} // namespace

CTimeWidget::CTimeWidget(QWidget *parent) : CScheduleBar(SLOTS, parent)
{
    m_pixPeriod.load(CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/Playback/color_green.png"));
}

void CTimeWidget::SetPeriods(DefencePeriod *day)
{
    m_pPeriods = day;
    m_bPressed = false;
    MergePeriods();
    update();
}

void CTimeWidget::SetShowRuler(bool show)
{
    m_bShowRuler = show;
    update();
}

// With the ruler, 15 pixels go to it and the bar takes the lower half of the rest, with the odd
// pixel going above the bar. For a height of 40, 25 pixels remain, so the bar starts at 28 and is
// 12 high, ending exactly at 40.
int CTimeWidget::BarTop() const
{
    if (!m_bShowRuler)
        return 0;
    const int rest = std::max(0, height() - 15);
    return (rest + 1) / 2 + 15;
}

int CTimeWidget::BarHeight() const
{
    if (!m_bShowRuler)
        return height();
    return std::max(0, height() - 15) / 2;
}

// Boundary k is k / 4 hours and (k % 4) * 15 minutes, so 37 gives 09:15 and 96 gives 24:00.
DefencePeriod CTimeWidget::SpanOfSlots(int from, int to)
{
    DefencePeriod span;
    span.BeginHour = from / 4;
    span.BeginMin = (from % 4) * 15;
    span.EndHour = to / 4;
    span.EndMin = (to % 4) * 15;
    return span;
}

// Changes at most one slot, the first that matches. An empty slot, or one lying strictly inside
// the span, takes the span whole. A period already containing the span ends the scan. Otherwise a
// period whose begin or end falls in the span, touching included, is stretched. With 08:00–12:00
// present, adding 11:00–14:00 sets its end to 14:00. If no slot matches, the span is dropped.
void CTimeWidget::AddPeriod(DefencePeriod *day, DefencePeriod span)
{
    const int64_t ns = span.BeginSeconds();
    const int64_t ne = span.EndSeconds();
    // An empty or reversed span places nothing.
    if (ns >= ne)
        return;
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        DefencePeriod &period = day[i];
        const int64_t b = period.BeginSeconds();
        const int64_t e = period.EndSeconds();
        if (b == e || (ns < b && e < ne)) {
            period = span;
            return;
        }
        if (b <= ns && ne <= e)
            return;
        if (ns < b && b <= ne) {
            SetBegin(period, span);
            return;
        }
        if (ns <= e && e < ne) {
            SetEnd(period, span);
            return;
        }
    }
}

// Refuses, leaving the day unchanged, when splitting every period that strictly contains the span
// would need more slots than the day has, since each split needs one more slot. Otherwise each
// such period keeps its head and its tail is appended at day[n]. A period inside the span is
// removed, and one overlapping an edge is trimmed to it. Erasing 12:00–13:00 from 08:00–18:00
// leaves 08:00–12:00 and a new 13:00–18:00.
bool CTimeWidget::ErasePeriod(DefencePeriod *day, DefencePeriod span)
{
    const int64_t s = span.BeginSeconds();
    const int64_t t = span.EndSeconds();
    int n = 0;
    while (n < DEFENCE_PERIODS_PER_DAY && !day[n].IsEmpty())
        ++n;
    // Overlapping periods left by a one-pass merge may each need a split: all must fit.
    int splits = 0;
    for (int j = 0; j < n; ++j) {
        if (day[j].BeginSeconds() < s && t < day[j].EndSeconds())
            ++splits;
    }
    if (n + splits > DEFENCE_PERIODS_PER_DAY)
        return false;
    // The span's ends as periods whose begin, resp. end, they are.
    const DefencePeriod spanEnd{span.EndHour, span.EndMin, span.EndSec, span.EndHour, span.EndMin, span.EndSec};
    const DefencePeriod spanBegin{span.BeginHour, span.BeginMin, span.BeginSec,
                                  span.BeginHour, span.BeginMin, span.BeginSec};
    int j = 0;
    while (j < n) {
        DefencePeriod &period = day[j];
        const int64_t b = period.BeginSeconds();
        const int64_t e = period.EndSeconds();
        if (b < s && t < e) {
            DefencePeriod rest = period;
            SetBegin(rest, spanEnd);
            day[n++] = rest;
            SetEnd(period, spanBegin);
            ++j;
        } else if (s <= b && e <= t) {
            // Shifts the tail down over the removed period and clears the last slot; j stays put
            // to examine the period moved into j.
            std::copy(day + j + 1, day + DEFENCE_PERIODS_PER_DAY, day + j);
            day[DEFENCE_PERIODS_PER_DAY - 1] = DefencePeriod();
            --n;
        } else if (s <= b && b < t) {
            SetBegin(period, spanEnd);
            ++j;
        } else if (s < e && e <= t) {
            SetEnd(period, spanBegin);
            ++j;
        } else {
            ++j;
        }
    }
    return true;
}

// Re-adding every period into all-empty slots packs the used periods at the front. Empty slots
// then come last, so AddPeriod's first-fit scan meets every used period before an empty one.
void CTimeWidget::MergePeriods(DefencePeriod *day)
{
    DefencePeriod merged[DEFENCE_PERIODS_PER_DAY] = {};
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i)
        AddPeriod(merged, day[i]);
    std::copy(merged, merged + DEFENCE_PERIODS_PER_DAY, day);
}

void CTimeWidget::MergePeriods()
{
    if (m_pPeriods)
        MergePeriods(m_pPeriods);
}

// Slot k = (x - m_nLeft) / s counts only when a single period covers all of it. With s = 10, x =
// m_nLeft + 375 is slot 37, which needs 33300–34200 seconds covered.
bool CTimeWidget::IsCovered(int x) const
{
    const int s = SlotWidth();
    if (!m_pPeriods || s == 0 || x < m_nLeft || x > m_nLeft + SLOTS * s)
        return false;
    const int64_t k = (x - m_nLeft) / s;
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        const DefencePeriod &period = m_pPeriods[i];
        if (!period.IsEmpty() && period.BeginSeconds() <= k * SLOT_SECONDS
            && period.EndSeconds() >= (k + 1) * SLOT_SECONDS)
            return true;
    }
    return false;
}

bool CTimeWidget::spanAllowed(const DefencePeriod &span) const
{
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        if (m_pPeriods[i].IsEmpty())
            return true;
    }
    // A full day only takes a span that widens or joins what is there.
    const int64_t sb = span.BeginSeconds();
    const int64_t se = span.EndSeconds();
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        const int64_t b = m_pPeriods[i].BeginSeconds();
        const int64_t e = m_pPeriods[i].EndSeconds();
        // On a full day the span passes only when its begin or end lies inside a period, so that
        // AddPeriod stretches that period instead of needing a free slot.
        if ((b <= se && se <= e) || (b <= sb && sb <= e))
            return true;
    }
    return false;
}

void CTimeWidget::ApplySpan(int x)
{
    const int s = SlotWidth();
    if (!m_pPeriods || s == 0)
        return;
    const int right = m_nLeft + SLOTS * s;
    int p = m_nPressX;
    if (x < m_nLeft) {
        x = m_nLeft;
        if (p == x)
            return;
    }
    if (p > right) {
        p = right;
        m_nPressX = p;
    }
    if (x > right) {
        x = right;
        if (p == x)
            return;
    }
    int a = (p - m_nLeft) / s;
    int b = (x - m_nLeft) / s;
    // A click inside one slot selects that slot: both x at 375 with s = 10 give a = b = 37,
    // widened to 37..38. At the right edge b is 96 and cannot widen, so nothing is applied.
    if (a == b && b != SLOTS)
        ++b;
    if (a == b)
        return;
    if (a > b)
        std::swap(a, b);
    const DefencePeriod span = SpanOfSlots(a, b);
    bool applied = true;
    if (m_bAddMode) {
        applied = spanAllowed(span);
        if (applied) {
            AddPeriod(m_pPeriods, span);
            MergePeriods(m_pPeriods);
        }
    } else {
        applied = ErasePeriod(m_pPeriods, span);
    }
    if (!applied)
        RefuseSpan();
    update();
}

void CTimeWidget::paintEvent(QPaintEvent *)
{
    const int s = SlotWidth();
    if (!m_pPeriods || s == 0)
        return;
    QPainter painter(this);
    painter.setFont(QFont(QString::fromUtf8("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91")));
    const int bar = SLOTS * s;
    const int y0 = BarTop();
    const int h = BarHeight();
    if (m_bShowRuler)
        DrawRuler(painter, 2 * s, y0);
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        const int64_t b = std::max<int64_t>(0, m_pPeriods[i].BeginSeconds());
        int64_t e = std::min<int64_t>(DAY_SECONDS, m_pPeriods[i].EndSeconds());
        // An end of 23:59:59 is drawn as 24:00 so that such a period reaches the bar's right end.
        if (e == DAY_SECONDS - 1)
            e = DAY_SECONDS;
        if (b >= e)
            continue;
        // With s = 10 the bar is 960 pixels of 90 seconds each, so 08:00 starts 320 pixels right
        // of m_nLeft. A 75-second period gets width 0 here and is widened to 1.
        const int x = m_nLeft + static_cast<int>(b * bar / DAY_SECONDS);
        int w = static_cast<int>((e - b) * bar / DAY_SECONDS);
        // Too short to show is left out of the picture; the record is not touched.
        if (w == 0) {
            if (e - b <= 59)
                continue;
            w = 1;
        }
        Fill(painter, QRect(x, y0, w, h), m_pixPeriod, kPeriodFill);
    }
    painter.setPen(GridColour());
    painter.drawLine(m_nLeft, y0, m_nLeft + bar, y0);
    painter.drawLine(m_nLeft, y0 + h - 1, m_nLeft + bar, y0 + h - 1);
    for (int k = 0; k <= 24; ++k) {
        const int x = m_nLeft + 4 * s * k;
        painter.drawLine(x, y0, x, y0 + h);
    }
}

/*
 * Keeps one day of the record plan as six typed periods and edits it from mouse spans of whole
 * half-hour cells. ApplySpan turns the pressed and current pixel into a cell span and asks
 * spanAllowed whether the six slots can take the change. It then either adds the span by the typed
 * rule and re-merges the day, or erases it; a refused change calls RefuseSpan. AddTypedPeriod,
 * ErasePeriod and MergePeriods work on a copy and write back only on success.
 */
#include "pages/recordplan/CRecordTable.h"

#include "app/CAppContext.h"

#include <QPainter>

#include <algorithm>

namespace {
void SetBegin(RecordPeriod &period, const RecordPeriod &from)
{
    period.BeginHour = from.BeginHour;
    period.BeginMin = from.BeginMin;
    period.BeginSec = from.BeginSec;
}

void SetEnd(RecordPeriod &period, const RecordPeriod &from)
{
    period.EndHour = from.EndHour;
    period.EndMin = from.EndMin;
    period.EndSec = from.EndSec;
}

// The begin of `from` as an end.
void EndAtBegin(RecordPeriod &period, const RecordPeriod &from)
{
    period.EndHour = from.BeginHour;
    period.EndMin = from.BeginMin;
    period.EndSec = from.BeginSec;
}

void BeginAtEnd(RecordPeriod &period, const RecordPeriod &from)
{
    period.BeginHour = from.EndHour;
    period.BeginMin = from.EndMin;
    period.BeginSec = from.EndSec;
}

int FirstFree(const RecordPeriod *day)
{
    int n = 0;
    while (n < RECORD_PERIODS_PER_DAY && !day[n].IsFree())
        ++n;
    return n;
}
} // namespace

CRecordTable::CRecordTable(QWidget *parent) : CScheduleBar(CELLS, parent)
{
    m_bAddMode = false;
    const QString dir = CAppContext::GetInstance()->m_strResourceDir;
    m_pixGreen.load(dir + QStringLiteral("/RecordPlan/color_green.png"));
    m_pixYellow.load(dir + QStringLiteral("/RecordPlan/color_yellow.png"));
    m_pixRed.load(dir + QStringLiteral("/RecordPlan/color_red.png"));
}

bool CRecordTable::AddTypedPeriod(RecordPeriod *day, RecordPeriod period)
{
    RecordPeriod work[RECORD_PERIODS_PER_DAY];
    std::copy(day, day + RECORD_PERIODS_PER_DAY, work);
    RecordPeriod n = period;
    // Only the known kind bits are kept. A period with none of them, or one that begins at or
    // after its end, skips the loop and returns true with the day unchanged.
    n.type &= RecordPeriod::ALL_TYPES;
    // An empty or reversed period adds nothing.
    if (n.BeginSeconds() >= n.EndSeconds())
        n.type = 0;
    for (int i = 0; i < RECORD_PERIODS_PER_DAY && n.type != 0; ++i) {
        RecordPeriod &p = work[i];
        const int q = p.type;
        const int t = n.type;
        if (q == 0) {
            p = n;
            n.type = 0;
            break;
        }
        const int common = q & t;
        // Only pairs where one kind set holds the other are joined, e.g. REGULAR with REGULAR|MD;
        // REGULAR|MD against REGULAR|ALARM is skipped.
        if (common == 0 || (common != q && common != t))
            continue;
        const int64_t pb = p.BeginSeconds();
        const int64_t pe = p.EndSeconds();
        const int64_t nb = n.BeginSeconds();
        const int64_t ne = n.EndSeconds();
        // Periods that merely touch are joined: the slot is skipped only when it ends before the
        // new begin or begins after the new end.
        if ((pb <= nb && pe < nb) || pb > ne)
            continue;
        const bool around = pb <= nb && pe > ne;
        const RecordPeriod old = p;
        // Makes the slot the union of both ranges: 08:00 to 10:00 with 09:00 to 12:00 gives 08:00
        // to 12:00, and so does 09:00 to 10:00 with 08:00 to 12:00.
        auto stretch = [&] {
            if (pb <= nb) { // left
                SetEnd(p, n);
            } else {
                SetBegin(p, n);
                if (pe <= ne) // inside
                    SetEnd(p, n);
            }
        };
        if (q == t) {
            if (!around)
                stretch();
            n.type = 0;
        } else if (common == t) {
            // The period has kinds the new one lacks: those keep their old times.
            if (around) {
                n.type = 0;
            } else {
                // Example: slot 08:00 to 10:00 REGULAR|MD, new 09:00 to 12:00 REGULAR. The slot
                // becomes 08:00 to 12:00 REGULAR, and 08:00 to 10:00 MD goes on to later slots.
                stretch();
                p.type = t;
                n = old;
                n.type = q & ~t;
            }
        } else {
            // The new period has extra kinds, so the slot keeps its kinds and takes the union,
            // while the extra kinds go on with the new times. For example, 08:00 to 10:00 REGULAR
            // plus 09:00 to 12:00 REGULAR|ALARM leaves 09:00 to 12:00 ALARM still to place.
            if (!around)
                stretch();
            n.type = t & ~q;
        }
    }
    if (n.type != 0)
        return false;
    std::copy(work, work + RECORD_PERIODS_PER_DAY, day);
    return true;
}

bool CRecordTable::MergePeriods(RecordPeriod *day)
{
    RecordPeriod merged[RECORD_PERIODS_PER_DAY];
    for (int i = 0; i < RECORD_PERIODS_PER_DAY; ++i) {
        // Rebuilding by adding each period in order joins overlapping or touching periods of
        // matching kinds and drops empty or reversed ones.
        if (!AddTypedPeriod(merged, day[i]))
            return false;
    }
    std::copy(merged, merged + RECORD_PERIODS_PER_DAY, day);
    return true;
}

void CRecordTable::MergePeriods()
{
    MergePeriods(m_periods);
}

bool CRecordTable::ErasePeriod(RecordPeriod *day, RecordPeriod span)
{
    RecordPeriod work[RECORD_PERIODS_PER_DAY];
    std::copy(day, day + RECORD_PERIODS_PER_DAY, work);
    const int k = span.type & RecordPeriod::ALL_TYPES;
    const int64_t eb = span.BeginSeconds();
    const int64_t ee = span.EndSeconds();
    int n = FirstFree(work);
    int j = 0;
    while (j < n) {
        RecordPeriod &p = work[j];
        if ((p.type & k) == 0) {
            ++j;
            continue;
        }
        const int64_t pb = p.BeginSeconds();
        const int64_t pe = p.EndSeconds();
        // The span is either strictly inside the period (around), covers all of it (inside),
        // covers only its begin, or covers only its end. A period that only touches the span
        // matches none of these cases.
        const bool around = pb < eb && pe > ee;
        const bool inside = pb >= eb && pe <= ee;
        const bool beginCut = eb <= pb && pb < ee && pe > ee;
        const bool endCut = eb < pe && pe <= ee && pb < eb;
        if (!around && !inside && !beginCut && !endCut) {
            ++j;
            continue;
        }
        // Kinds not being erased are split off unchanged into a new slot, and the period keeps
        // only the erased kinds; with no slot left, the whole erase fails.
        if (p.type & ~k) {
            if (n >= RECORD_PERIODS_PER_DAY)
                return false;
            work[n] = p;
            work[n].type = p.type & ~k;
            ++n;
            p.type = k;
        }
        // Erasing 12:00 to 13:00 from 08:00 to 18:00 leaves 08:00 to 12:00 here and 13:00 to 18:00
        // in a new slot.
        if (around) {
            if (n >= RECORD_PERIODS_PER_DAY)
                return false;
            work[n] = p;
            BeginAtEnd(work[n], span);
            ++n;
            EndAtBegin(p, span);
            ++j;
        } else if (inside) {
            // Shifts the later slots down over the removed period; j stays, so the slot moved into
            // place is checked next.
            std::copy(work + j + 1, work + RECORD_PERIODS_PER_DAY, work + j);
            work[RECORD_PERIODS_PER_DAY - 1] = FreeSlot();
            --n;
        } else if (beginCut) {
            BeginAtEnd(p, span);
            ++j;
        } else {
            EndAtBegin(p, span);
            ++j;
        }
    }
    std::copy(work, work + RECORD_PERIODS_PER_DAY, day);
    return true;
}

bool CRecordTable::IsCovered(int x) const
{
    const int w = CellWidth();
    // With m_nLeft 60 and cell width 10, x 95 is cell 3, seconds 5400 to 7200; the cell counts as
    // covered only when one period of the current kind spans all of it.
    if (w == 0 || x < m_nLeft || x > m_nLeft + CELLS * w)
        return false;
    const int64_t c = (x - m_nLeft) / w;
    for (const RecordPeriod &p : m_periods) {
        if ((p.type & m_nType) && p.BeginSeconds() <= c * CELL_SECONDS && p.EndSeconds() >= (c + 1) * CELL_SECONDS)
            return true;
    }
    return false;
}

bool CRecordTable::spanAllowed(int64_t a, int64_t b) const
{
    const int free = RECORD_PERIODS_PER_DAY - FirstFree(m_periods);
    for (const RecordPeriod &p : m_periods) {
        if (!(p.type & m_nType))
            continue;
        const int64_t pb = p.BeginSeconds();
        const int64_t pe = p.EndSeconds();
        const bool further = (p.type & ~m_nType) != 0;
        // In add mode with no free slot, a span is allowed only if one of its ends lies within or
        // on the edge of a period of the current kind. With a free slot, it is allowed.
        if (m_bAddMode) {
            if (free == 0 && ((pb <= b && b <= pe) || (pb <= a && a <= pe)))
                return true;
            continue;
        }
        const bool around = pb < a && pe > b;
        // Erasing with no free slot is refused when it would split a period in two, or would cut a
        // period that also has other kinds. A period with other kinds strictly around the span is
        // refused at two or fewer free slots.
        if (free == 0 && (around || (further && ((a <= pb && pb < b && pe > b) || (a < pe && pe <= b && pb < a)))))
            return false;
        if (free <= 2 && further && around)
            return false;
    }
    return !m_bAddMode || free > 0;
}

void CRecordTable::ApplySpan(int x)
{
    const int w = CellWidth();
    if (w == 0)
        return;
    const int right = m_nLeft + CELLS * w;
    if (x < m_nLeft) {
        x = m_nLeft;
        if (m_nPressX == x)
            return;
    }
    if (x > right) {
        x = right;
        if (m_nPressX == x)
            return;
    }
    // Pressing and releasing in one cell takes that cell: cell 17 gives a 17 and b 18, so the span
    // begins at 08:30 and ends at 09:00.
    int a = (m_nPressX - m_nLeft) / w;
    int b = (x - m_nLeft) / w;
    if (a == b && b != CELLS)
        ++b;
    if (a > b)
        std::swap(a, b);
    // Reached only when both ends sit on the right edge, a span of no cells.
    if (a == b)
        return;
    if (!spanAllowed(int64_t(a) * CELL_SECONDS, int64_t(b) * CELL_SECONDS)) {
        RefuseSpan();
        update();
        return;
    }
    RecordPeriod span;
    span.BeginHour = a / 2;
    span.BeginMin = (a % 2) * 30;
    span.BeginSec = 0;
    span.EndHour = b / 2;
    span.EndMin = (b % 2) * 30;
    span.EndSec = 0;
    span.type = m_nType;
    bool applied = false;
    if (m_bAddMode) {
        applied = AddTypedPeriod(m_periods, span);
        if (applied)
            MergePeriods(m_periods);
    } else {
        applied = ErasePeriod(m_periods, span);
    }
    if (!applied)
        RefuseSpan();
    update();
}

void CRecordTable::paintEvent(QPaintEvent *)
{
    const int w = CellWidth();
    if (w == 0)
        return;
    QPainter painter(this);
    painter.setFont(QFont(QString::fromUtf8("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91")));
    m_nRowHeight = std::max(0, (height() - 40) / 3);
    const int h = m_nRowHeight;
    const int span = CELLS * w;
    if (m_bShowRuler)
        DrawRuler(painter, w, 30);
    const QColor fills[3] = {QColor(70, 190, 90), QColor(240, 200, 60), QColor(220, 70, 60)};
    const QPixmap *pictures[3] = {&m_pixGreen, &m_pixYellow, &m_pixRed};
    auto fill = [&](int row, const QRect &rect) { Fill(painter, rect, *pictures[row], fills[row]); };
    for (int row = 0; row < 3; ++row)
        fill(row, QRect(0, 30 + row * h, m_nLeft, h));
    for (const RecordPeriod &p : m_periods) {
        const int64_t b = std::max<int64_t>(0, p.BeginSeconds());
        const int64_t e = std::min<int64_t>(DAY_SECONDS, p.EndSeconds());
        if (p.IsFree() || b >= e)
            continue;
        // With cell width 10 the day is 480 pixels, so 08:30 to 10:00 (30600 to 36000 s) starts
        // 170 pixels right of m_nLeft and is 30 wide.
        const int x = m_nLeft + static_cast<int>(b * span / DAY_SECONDS);
        int width = static_cast<int>((e - b) * span / DAY_SECONDS);
        // Too short to show is left out of the picture; the plan is not touched.
        if (width == 0) {
            if (e - b <= 59)
                continue;
            width = 1;
        }
        if (p.type & RecordPeriod::REGULAR)
            fill(0, QRect(x, 30, width, h));
        if (p.type & RecordPeriod::MD)
            fill(1, QRect(x, 30 + h, width, h));
        if (p.type & RecordPeriod::ALARM)
            fill(2, QRect(x, 30 + 2 * h, width, h));
    }
    painter.setPen(GridColour());
    for (int k = 0; k <= 3; ++k)
        painter.drawLine(0, 30 + k * h, m_nLeft + span, 30 + k * h);
    // One vertical line every two cells, one per hour, 25 in all.
    for (int l = 0; l <= 24; ++l) {
        const int x = m_nLeft + 2 * l * w;
        painter.drawLine(x, 30, x, 30 + 3 * h);
    }
}

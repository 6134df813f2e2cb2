/*
 * Fills the exact-time dialog from one day's periods. When the dialog is accepted, it reads the
 * edits back, skips empty sections and merges the rest with CTimeWidget::MergePeriods before they
 * replace m_periods.
 */
#include "pages/events/CDefTimeSet.h"

#include "app/CInitLanguage.h"
#include "pages/events/CTimeWidget.h"

#include <QTime>
#include <QTimeEdit>

#include <algorithm>

CDefTimeSet::CDefTimeSet(QWidget *parent) : CPeriodDayDialog(parent, 0, QSize(314, 330))
{
    setTitle(CInitLanguage::GetInstance()->translate(QStringLiteral("EventCfg.Defence Time")));
}

void CDefTimeSet::SetPeriods(const DefencePeriod *periods)
{
    // periods must hold DEFENCE_PERIODS_PER_DAY entries; entry i fills section i.
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        const DefencePeriod &p = periods[i];
        m_periods[i] = p;
        ShowSection(i, p.BeginHour, p.BeginMin, p.BeginSec, p.EndHour, p.EndMin, p.EndSec);
    }
}

bool CDefTimeSet::StoreSections()
{
    DefencePeriod typed[DEFENCE_PERIODS_PER_DAY];
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        const QTime b = m_edbeg[i]->time();
        const QTime e = m_edend[i]->time();
        // An empty section stays empty, whatever its end would be turned into.
        if (b == e)
            continue;
        typed[i] = DefencePeriod{b.hour(), b.minute(), b.second(), 0, 0, 0};
        ToEndTime(e.hour(), e.minute(), e.second(), &typed[i].EndHour, &typed[i].EndMin, &typed[i].EndSec);
    }
    // Merged by CTimeWidget's rule before they replace the old periods; this method never refuses
    // the dialog.
    CTimeWidget::MergePeriods(typed);
    std::copy(typed, typed + DEFENCE_PERIODS_PER_DAY, m_periods);
    return true;
}

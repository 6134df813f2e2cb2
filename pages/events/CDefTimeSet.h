#pragma once

#include "model/DefencePeriod.h"
#include "pages/events/CPeriodDayDialog.h"

// Exact times of one day's six arming periods, typed to the second, and the week days that
// receive them. After an accepted exec() the caller reads Periods() and DayChosen(). GUI thread only.
class CDefTimeSet : public CPeriodDayDialog
{
    Q_OBJECT
public:
    explicit CDefTimeSet(QWidget *parent = nullptr);

    void SetPeriods(const DefencePeriod *periods);
    const DefencePeriod *Periods() const { return m_periods; }

protected:
    bool StoreSections() override;

private:
    DefencePeriod m_periods[DEFENCE_PERIODS_PER_DAY] = {};
};

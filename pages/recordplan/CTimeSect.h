#pragma once

#include "model/RecordPeriod.h"
#include "pages/events/CPeriodDayDialog.h"

// One day of the record plan typed exactly: six sections with begin, end and the record kinds
// (regular, motion, alarm), merged by the typed rule of the day table, and the week days that
// receive them. After an accepted exec() the caller reads Periods() and DayChosen(). GUI thread only.
class CTimeSect : public CPeriodDayDialog
{
    Q_OBJECT
public:
    explicit CTimeSect(QWidget *parent = nullptr);

    void SetPeriods(const RecordPeriod *periods);
    const RecordPeriod *Periods() const { return m_periods; }
    // The box of a section's kind: column 0 regular, 1 motion, 2 alarm.
    QCheckBox *TypeBox(int section, int column) const { return m_types[section][column]; }

protected:
    bool StoreSections() override;

private:
    RecordPeriod m_periods[RECORD_PERIODS_PER_DAY];
    QCheckBox *m_types[RECORD_PERIODS_PER_DAY][3];
};

/*
 * Edits one day's six periods in a dialog. The base dialog supplies the time rows, and this code
 * adds three check-box columns for the record kinds. SetPeriods shows a day's periods.
 * StoreSections reads the rows back, joins them by the record table's rule, and keeps them only if
 * they fit six slots.
 */
#include "pages/recordplan/CTimeSect.h"

#include "app/Tr.h"
#include "pages/recordplan/CRecordTable.h"
#include "widgets/CInformation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QTime>
#include <QTimeEdit>

#include <algorithm>

namespace {
// Column c of the kind boxes stands for kBits[c]: regular, MD, alarm.
const int kBits[3] = {RecordPeriod::REGULAR, RecordPeriod::MD, RecordPeriod::ALARM};
} // namespace

CTimeSect::CTimeSect(QWidget *parent) : CPeriodDayDialog(parent, 3, QSize(514, 331))
{
    setTitle(Tr("RecordPlan.Record Plan Time"));
    const char *const titles[3][2] = {
        {"labRegular", "RecordPlan.Regular"}, {"labMD", "RecordPlan.MD"}, {"labAlarm", "RecordPlan.Alarm"}};
    for (int c = 0; c < 3; ++c) {
        auto *title = new QLabel(Tr(titles[c][1]), m_body);
        title->setObjectName(QString::fromLatin1(titles[c][0]));
        // Titles take grid row 0, so period i sits in row i + 1.
        m_grid->addWidget(title, 0, m_firstExtraColumn + c);
        for (int i = 0; i < RECORD_PERIODS_PER_DAY; ++i) {
            m_types[i][c] = new QCheckBox(m_body);
            m_types[i][c]->setObjectName(QStringLiteral("ckb%1%2").arg(i + 1).arg(c + 1));
            m_grid->addWidget(m_types[i][c], i + 1, m_firstExtraColumn + c);
        }
    }
}

void CTimeSect::SetPeriods(const RecordPeriod *periods)
{
    for (int i = 0; i < RECORD_PERIODS_PER_DAY; ++i) {
        const RecordPeriod &p = periods[i];
        m_periods[i] = p;
        ShowSection(i, p.BeginHour, p.BeginMin, p.BeginSec, p.EndHour, p.EndMin, p.EndSec);
        for (int c = 0; c < 3; ++c)
            m_types[i][c]->setChecked((p.type & kBits[c]) != 0);
    }
}

bool CTimeSect::StoreSections()
{
    RecordPeriod typed[RECORD_PERIODS_PER_DAY];
    for (int i = 0; i < RECORD_PERIODS_PER_DAY; ++i) {
        const QTime b = m_edbeg[i]->time();
        const QTime e = m_edend[i]->time();
        RecordPeriod &p = typed[i];
        // reserved is carried from the periods last set, not from the rows.
        p.reserved = m_periods[i].reserved;
        p.BeginHour = b.hour();
        p.BeginMin = b.minute();
        p.BeginSec = b.second();
        ToEndTime(e.hour(), e.minute(), e.second(), &p.EndHour, &p.EndMin, &p.EndSec);
        p.type = 0;
        for (int c = 0; c < 3; ++c) {
            if (m_types[i][c]->isChecked())
                p.type |= kBits[c];
        }
    }
    // Pieces that would need more than six slots are refused, never cut.
    if (!CRecordTable::MergePeriods(typed)) {
        CInformation box;
        box.setText(Tr("RecordPlan.The Period amount shall not be more than 6!"));
        box.exec();
        return false;
    }
    // On success m_periods holds the merged day: empty or reversed rows are dropped, and
    // overlapping or touching rows of matching kinds are joined.
    std::copy(typed, typed + RECORD_PERIODS_PER_DAY, m_periods);
    return true;
}

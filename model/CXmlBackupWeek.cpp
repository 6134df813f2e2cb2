/*
 * Holds one day's periods as unique_ptrs in insertion order, with a single index cursor for walks.
 * AddPeriod is the bounded way in, for the page's slots; AppendPeriod is the unbounded one used
 * when reading. Both set each period's index, and FindPeriod looks periods up by that index, not
 * by position.
 */
#include "model/CXmlBackupWeek.h"

#include "model/CXmlBackupPeriod.h"
#include "model/XmlBackupFile.h"

CXmlBackupWeek::CXmlBackupWeek(int weekNo) : WeekNo(weekNo)
{
}

CXmlBackupWeek::~CXmlBackupWeek() = default;

CXmlBackupPeriod *CXmlBackupWeek::AddPeriod(int index, int Status, int StartTime, int EndTime, int type)
{
    // With six periods already held, AddPeriod(0, ...) returns null even though slot 0 is valid.
    if (index < 0 || index >= MAX_PERIODS || PeriodCount() >= MAX_PERIODS)
        return nullptr;
    CXmlBackupPeriod *period = AppendPeriod(Status, StartTime, EndTime, type);
    // This overwrites the position index that AppendPeriod set, so indexes can repeat, and
    // FindPeriod then returns the earliest period holding that index.
    period->index = index;
    return period;
}

CXmlBackupPeriod *CXmlBackupWeek::AppendPeriod(int Status, int StartTime, int EndTime, int type)
{
    auto period = std::make_unique<CXmlBackupPeriod>();
    period->index = PeriodCount();
    period->Status = Status;
    period->StartTime = StartTime;
    period->EndTime = EndTime;
    period->type = type;
    m_periods.push_back(std::move(period));
    return m_periods.back().get();
}

CXmlBackupPeriod *CXmlBackupWeek::FindPeriod(int index) const
{
    for (const auto &period : m_periods) {
        if (period->index == index)
            return period.get();
    }
    return nullptr;
}

void CXmlBackupWeek::ClearPeriods()
{
    m_periods.clear();
    // The cursor goes back to 0 with the list, so a later walk starts at the first period.
    m_cursor = 0;
}

CXmlBackupPeriod *CXmlBackupWeek::GetFirstPeriod()
{
    return XmlBackupFile::WalkFirst(m_periods, &m_cursor);
}

CXmlBackupPeriod *CXmlBackupWeek::GetNextPeriod()
{
    return XmlBackupFile::WalkNext(m_periods, &m_cursor);
}

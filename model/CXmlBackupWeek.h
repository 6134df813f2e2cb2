#pragma once

#include <memory>
#include <vector>

class CXmlBackupPeriod;

// One day of the record plan ("Week" in "backupPeriod.xml") with its periods in insertion order.
class CXmlBackupWeek
{
public:
    // The page's six slots of a day.
    static const int MAX_PERIODS = 6;

    explicit CXmlBackupWeek(int weekNo);
    virtual ~CXmlBackupWeek();
    CXmlBackupWeek(const CXmlBackupWeek &) = delete;
    CXmlBackupWeek &operator=(const CXmlBackupWeek &) = delete;

    // Null, adding nothing, when the index is not a slot (0 to 5) or the day is full.
    CXmlBackupPeriod *AddPeriod(int index, int Status, int StartTime, int EndTime, int type);
    // A period read from the file, after those held however many there are; its index is its place.
    CXmlBackupPeriod *AppendPeriod(int Status, int StartTime, int EndTime, int type);
    CXmlBackupPeriod *FindPeriod(int index) const;
    void ClearPeriods();
    // One walk at a time.
    CXmlBackupPeriod *GetFirstPeriod();
    CXmlBackupPeriod *GetNextPeriod();
    int PeriodCount() const { return static_cast<int>(m_periods.size()); }
    // In insertion order, 0 to PeriodCount() - 1; leaves the walk where it is.
    const CXmlBackupPeriod *PeriodAt(int i) const { return m_periods[static_cast<size_t>(i)].get(); }

    int WeekNo;

private:
    std::vector<std::unique_ptr<CXmlBackupPeriod>> m_periods;
    size_t m_cursor = 0; // the next period of the walk
};

#pragma once

#include "app/StoresReadInPart.h"
#include "model/SaveTroubleNotice.h"
#include "model/XmlBackupFile.h"

#include <memory>
#include <vector>

class CXmlBackupWeek;
class TiXmlDocument;

// "backupPeriod.xml": the weekly record plan of the external record program, one week entry
// per day with its periods. GUI thread only; no lock.
class CXmlBackupPeriodTimeManager
{
public:
    CXmlBackupPeriodTimeManager();
    virtual ~CXmlBackupPeriodTimeManager();
    CXmlBackupPeriodTimeManager(const CXmlBackupPeriodTimeManager &) = delete;
    CXmlBackupPeriodTimeManager &operator=(const CXmlBackupPeriodTimeManager &) = delete;

    // Results: see XmlBackupFile. Load remembers the path before reading, as CXmlBackUpManager's.
    // A load that kept a copy registers with `readInPart`, the start's registry, to be written
    // again once told; not one BeyondThePage, which written again would hold the same periods:
    // it stays, and is told at every start, until the page saves.
    int Load(const char *path, StoresReadInPart *readInPart = nullptr);
    int Save();
    // Told once when its writes start failing (SaveTroubleNotice::NOT_WRITTEN, or TOO_LARGE when
    // the file would be larger than the start reads) and once when one is written again.
    void SetSaveListener(SaveTroubleNotice::Listener listener) { m_saveTrouble.SetListener(std::move(listener)); }
    // Every period of a day is kept: the record program follows them all. A day with more than
    // the page's six slots gives PARTIAL (the page's next save keeps six), and so does a week or
    // period holding a number beyond 32 bits, which is skipped.
    int Parse(const TiXmlDocument *doc);
    int Build(TiXmlDocument *doc) const;

    void ClearWeeks();
    CXmlBackupWeek *AddWeek(int WeekNo);
    CXmlBackupWeek *FindWeek(int WeekNo) const;
    int WeekCount() const { return static_cast<int>(m_weeks.size()); }
    // A day holds more periods than the page's six slots: the model holds the file whole, and its
    // copy waits for the page's save, which keeps six.
    bool BeyondThePage() const;
    const char *GetPath() const { return m_path; }

private:
    char m_path[XmlBackupFile::PATH_SIZE] = {};
    std::vector<std::unique_ptr<CXmlBackupWeek>> m_weeks;
    SaveTroubleNotice m_saveTrouble{false};
    StoresReadInPart::Registration m_readInPart;
};

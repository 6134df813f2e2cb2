/*
 * Loads and saves the weekly record plan. Load empties the weeks, lets XmlBackupFile::Load read
 * the file through Parse, counts every period held, and passes that count to
 * StoresReadInPart::RegisterIfKept. When a day holds more than six periods it passes a null
 * registry instead. Parse makes one CXmlBackupWeek per Week element and appends all of its periods
 * in file order, and Build writes them back in the same order. Weeks are held as unique_ptrs, so
 * pointers from AddWeek and FindWeek stay valid until ClearWeeks.
 */
#include "model/CXmlBackupPeriodTimeManager.h"

#include "model/CXmlBackupPeriod.h"
#include "model/CXmlBackupWeek.h"
#include "model/XmlDocumentFile.h"
#include "model/XmlRecordReader.h"

#include <tinyxml.h>

CXmlBackupPeriodTimeManager::CXmlBackupPeriodTimeManager() = default;

CXmlBackupPeriodTimeManager::~CXmlBackupPeriodTimeManager() = default;

int CXmlBackupPeriodTimeManager::Load(const char *path, StoresReadInPart *readInPart)
{
    if (!path)
        return XmlBackupFile::NO_PATH;
    ClearWeeks();
    const int begun = StoresReadInPart::LoadBegins();
    const int result = XmlBackupFile::Load(m_path, path, [this](const TiXmlDocument *doc) { return Parse(doc); });
    // Periods are summed over all days: seven days of three periods each give 21.
    int periods = 0;
    for (const auto &week : m_weeks)
        periods += week->PeriodCount();
    m_readInPart =
        StoresReadInPart::RegisterIfKept(BeyondThePage() ? nullptr : readInPart, begun, QString::fromUtf8(m_path),
                                         periods, [this] { return Save() == XmlBackupFile::OK; });
    return result;
}

int CXmlBackupPeriodTimeManager::Save()
{
    return XmlBackupFile::Save(
        m_path, [this](TiXmlDocument *doc) { Build(doc); }, m_saveTrouble);
}

int CXmlBackupPeriodTimeManager::Parse(const TiXmlDocument *doc)
{
    const TiXmlElement *root = doc ? doc->FirstChildElement("BackupManager") : nullptr;
    if (!root)
        return XmlBackupFile::NO_ROOT;
    const TiXmlElement *weeks = root->FirstChildElement("Weeks");
    XmlRecordReader read;
    for (const TiXmlElement *w = weeks ? weeks->FirstChildElement("Week") : nullptr; w;
         w = w->NextSiblingElement("Week")) {
        int weekNo = 0;
        // A Week whose WeekNo cannot be read is skipped together with all its periods.
        if (!read.Number(w, "WeekNo", &weekNo))
            continue;
        // AddWeek does not look for an existing day, so a repeated WeekNo gives a second week, and
        // FindWeek returns the first one.
        CXmlBackupWeek *week = AddWeek(weekNo);
        for (const TiXmlElement *p = w->FirstChildElement("Period"); p; p = p->NextSiblingElement("Period")) {
            int v[4];
            // A period missing any of its four numbers is skipped alone. The periods after it then
            // get indexes that count only the ones kept: with the second of three skipped, the
            // third gets index 1.
            if (read.Number(p, "Status", &v[0]) && read.Number(p, "StartTime", &v[1])
                && read.Number(p, "EndTime", &v[2]) && read.Number(p, "type", &v[3]))
                week->AppendPeriod(v[0], v[1], v[2], v[3]);
        }
        // The record program follows every period; the page's save keeps six of a day.
        if (week->PeriodCount() > CXmlBackupWeek::MAX_PERIODS)
            read.Lost();
    }
    return read.Whole() ? XmlBackupFile::OK : XmlBackupFile::PARTIAL;
}

int CXmlBackupPeriodTimeManager::Build(TiXmlDocument *doc) const
{
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement("BackupManager");
    doc->LinkEndChild(root);
    // With no weeks, only the declaration and an empty root are written, which Parse reads back as
    // no weeks.
    if (m_weeks.empty())
        return XmlBackupFile::OK;
    auto *weeks = new TiXmlElement("Weeks");
    for (const auto &week : m_weeks) {
        auto *w = new TiXmlElement("Week");
        XmlDocumentFile::WriteNumber(w, "WeekNo", week->WeekNo);
        // PeriodAt is used instead of the walk methods, so building from a const manager leaves
        // each day's walk cursor where it is.
        for (int i = 0; i < week->PeriodCount(); ++i) {
            const CXmlBackupPeriod *period = week->PeriodAt(i);
            auto *p = new TiXmlElement("Period");
            XmlDocumentFile::WriteNumber(p, "Status", period->Status);
            XmlDocumentFile::WriteNumber(p, "StartTime", period->StartTime);
            XmlDocumentFile::WriteNumber(p, "EndTime", period->EndTime);
            XmlDocumentFile::WriteNumber(p, "type", period->type);
            w->LinkEndChild(p);
        }
        weeks->LinkEndChild(w);
    }
    root->LinkEndChild(weeks);
    return XmlBackupFile::OK;
}

bool CXmlBackupPeriodTimeManager::BeyondThePage() const
{
    for (const auto &week : m_weeks) {
        if (week->PeriodCount() > CXmlBackupWeek::MAX_PERIODS)
            return true;
    }
    return false;
}

void CXmlBackupPeriodTimeManager::ClearWeeks()
{
    m_weeks.clear();
}

CXmlBackupWeek *CXmlBackupPeriodTimeManager::AddWeek(int WeekNo)
{
    m_weeks.push_back(std::make_unique<CXmlBackupWeek>(WeekNo));
    return m_weeks.back().get();
}

CXmlBackupWeek *CXmlBackupPeriodTimeManager::FindWeek(int WeekNo) const
{
    for (const auto &week : m_weeks) {
        if (week->WeekNo == WeekNo)
            return week.get();
    }
    return nullptr;
}

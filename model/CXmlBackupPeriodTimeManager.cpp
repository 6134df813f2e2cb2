#include "model/CXmlBackupPeriodTimeManager.h"

#include "model/CXmlBackupPeriod.h"
#include "model/CXmlBackupWeek.h"
#include "model/XmlDocumentFile.h"

#include <tinyxml.h>

CXmlBackupPeriodTimeManager::CXmlBackupPeriodTimeManager() = default;

CXmlBackupPeriodTimeManager::~CXmlBackupPeriodTimeManager() = default;

int CXmlBackupPeriodTimeManager::Load(const char *path)
{
    if (!path)
        return XmlBackupFile::NO_PATH;
    ClearWeeks();
    return XmlBackupFile::Load(m_path, path, [this](const TiXmlDocument *doc) { return Parse(doc); });
}

int CXmlBackupPeriodTimeManager::Save()
{
    return XmlBackupFile::Save(m_path, [this](TiXmlDocument *doc) { Build(doc); });
}

int CXmlBackupPeriodTimeManager::Parse(const TiXmlDocument *doc)
{
    const TiXmlElement *root = doc ? doc->FirstChildElement("BackupManager") : nullptr;
    if (!root)
        return XmlBackupFile::NO_ROOT;
    const TiXmlElement *weeks = root->FirstChildElement("Weeks");
    if (!weeks)
        return XmlBackupFile::OK;
    for (const TiXmlElement *w = weeks->FirstChildElement("Week"); w; w = w->NextSiblingElement("Week")) {
        CXmlBackupWeek *week = AddWeek(XmlBackupFile::Number(w, "WeekNo"));
        int index = 0;
        for (const TiXmlElement *p = w->FirstChildElement("Period"); p && index < CXmlBackupWeek::MAX_PERIODS;
             p = p->NextSiblingElement("Period"), ++index) {
            week->AddPeriod(index, XmlBackupFile::Number(p, "Status"), XmlBackupFile::Number(p, "StartTime"),
                            XmlBackupFile::Number(p, "EndTime"), XmlBackupFile::Number(p, "type"));
        }
    }
    return XmlBackupFile::OK;
}

int CXmlBackupPeriodTimeManager::Build(TiXmlDocument *doc) const
{
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement("BackupManager");
    doc->LinkEndChild(root);
    if (m_weeks.empty())
        return XmlBackupFile::OK;
    auto *weeks = new TiXmlElement("Weeks");
    for (const auto &week : m_weeks) {
        auto *w = new TiXmlElement("Week");
        XmlDocumentFile::WriteNumber(w, "WeekNo", week->WeekNo);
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

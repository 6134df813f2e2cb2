#include "sdkhost/CSdkInfoReader.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <tinyxml.h>

#include "app/StoreDamageReport.h"
#include "core/ToolFunctions.h"
#include "model/XmlFileReader.h"
#include "platform/os/OsLibrary.h"

namespace {
CSdkInfoReader::SdkInfoSink g_sink = nullptr;

// Leading decimal digits (with a sign); text without them reads as 0. False for a value outside
// int: cut to int it would name another adapter or count.
bool ReadNumber(const char *text, int *out)
{
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    *out = static_cast<int>(value);
    return true;
}

// The first entry of a section's Total element and how many entries to read; null without a
// readable Number.
const TiXmlElement *FirstEntry(const TiXmlElement *section, const char *name, int *count)
{
    const TiXmlElement *total = section->FirstChildElement("Total");
    const char *number = total ? total->Attribute("Number") : nullptr;
    if (!number || !ReadNumber(number, count))
        return nullptr;
    return total->FirstChildElement(name);
}

// A listed library ("X.dll" stands for "libX.so" or "X.so") or file exists.
bool ListedFileExists(const QString &listedPath)
{
    return !OsLibrary::FindFile(QFile::encodeName(listedPath).toStdString()).empty();
}

// The attributes every entry needs; null when one is missing.
struct EntryTexts
{
    const char *path = nullptr, *fac = nullptr, *dirpath = nullptr;
    bool Read(const TiXmlElement *e)
    {
        path = e->Attribute("path");
        fac = e->Attribute("fac");
        dirpath = e->Attribute("Dirpath");
        return path && fac && dirpath;
    }
};
}

void CSdkInfoReader::SetSdkInfoSink(SdkInfoSink sink)
{
    g_sink = sink;
}

void CSdkInfoReader::Read()
{
    m_netSdks.clear();
    if (m_path.isEmpty())
        return;
    // The store reader's guard: no pipe is opened, and no nesting reaches the parser's stack limit.
    TiXmlDocument doc;
    const XmlFileReader::Result result = XmlFileReader::Load(m_path, &doc);
    if (result == XmlFileReader::MISSING && !QFileInfo::exists(m_path))
        return;
    const TiXmlElement *net = doc.FirstChildElement("NetSDK");
    const TiXmlElement *play = doc.FirstChildElement("PlaySDK");
    if (result != XmlFileReader::LOADED || !net || !play) {
        // Without its list the program reaches no device: the operator is told at start.
        StoreDamageReport::Note(m_path, QString());
        return;
    }
    const QString sdkDir = QFileInfo(m_path).path();
    ReadNetSdks(net, sdkDir);
    ReadPlaySdks(play, sdkDir);
    ReportEntries();
}

void CSdkInfoReader::ReportEntries() const
{
    if (!g_sink)
        return;
    for (const auto &item : m_netSdks)
        g_sink(item.first, item.second.Info);
}

bool CSdkInfoReader::ExtraFilesExist(const TiXmlElement *entry, const QString &sdkDir) const
{
    const QString library = sdkDir + QLatin1Char('/') + QString::fromUtf8(entry->Attribute("path"));
    // A missing library stays listed: its load fails later and says so.
    if (!ListedFileExists(library))
        return true;
    for (const TiXmlElement *f = entry->FirstChildElement("Filepath"); f; f = f->NextSiblingElement("Filepath")) {
        const char *path = f->Attribute("path");
        if (!path || !ListedFileExists(sdkDir + QLatin1Char('/') + QString::fromUtf8(path)))
            return false;
    }
    return true;
}

void CSdkInfoReader::ReadNetSdks(const TiXmlElement *section, const QString &sdkDir)
{
    int left = 0;
    for (const TiXmlElement *e = FirstEntry(section, "NetSDKName", &left); e && left > 0;
         e = e->NextSiblingElement("NetSDKName"), --left) {
        EntryTexts t;
        const char *info = e->Attribute("Info");
        const char *decode = e->Attribute("decode");
        NetSdkInfo entry;
        if (!t.Read(e) || !info || !decode || !ReadNumber(t.fac, &entry.fac) || !ReadNumber(decode, &entry.decode)
            || !ExtraFilesExist(e, sdkDir))
            continue;
        CopyBounded(entry.path, sizeof entry.path, t.path);
        CopyBounded(entry.Dirpath, sizeof entry.Dirpath, t.dirpath);
        CopyBounded(entry.Info, sizeof entry.Info, info);
        m_netSdks[entry.fac] = entry;
    }
}

void CSdkInfoReader::ReadPlaySdks(const TiXmlElement *section, const QString &sdkDir)
{
    int left = 0;
    for (const TiXmlElement *e = FirstEntry(section, "PlaySDKName", &left); e && left > 0;
         e = e->NextSiblingElement("PlaySDKName"), --left) {
        EntryTexts t;
        PlaySdkInfo entry;
        if (!t.Read(e) || !ReadNumber(t.fac, &entry.fac) || !ExtraFilesExist(e, sdkDir))
            continue;
        CopyBounded(entry.path, sizeof entry.path, t.path);
        CopyBounded(entry.Dirpath, sizeof entry.Dirpath, t.dirpath);
        m_playSdks[entry.fac] = entry;
    }
}

#pragma once
// Reads the adapter and play-library lists of "SDKInfo.xml".

#include <QString>
#include <map>

#include "sdkhost/SdkListEntries.h"

class TiXmlElement;

class CSdkInfoReader
{
public:
    // Where each kept adapter entry is reported (the data center's adapter table): fac, display name.
    typedef void (*SdkInfoSink)(int fac, const char *info);
    static void SetSdkInfoSink(SdkInfoSink sink);

    void SetPath(const QString &listFile) { m_path = listFile; }
    QString Path() const { return m_path; }
    // Through the store reader's guard; a list that is there but damaged, or lacks a section, is
    // noted for the start-up report and gives no entries.
    void Read();
    // Hands every kept adapter entry to the sink (again).
    void ReportEntries() const;

    const std::map<int, NetSdkInfo> &NetSdks() const { return m_netSdks; }
    const std::map<int, PlaySdkInfo> &PlaySdks() const { return m_playSdks; }

private:
    bool ExtraFilesExist(const TiXmlElement *entry, const QString &sdkDir) const;
    void ReadNetSdks(const TiXmlElement *section, const QString &sdkDir);
    void ReadPlaySdks(const TiXmlElement *section, const QString &sdkDir);

    std::map<int, NetSdkInfo> m_netSdks;
    std::map<int, PlaySdkInfo> m_playSdks;
    QString m_path;
};

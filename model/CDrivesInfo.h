#pragma once

#include <QString>
#include <QStringList>

class TiXmlDocument;

// A list of drive paths (folders or file-system roots) with its small XML file: root "DrivesInfo",
// one "Drive" element with a "FilePath" attribute per path. Never two equal texts (case-sensitive).
// Not thread-safe: the data center's owner uses it from one thread.
class CDrivesInfo
{
public:
    enum Result { OK = 0, NULL_PATH = -101, FILE_ERROR = -102, NO_ROOT = -201, NO_FILE_PATH = -202 };

    CDrivesInfo();
    ~CDrivesInfo();

    // A failed read leaves the list as it was; a readable file replaces it.
    int Load(const char *path);
    int Save(const char *path);
    // Adds the document's paths; on a "Drive" without "FilePath" the paths before it stay.
    int Parse(const TiXmlDocument &doc);
    int Build(TiXmlDocument *doc) const;

    bool AddDrive(const QString &path);
    bool HasDrive(const QString &path) const;
    void RemoveDrive(const QString &path);
    void Clear();
    // 0 with the path copied out, -1 at the end (out unchanged).
    int GetFirstDrive(QString &out);
    int GetNextDrive(QString &out);

    QStringList Drives() const { return m_drives; }

private:
    QStringList m_drives;
    int m_cursor = -1; // -1: at the end
};

#pragma once

#include <QMap>
#include <QString>

// The small INI text reader of the language files: "[section]" lines and "key=value" lines,
// stored under "section/key" exactly as written (nothing trimmed, no escapes).
class CIniFile
{
public:
    explicit CIniFile(const QString &path);

    QString get(const QString &fullKey) const;
    void set(const QString &fullKey, const QString &value);
    const QString &path() const { return m_path; }

private:
    void parse();

    QString m_path;
    QMap<QString, QString> m_table;
};

/*
 * Reads an INI file once, at construction, into a map keyed "section/key"; get and set then work
 * only on that map.
 */
#include "core/CIniFile.h"

#include <QFile>
#include <QTextStream>

CIniFile::CIniFile(const QString &path) : m_path(path)
{
    parse();
}

QString CIniFile::get(const QString &fullKey) const
{
    return m_table.value(fullKey);
}

void CIniFile::set(const QString &fullKey, const QString &value)
{
    m_table.insert(fullKey, value);
}

void CIniFile::parse()
{
    // An empty path, or a file that cannot be opened, leaves the table empty.
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&file);
    // The system's 8-bit code page is UTF-8 here; a byte-order mark is still recognised and dropped.
    in.setCodec("UTF-8");
    in.setAutoDetectUnicode(true);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Any line holding both brackets becomes the section with every bracket removed; keys
        // before the first section are stored as "/key".
        if (line.contains(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
            section = line;
            section.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        } else if (line.contains(QLatin1Char('='))) {
            // Only the text between the first and second "=" is kept, so "a=b=c" stores "b". A
            // repeated key keeps its last value.
            const QStringList parts = line.split(QLatin1Char('='));
            set(section + QLatin1Char('/') + parts.at(0), parts.value(1));
        }
    }
}

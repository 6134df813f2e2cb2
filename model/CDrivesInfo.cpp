/*
 * Keeps an ordered list of distinct drive paths, reads and writes it as a small XML file through
 * TinyXML, and walks it with one shared cursor. Load reads the whole file into a document before
 * it touches the list, and Save renders a document freshly built from the list. AddDrive refuses
 * duplicates, and RemoveDrive shifts the cursor so that a GetFirstDrive/GetNextDrive walk stays on
 * its path.
 */
#include "model/CDrivesInfo.h"

#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"

#include <tinyxml.h>

CDrivesInfo::CDrivesInfo() = default;

CDrivesInfo::~CDrivesInfo()
{
    Clear();
}

int CDrivesInfo::Load(const char *path)
{
    if (!path)
        return NULL_PATH;
    TiXmlDocument doc;
    // A damaged file is not read in part: it would replace a sound list with a piece of one.
    if (XmlFileReader::Load(QString::fromUtf8(path), &doc) != XmlFileReader::LOADED)
        return FILE_ERROR;
    // Cleared only once the file has loaded, so a Parse that stops at a "Drive" without "FilePath"
    // leaves just the paths before it.
    Clear();
    return Parse(doc);
}

int CDrivesInfo::Save(const char *path)
{
    if (!path)
        return NULL_PATH;
    TiXmlDocument doc;
    const int built = Build(&doc);
    if (built < 0)
        return built;
    return XmlFileWriter::Write(QString::fromUtf8(path), XmlFileWriter::Render(doc)) ? OK : FILE_ERROR;
}

int CDrivesInfo::Parse(const TiXmlDocument &doc)
{
    const TiXmlElement *root = doc.FirstChildElement("DrivesInfo");
    if (!root)
        return NO_ROOT;
    for (const TiXmlElement *e = root->FirstChildElement("Drive"); e; e = e->NextSiblingElement("Drive")) {
        const char *value = e->Attribute("FilePath");
        if (!value)
            return NO_FILE_PATH;
        // Goes through AddDrive, so a path repeated in the file is kept once, at its first place.
        AddDrive(QString::fromUtf8(value));
    }
    return OK;
}

int CDrivesInfo::Build(TiXmlDocument *doc) const
{
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement("DrivesInfo");
    for (const QString &drive : m_drives) {
        auto *e = new TiXmlElement("Drive");
        e->SetAttribute("FilePath", drive.toUtf8().constData());
        root->LinkEndChild(e);
    }
    doc->LinkEndChild(root);
    return OK;
}

bool CDrivesInfo::AddDrive(const QString &path)
{
    if (HasDrive(path))
        return false;
    m_drives.append(path);
    return true;
}

bool CDrivesInfo::HasDrive(const QString &path) const
{
    // Case-sensitive: "C:/a" and "c:/a" count as two drives.
    return m_drives.contains(path, Qt::CaseSensitive);
}

void CDrivesInfo::RemoveDrive(const QString &path)
{
    const int index = m_drives.indexOf(path);
    if (index < 0)
        return;
    // Example: list [a,b,c] with the cursor at 2 on c; removing b (index 1) moves the cursor to 1,
    // still on c.
    m_drives.removeAt(index);
    // The cursor keeps standing on the same path, or goes to the end when that one went.
    if (m_cursor == index)
        m_cursor = -1;
    else if (m_cursor > index)
        --m_cursor;
}

void CDrivesInfo::Clear()
{
    m_drives.clear();
    m_cursor = -1;
}

int CDrivesInfo::GetFirstDrive(QString &out)
{
    if (m_drives.isEmpty()) {
        m_cursor = -1;
        return -1;
    }
    m_cursor = 0;
    out = m_drives.first();
    return 0;
}

int CDrivesInfo::GetNextDrive(QString &out)
{
    if (m_cursor < 0)
        return -1;
    // Example with [a,b]: GetFirstDrive sets the cursor to 0 and gives a, the next call moves to 1
    // and gives b, and the one after reaches 2 >= 2 and ends the walk.
    if (++m_cursor >= m_drives.size()) {
        m_cursor = -1;
        return -1;
    }
    out = m_drives.at(m_cursor);
    return 0;
}

/*
 * Reads record attributes for a store load; each failed read goes through unread, which marks the
 * load not whole and remembers the first failing name, so KeepCopyIfPartial keeps the file aside
 * only after such a load.
 */
#include "model/XmlRecordReader.h"

#include "model/XmlDocumentFile.h"
#include "model/XmlFileReader.h"

#include <tinyxml.h>

bool XmlRecordReader::Required(const TiXmlElement *e, const char *name, int *out, XmlDocumentFile::Width width)
{
    // Absence counts as a failure here too, unlike Number.
    return XmlDocumentFile::ReadNumber(e, name, out, width) == XmlDocumentFile::NUMBER_READ || unread(name);
}

bool XmlRecordReader::Number(const TiXmlElement *e, const char *name, int *out, XmlDocumentFile::Width width)
{
    switch (XmlDocumentFile::ReadNumber(e, name, out, width)) {
    case XmlDocumentFile::NUMBER_READ: return true;
    // An absent attribute is taken as 0 and still counts as read.
    case XmlDocumentFile::NUMBER_ABSENT: *out = 0; return true;
    default: return unread(name);
    }
}

const char *XmlRecordReader::Text(const TiXmlElement *e, const char *name)
{
    const char *text = e->Attribute(name);
    if (!text)
        unread(name);
    return text;
}

QString XmlRecordReader::KeepCopyIfPartial(const QString &path) const
{
    return m_whole ? QString() : XmlFileReader::KeepAside(path);
}

bool XmlRecordReader::unread(const char *name)
{
    m_whole = false;
    // Later failures only clear m_whole; the first name stays.
    if (m_firstUnread.isEmpty())
        m_firstUnread = name;
    return false;
}

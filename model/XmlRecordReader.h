#pragma once

#include "model/XmlDocumentFile.h"

#include <QByteArray>
#include <QString>

class TiXmlElement;

// Reads the attributes of one store's records and keeps count of what the load could not take:
// a record skipped for an attribute that is missing or holds no number its field takes, an id
// renumbered, more than the model holds. The next save writes only what was taken, so a load
// that was not whole keeps a copy of its file (KeepCopyIfPartial) before anything saves over it.
class XmlRecordReader
{
public:
    // A number the record cannot do without; false when it is absent, no number or out of range.
    bool Required(const TiXmlElement *e, const char *name, int *out,
                  XmlDocumentFile::Width width = XmlDocumentFile::INT_OR_NONE);
    // A number that reads as 0 when absent; false when it is no number or out of range.
    bool Number(const TiXmlElement *e, const char *name, int *out,
                XmlDocumentFile::Width width = XmlDocumentFile::INT_OR_NONE);
    // A text the record cannot do without; null when it is absent.
    const char *Text(const TiXmlElement *e, const char *name);
    // Something the file holds that the model cannot hold.
    void Lost() { m_whole = false; }

    bool Whole() const { return m_whole; }
    // The first attribute that could not be read, empty when none.
    const QByteArray &FirstUnread() const { return m_firstUnread; }
    // After a load that was not whole: a copy of the file kept aside and noted for the operator.
    // The copy's path; empty when the load was whole or no copy could be made.
    QString KeepCopyIfPartial(const QString &path) const;

private:
    bool unread(const char *name);

    bool m_whole = true;
    QByteArray m_firstUnread;
};

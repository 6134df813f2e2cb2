#pragma once

#include <QString>

class TiXmlDocument;

// Reads the XML files of the data folder.
class XmlFileReader
{
public:
    enum Result { LOADED = 0, MISSING = -1, DAMAGED = -2 };

    // MISSING: no file, an unreadable one, or one holding nothing but white space.
    // DAMAGED: text that is not well-formed XML; the document then holds what TinyXML read
    // before the damage, which only a caller that says so may use.
    // Text nested deeper than any store needs is cut at the limit first, so a hostile file
    // cannot exhaust the parser's stack.
    static Result Load(const QString &path, TiXmlDocument *doc);

    // Copies a damaged file to "<path>.damaged" (or "<path>.damaged-2", -3 ... when an earlier copy
    // with other content holds the name), so that the next write cannot lose what it held.
    // A copy with the same content is reused. Returns the copy's path, empty when none could be made.
    static QString KeepAside(const QString &path);

    static int CutAtNestingLimit(const QByteArray &text);
};

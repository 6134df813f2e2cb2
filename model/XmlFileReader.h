#pragma once

#include <QByteArray>
#include <QString>

class TiXmlDocument;

// Reads the XML files of the data folder.
class XmlFileReader
{
public:
    enum Result { LOADED = 0, MISSING = -1, DAMAGED = -2, NOT_A_FILE = -3 };

    // MISSING: no file, an unreadable one, or one holding nothing but white space.
    // NOT_A_FILE: a folder, pipe or device where the file belongs; it is not opened, since a pipe
    // would block the reader for ever.
    // DAMAGED: text that TinyXML does not read to its end (bad XML, stray bytes between or after
    // the top-level elements, a NUL byte); the document then holds what was read before the
    // damage, which only a caller that says so may use.
    // Text nested deeper than any store needs is cut at the limit first, so a hostile file
    // cannot exhaust the parser's stack.
    static Result Load(const QString &path, TiXmlDocument *doc);
    // The same for text already read.
    static Result Parse(QByteArray data, TiXmlDocument *doc);

    // Copies a damaged file to "<path>.damaged" (or "<path>.damaged-2", -3 ... when an earlier copy
    // with other content holds the name), so that the next write cannot lose what it held.
    // A copy with the same content is reused. Returns the copy's path, empty when none could be made.
    // Every copy made or reused is noted for the start-up report.
    static QString KeepAside(const QString &path);
    // As KeepAside, with another suffix: "<path><suffix>", "<path><suffix>-2" ...
    static QString KeepCopy(const QString &path, const QString &suffix);

    // Where TinyXML's recursive parser would go deeper than the limit: the offset of the element
    // that opens one level too many, the text's size when none does. The text is walked as the
    // parser walks it, so markup inside comments, quoted values and text does not count.
    static int CutAtNestingLimit(const QByteArray &text);
};

#pragma once

#include <QByteArray>
#include <QString>

class QFile;
class TiXmlDocument;

// Reads the XML files of the data folder.
class XmlFileReader
{
public:
    enum Result { LOADED = 0, MISSING = -1, DAMAGED = -2, NOT_A_FILE = -3 };
    // Larger than any file of the data folder grows in ordinary use (about 330,000 plain devices
    // in "data.xml"). The store writer (XmlFileWriter) writes no file larger: one the start refused
    // would be put aside with everything it held.
    enum : qint64 { MAX_FILE_SIZE = 64 << 20 };
    // The size bound Load reads and the store writer writes up to: MAX_FILE_SIZE, unless a test
    // lowered it (to push a store past it without 64 MiB of records).
    static qint64 SizeBound();
    static void SetSizeBound(qint64 bytes);
    // Whether Load would read `text` within its bounds: at most SizeBound() bytes, nested and
    // attributed within XmlTextLimits. The store writer writes no text that it would not.
    static bool WithinBounds(const QByteArray &text);

    // MISSING: no file, an unreadable one, or one holding nothing but white space.
    // NOT_A_FILE: a folder, pipe or device where the file belongs; it is not opened, since a pipe
    // would block the reader for ever.
    // DAMAGED: text that TinyXML does not read to its end (bad XML, stray bytes between or after
    // the top-level elements, a NUL byte); the document then holds what was read before the
    // damage, which only a caller that says so may use. A file larger than SizeBound() is
    // DAMAGED too, with nothing of it read.
    // Text nested deeper, or an element with more attributes, than any store needs is cut at that
    // element first, so a hostile file can neither exhaust the parser's stack nor stall it.
    static Result Load(const QString &path, TiXmlDocument *doc);
    // The same for text already read; `beyondLimits`, when given, tells whether DAMAGED came from
    // the bounds on nesting and attributes.
    static Result Parse(QByteArray data, TiXmlDocument *doc, bool *beyondLimits = nullptr);

    // The bytes of a file of at most `limit` bytes, as Load reads it: LOADED, MISSING, NOT_A_FILE
    // (not opened), or DAMAGED for a larger file, of which nothing is read.
    static Result Read(const QString &path, qint64 limit, QByteArray *data);
    // As Read, only the first `head` bytes of the file (a picture's header).
    static Result ReadHead(const QString &path, qint64 limit, qint64 head, QByteArray *data);
    // Opens the file as Read does, unbuffered, for a caller that reads a few parts of it (a
    // picture's header further in): LOADED with `file` open, or why it was not opened.
    static Result Open(const QString &path, qint64 limit, QFile *file);

    // Copies a damaged file to "<path>.damaged" (or "<path>.damaged-2", -3 ... when an earlier copy
    // with other content holds the name), so that the next write cannot lose what it held.
    // A copy with the same content is reused; a file larger than SizeBound() is moved there
    // instead. Returns the copy's path, empty when none could be made.
    // Every copy made or reused is noted for the start-up report.
    static QString KeepAside(const QString &path);
    // As KeepAside, with another suffix: "<path><suffix>", "<path><suffix>-2" ...
    static QString KeepCopy(const QString &path, const QString &suffix);

    // Where TinyXML's parser would go deeper than the nesting limit or read more attributes of one
    // element than the attribute limit: the offset of that element, the text's size when none
    // does. The text is walked as the parser walks it, so markup inside comments, quoted values
    // and text does not count.
    static int CutAtLimits(const QByteArray &text);
};

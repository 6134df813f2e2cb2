#pragma once

#include <QByteArray>
#include <QString>

class TiXmlDocument;

// Replaces a file in one step: the text goes to a temporary file beside it, which is
// flushed and renamed over the old one, so a crash or a full disk never leaves half a file.
// The file is readable and writable by its owner only.
class XmlFileWriter
{
public:
    enum Result {
        WRITTEN = 0,
        NOT_WRITTEN = -1, // the file could not be written (a full disk, a read-only folder)
        TOO_LARGE = -2,   // the reader would refuse the text (XmlFileReader::WithinBounds)
    };
    // False, the old file left as it was, when the text could not be written or is one the
    // start would refuse and put aside with all it held: larger than the reader's size bound, or
    // nested or attributed beyond its limits. `why` receives which.
    static bool Write(const QString &path, const QByteArray &text, Result *why = nullptr);
    // Called by each Write before it writes, on the writing thread; tests end the program there.
    typedef void (*WriteProbe)(const QString &path, void *context);
    static void SetWriteProbe(WriteProbe probe, void *context);
    // The document as TinyXML prints it, one element per line, `indent` per level.
    static QByteArray Render(const TiXmlDocument &doc, const char *indent = "    ");
};

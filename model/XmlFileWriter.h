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
    static bool Write(const QString &path, const QByteArray &text);
    // The document as TinyXML prints it, one element per line, `indent` per level.
    static QByteArray Render(const TiXmlDocument &doc, const char *indent = "    ");
};

#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class TiXmlDocument;
class TiXmlElement;

// Whole-file reading and writing shared by the XML stores of the model.
class XmlDocumentFile
{
public:
    enum LoadResult { LOADED = 0, LOADED_DAMAGED = 1, NOT_LOADED = -1, NOT_LOADED_DAMAGED = -2, NOT_A_FILE = -3 };

    // Reads and parses the file into doc (cleared first). A damaged file keeps what was read
    // before the damage when that includes the root element (LOADED_DAMAGED), and leaves a numbered
    // copy beside it ("<path>.damaged", "-2" ...; `keptAs` receives it), since the next save
    // replaces the file. A missing or empty file gives NOT_LOADED with doc empty; a damaged one
    // without a root element NOT_LOADED_DAMAGED; a pipe or folder in its place, never opened,
    // NOT_A_FILE (noted for the start-up report: it holds nothing a save could lose).
    static LoadResult Load(const QString &path, TiXmlDocument *doc, QString *keptAs = nullptr);
    // The document as text, indented with tabs (Indent).
    static QByteArray Render(const TiXmlDocument &doc);
    static const char *const Indent;
    enum NumberRead { NUMBER_ABSENT, NUMBER_READ, NUMBER_OUT_OF_RANGE };
    // A number attribute as the stores read it: the leading decimal integer (0 without digits).
    // A field the files keep unsigned reads back as written, so "4294967295" gives -1; a number
    // beyond 32 bits is not read (NUMBER_OUT_OF_RANGE, `out` untouched): its low bits would name
    // another record.
    static NumberRead ReadNumber(const TiXmlElement *e, const char *name, int *out);
    // ReadNumber's NUMBER_READ; an absent attribute and one out of range are both unreadable.
    static bool ReadInt(const TiXmlElement *e, const char *name, int *out);
    // A number attribute in decimal. A field the files keep unsigned is passed as uint32_t, so that
    // an id of -1 is written 4294967295.
    static void WriteNumber(TiXmlElement *e, const char *name, qint64 value);
};

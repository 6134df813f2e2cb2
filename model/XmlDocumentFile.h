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
    enum NumberRead { NUMBER_ABSENT, NUMBER_READ, NUMBER_OUT_OF_RANGE, NUMBER_NOT_A_NUMBER };
    // Which numbers above int's range a field takes. Fields the files keep unsigned write -1 (no
    // record) as 4294967295, which reads back as -1 either way; a field that holds any 32 bits
    // (ANY_32_BITS: a port, for one) reads 2147483648 to 4294967295 back as the int they were
    // written from. In an id such a number would read as a negative id that no record was given.
    // An id counter past int (COUNTER) has given out every id: it reads as INT_MAX.
    enum Width { INT_OR_NONE, ANY_32_BITS, COUNTER };
    // A number attribute as the stores read it: decimal digits with an optional sign, blanks
    // around them allowed. Trailing text ("44abc") or no digits at all is no number
    // (NUMBER_NOT_A_NUMBER), and a number outside `width` is not read (NUMBER_OUT_OF_RANGE): its
    // low bits would name another record. Either way `out` is untouched.
    static NumberRead ReadNumber(const TiXmlElement *e, const char *name, int *out, Width width = INT_OR_NONE);
    // ReadNumber's NUMBER_READ; an absent attribute, one out of range and one that is no number are
    // all unreadable.
    static bool ReadInt(const TiXmlElement *e, const char *name, int *out, Width width = INT_OR_NONE);
    // A number attribute in decimal. A field the files keep unsigned is passed as uint32_t, so that
    // an id of -1 is written 4294967295.
    static void WriteNumber(TiXmlElement *e, const char *name, qint64 value);
};

// The device list file of the devices page's import; and its parse element by element, which must
// take and refuse every text as the guarded reader's document parse does, handing over the same
// elements with the same attributes in the same order.
#include "fuzz/FuzzInputFile.h"
#include "model/XmlElementStream.h"
#include "model/XmlFileReader.h"
#include "pages/devices/CDeviceListFile.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <tinyxml.h>

namespace {
// An element as a line: its depth, name and attributes in order.
QByteArray Line(int depth, const TiXmlElement &element)
{
    QByteArray line = QByteArray::number(depth) + ' ' + QByteArray(element.Value());
    for (const TiXmlAttribute *a = element.FirstAttribute(); a; a = a->Next())
        line += ' ' + QByteArray(a->Name()) + "=\"" + QByteArray(a->Value()) + '"';
    return line + '\n';
}

void Walk(const TiXmlNode &node, int depth, QByteArray *lines)
{
    for (const TiXmlElement *e = node.FirstChildElement(); e; e = e->NextSiblingElement()) {
        *lines += Line(depth, *e);
        Walk(*e, depth + 1, lines);
    }
}

struct Trace : XmlElementStream::Visitor
{
    bool Element(int depth, const TiXmlElement &element) override
    {
        lines += Line(depth, element);
        return true;
    }
    bool Going(qint64, qint64) override { return true; }
    QByteArray lines;
};

void CompareWithTheDocument(const QByteArray &text)
{
    TiXmlDocument document;
    bool beyondLimits = false;
    XmlFileReader::Result read = XmlFileReader::Parse(text, &document, &beyondLimits);
    const int expected = beyondLimits ? int(XmlElementStream::BEYOND_LIMITS) : int(read);
    Trace trace;
    const int got = XmlElementStream::Parse(text, &trace);
    QByteArray walked;
    Walk(document, 0, &walked);
    // Elements read before a damage are handed over too: only a whole text's must be the same.
    if (got != expected || (got == XmlElementStream::LOADED && trace.lines != walked)) {
        std::fprintf(stderr, "the parse element by element differs: %d, the document's %d\n", got, expected);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CompareWithTheDocument(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return FuzzInputFile::Feed(QStringLiteral("DeviceList.xml"), data, size, [](const FuzzInputFile &input) {
        // Without a page host every device is read and checked, and none is added.
        CDeviceListFile::Import(input.Path());
    });
}

#pragma once

#include <QByteArrayList>
#include <tinyxml.h>

// Prints a document as XmlFileWriter::Render does, byte for byte, but a given number of nodes at a
// time, so that a caller can let go of the document between the steps. Each step prints into a
// printer of its own and keeps its text apart: no step copies what the earlier ones printed, as
// one growing text would when it moves. The document must not change between two steps: a
// caller that cannot know starts again with a new printer.
class XmlStepPrinter
{
public:
    XmlStepPrinter(const TiXmlDocument &doc, const char *indent);
    // Prints up to `nodes` more nodes (at least one); true once the whole document is printed.
    bool Print(int nodes);
    bool Done() const { return m_done; }
    // The texts of the steps so far, in order; Text() joins them.
    QByteArrayList TakeTexts();
    QByteArray Text();

private:
    void leave(TiXmlPrinter &printer, const TiXmlNode *n);

    const TiXmlDocument &m_doc;
    const char *m_indent;
    QByteArrayList m_texts;
    const TiXmlNode *m_node = nullptr;
    bool m_entering = true; // into m_node, else out of it after its children
    bool m_started = false;
    bool m_done = false;
};

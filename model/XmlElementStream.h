#pragma once

#include <QByteArray>

class TiXmlElement;

// The guarded reader's parse of a text (XmlFileReader::Parse) without the document: the same
// texts are taken, and the same refused for the same reasons, but each element is handed to a
// visitor once its start tag is read and forgotten once its end is. What the reading holds is the
// text, the open elements' attributes and the node being read, however many elements there are;
// an element beyond the bounds on nesting and attributes ends it there. The visitor can stop it
// before any node. The text is then walked once as XmlFileReader::Parse walks every text, to tell
// why it was not read whole (the visitor can stop that walk too).
class XmlElementStream
{
public:
    // As XmlFileReader::Parse tells them; BEYOND_LIMITS is its DAMAGED with `beyondLimits`.
    enum Result { LOADED = 0, MISSING = -1, DAMAGED = -2, BEYOND_LIMITS = -4, STOPPED = -5 };

    class Visitor
    {
    public:
        virtual ~Visitor() = default;
        // An element whose start tag (name and attributes) has been read; `depth` is 0 for the
        // elements at the top. False stops the reading.
        virtual bool Element(int depth, const TiXmlElement &element) = 0;
        // Before each node, at `offset` in the text of `size` bytes. False stops the reading.
        virtual bool Going(qint64 offset, qint64 size) = 0;
    };

    // Reads `text` (handed over: its padding is added in place) for `visitor`. Elements are handed
    // over as they are read, also in a text that turns out damaged: what they gave counts only
    // when the whole text is LOADED.
    static Result Parse(QByteArray text, Visitor *visitor);
};

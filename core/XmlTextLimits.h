#pragma once

#include <QByteArray>

#include <functional>

// The bounds of an XML text before TinyXML reads it: its recursive parser would exhaust the stack on
// deep nesting, and it compares each attribute of an element with every one before it.
class XmlTextLimits
{
public:
    enum {
        MAX_NESTING = 256,    // deeper than any file of the program nests
        MAX_ATTRIBUTES = 128, // far more than any element of the program carries
    };

    // The offset of the first element that opens one level beyond MAX_NESTING or carries more than
    // MAX_ATTRIBUTES attributes, -1 when none does. The text is walked as TinyXML (UTF-8) walks it,
    // so markup inside comments, quoted values and text does not count. `stoppedAt` receives where
    // the parser stops reading: the text's size when it reads everything (when none is beyond).
    // `going` is asked every few hundred kilobytes of the walk; once it answers false the walk ends
    // and HALTED is returned.
    enum { HALTED = -2 };
    static int BeyondLimitsAt(const QByteArray &text, int *stoppedAt = nullptr, std::function<bool()> going = {});
};

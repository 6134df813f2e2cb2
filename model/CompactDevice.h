#pragma once

#include <string>

class TiXmlElement;
class TiXmlNode;

// A childless "Device" element of the device store kept as the one line the printer writes for it:
// an unknown node whose text is the name and the printed attributes, one node and one string
// instead of an element with an attribute set. It prints as the element did, so the file stays
// the same. Only elements that read back exactly from that text are kept so.
class CompactDevice
{
public:
    // The compact text of the element; false when it has children or would not read back the same.
    static bool Text(const TiXmlElement &e, std::string *out);
    static bool IsCompact(const TiXmlNode *n);
    // A "Device" element or a compact one.
    static bool IsDevice(const TiXmlNode *n);
    static TiXmlNode *First(const TiXmlNode *parent);
    static TiXmlNode *Next(const TiXmlNode *n);
    // The element the node stands for: the node itself, or its text read into scratch (which
    // must be fresh). Null when a compact text does not read, which Text never lets happen.
    // Given a null-ended list of names, scratch may get only those attributes.
    static const TiXmlElement *Element(const TiXmlNode *n, TiXmlElement *scratch, const char *const *only = nullptr);
    // Adds the device e describes as parent's last child; answers its node.
    static TiXmlNode *LinkEnd(TiXmlNode *parent, const TiXmlElement &e);
    // Gives the device node the attributes of e: its text when e can be compact, else e's copy
    // in its place (n may be e itself, which then is compacted or left). Answers the node that
    // stands for the device now.
    static TiXmlNode *Rewrite(TiXmlNode *n, const TiXmlElement &e);
};

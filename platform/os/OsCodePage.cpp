#include "platform/os/OsCodePage.h"

namespace OsCodePage {

void AppendUnit(char16_t unit, std::string *out)
{
    const unsigned v = unit;
    if (v < 0x80) {
        out->push_back(static_cast<char>(v));
    } else if (v < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (v >> 6)));
        out->push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else if (v >= 0xD800 && v <= 0xDFFF) {
        out->push_back('?');
    } else {
        out->push_back(static_cast<char>(0xE0 | (v >> 12)));
        out->push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (v & 0x3F)));
    }
}

} // namespace OsCodePage

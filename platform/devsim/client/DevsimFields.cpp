/*
 * Holds an ordered list of key/value pairs carried in payloads as "key=value" lines. parse and
 * serialize convert between payload text and that list. Lookups scan it in order, so value and
 * number take the first of duplicate keys while values returns them all. splitBar splits one value
 * on '|' for entries made of several parts.
 */
#include "platform/devsim/client/DevsimFields.h"

#include <cstdlib>

namespace devsim {

// Lines without '=' are skipped, and the value is everything after the first '=', so "a=b=c" gives
// key a with value "b=c"; a trailing newline ends the loop without adding an empty item.
DevsimFields DevsimFields::parse(const std::string &payload)
{
    DevsimFields f;
    size_t pos = 0;
    while (pos < payload.size()) {
        size_t end = payload.find('\n', pos);
        if (end == std::string::npos)
            end = payload.size();
        const std::string line = payload.substr(pos, end - pos);
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            f.m_items.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        pos = end + 1;
    }
    return f;
}

std::string DevsimFields::serialize() const
{
    std::string out;
    for (const auto &kv : m_items) {
        out += kv.first;
        out += '=';
        // A value never spans lines.
        for (char c : kv.second)
            out += (c == '\n' || c == '\r') ? ' ' : c;
        out += '\n';
    }
    return out;
}

DevsimFields &DevsimFields::add(const std::string &key, const std::string &value)
{
    m_items.emplace_back(key, value);
    return *this;
}

DevsimFields &DevsimFields::add(const std::string &key, int64_t value)
{
    return add(key, std::to_string(value));
}

bool DevsimFields::has(const std::string &key) const
{
    for (const auto &kv : m_items)
        if (kv.first == key)
            return true;
    return false;
}

std::string DevsimFields::value(const std::string &key, const std::string &def) const
{
    for (const auto &kv : m_items)
        if (kv.first == key)
            return kv.second;
    return def;
}

int64_t DevsimFields::number(const std::string &key, int64_t def) const
{
    for (const auto &kv : m_items) {
        if (kv.first != key)
            continue;
        char *end = nullptr;
        // Leading digits are enough: "12abc" gives 12, while text with no digits gives def; only
        // the first matching key is tried.
        const long long v = std::strtoll(kv.second.c_str(), &end, 10);
        return (end && end != kv.second.c_str()) ? v : def;
    }
    return def;
}

std::vector<std::string> DevsimFields::values(const std::string &key) const
{
    std::vector<std::string> out;
    for (const auto &kv : m_items)
        if (kv.first == key)
            out.push_back(kv.second);
    return out;
}

// Empty text gives one empty part, and "a||b" gives three parts with an empty middle, so field
// positions stay fixed.
std::vector<std::string> splitBar(const std::string &text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        const size_t bar = text.find('|', pos);
        out.push_back(text.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
        if (bar == std::string::npos)
            break;
        pos = bar + 1;
    }
    return out;
}

} // namespace devsim

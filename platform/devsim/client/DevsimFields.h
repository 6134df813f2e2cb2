/*
 * Declares an ordered list of key/value pairs. The list is filled by parse() from a payload or by
 * chained add() calls. It is read back by key or whole through items(), and turned back into text
 * by serialize().
 */
#pragma once
// Text payload of the devsim protocol: ordered key=value lines, keys may repeat.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace devsim {

class DevsimFields
{
public:
    DevsimFields() = default;
    static DevsimFields parse(const std::string &payload);
    std::string serialize() const;

    DevsimFields &add(const std::string &key, const std::string &value);
    DevsimFields &add(const std::string &key, int64_t value);
    bool has(const std::string &key) const;
    std::string value(const std::string &key, const std::string &def = std::string()) const;
    int64_t number(const std::string &key, int64_t def = 0) const;
    std::vector<std::string> values(const std::string &key) const;
    const std::vector<std::pair<std::string, std::string>> &items() const { return m_items; }

private:
    // A vector of pairs rather than a map, so insertion order and repeated keys are kept; items()
    // returns it by reference.
    std::vector<std::pair<std::string, std::string>> m_items;
};

// Splits "a|b|c" list entries.
std::vector<std::string> splitBar(const std::string &text);

} // namespace devsim

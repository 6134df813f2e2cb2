#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the fields of a fuzz input one after the other: numbers little-endian, zero once the input
// is used up, so that every input, however short, describes something to do.
class FuzzBytes
{
public:
    FuzzBytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_at >= m_size; }
    uint8_t Byte();
    uint16_t Word();
    uint32_t Long();
    // Up to `max` bytes; fewer at the end of the input.
    std::vector<uint8_t> Take(size_t max);
    // A piece as long as the word before it says (or what is left).
    std::vector<uint8_t> Piece() { return Take(Word()); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

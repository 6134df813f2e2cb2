/*
 * Reads the fuzzer's input as a little-endian stream. Past its end every read gives zero and Take
 * gives fewer bytes or none, so no target reads beyond the input.
 */
#include "fuzz/FuzzBytes.h"

uint8_t FuzzBytes::Byte()
{
    return m_at < m_size ? m_data[m_at++] : 0;
}

uint16_t FuzzBytes::Word()
{
    const uint16_t low = Byte();
    // The low byte is read in its own statement first, so the byte order does not rest on the
    // order the operands are evaluated in.
    return uint16_t(low | Byte() << 8);
}

uint32_t FuzzBytes::Long()
{
    const uint32_t low = Word();
    return low | uint32_t(Word()) << 16;
}

std::vector<uint8_t> FuzzBytes::Take(size_t max)
{
    // The count comes from the bytes that remain rather than from m_at + max, so a very large max
    // cannot wrap around.
    const size_t count = m_size - m_at < max ? m_size - m_at : max;
    std::vector<uint8_t> out(m_data + m_at, m_data + m_at + count);
    m_at += count;
    return out;
}

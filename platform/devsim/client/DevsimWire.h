#pragma once
// Byte layout of the frame header and the FRAME payload header, shared by client and server.
#include "platform/devsim/client/DevsimTypes.h"

#include <cstdint>

namespace devsim {

struct DevsimHeader
{
    uint16_t type = 0;
    int16_t status = 0;
    uint32_t seq = 0;
    uint32_t length = 0;
};

void putU16(uint8_t *p, uint16_t v);
void putU32(uint8_t *p, uint32_t v);
void putU64(uint8_t *p, uint64_t v);
uint16_t getU16(const uint8_t *p);
uint32_t getU32(const uint8_t *p);
uint64_t getU64(const uint8_t *p);

// 16 bytes.
void encodeHeader(uint8_t *out, const DevsimHeader &h);
// False when the magic does not match or the length is too large.
bool decodeHeader(const uint8_t *in, DevsimHeader *h);

// 32 bytes; data and size of the frame are not written.
void encodeFrameHeader(uint8_t *out, const DevsimFrame &f);
// False when the payload is shorter than the header; data points into the payload.
bool decodeFrame(const uint8_t *payload, size_t size, DevsimFrame *f);

} // namespace devsim

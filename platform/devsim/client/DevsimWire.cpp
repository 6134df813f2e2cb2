/*
 * Converts protocol headers between structs and little-endian bytes. The put and get helpers write
 * the least significant byte first, and store 64-bit values as two 32-bit halves with the low half
 * first. encodeHeader and decodeHeader handle the 16-byte message header. encodeFrameHeader and
 * decodeFrame handle the 32-byte header that leads a frame payload. Callers supply buffers of
 * those fixed sizes.
 */
#include "platform/devsim/client/DevsimWire.h"

#include "platform/devsim/client/DevsimProtocol.h"

#include <cstring>

namespace devsim {

void putU16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void putU32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void putU64(uint8_t *p, uint64_t v)
{
    putU32(p, uint32_t(v));
    putU32(p + 4, uint32_t(v >> 32));
}

uint16_t getU16(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t getU32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t getU64(const uint8_t *p)
{
    return uint64_t(getU32(p)) | (uint64_t(getU32(p + 4)) << 32);
}

void encodeHeader(uint8_t *out, const DevsimHeader &h)
{
    std::memcpy(out, kMagic, 4);
    putU16(out + 4, h.type);
    putU16(out + 6, uint16_t(h.status));
    putU32(out + 8, h.seq);
    putU32(out + 12, h.length);
}

bool decodeHeader(const uint8_t *in, DevsimHeader *h)
{
    if (std::memcmp(in, kMagic, 4) != 0)
        return false;
    h->type = getU16(in + 4);
    // Status travels as raw 16 bits and is cast back to signed, so negative client-side codes
    // round-trip: -1 goes out as 0xFFFF and returns as -1.
    h->status = int16_t(getU16(in + 6));
    h->seq = getU32(in + 8);
    h->length = getU32(in + 12);
    // The header is filled in even when the length exceeds kMaxPayload; only the return value
    // reports that case.
    return h->length <= kMaxPayload;
}

void encodeFrameHeader(uint8_t *out, const DevsimFrame &f)
{
    putU32(out, uint32_t(f.stream));
    out[4] = f.kind;
    out[5] = f.codec;
    out[6] = f.keyFrame ? 1 : 0;
    out[7] = 0;
    putU16(out + 8, f.width);
    putU16(out + 10, f.height);
    putU32(out + 12, f.number);
    putU64(out + 16, uint64_t(f.timeMs));
    putU64(out + 24, f.position);
}

bool decodeFrame(const uint8_t *p, size_t size, DevsimFrame *f)
{
    if (size < kFrameHeaderSize)
        return false;
    f->stream = int32_t(getU32(p));
    f->kind = p[4];
    f->codec = p[5];
    f->keyFrame = (p[6] & 1) != 0;
    f->width = getU16(p + 8);
    f->height = getU16(p + 10);
    f->number = getU32(p + 12);
    f->timeMs = int64_t(getU64(p + 16));
    f->position = getU64(p + 24);
    f->data = p + kFrameHeaderSize;
    // For example, a 100-byte payload gives 68 bytes of data; data points into p, so it is valid
    // only while the payload buffer is.
    f->size = size - kFrameHeaderSize;
    return true;
}

} // namespace devsim

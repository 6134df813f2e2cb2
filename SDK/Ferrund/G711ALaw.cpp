#include "SDK/Ferrund/CDecodeConvert.h"

#include "g711/CG711.h"

void DecodeG711ALaw(const uint8_t *in, int16_t *out, int count, int *outLength)
{
    if (!in || !out || count <= 0) {
        if (outLength)
            *outLength = 0;
        return;
    }
    CG711::DecodeALaw(in, size_t(count), out);
    if (outLength)
        *outLength = 2 * count;
}

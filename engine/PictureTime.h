#pragma once

#include <cstdint>

class CDecodeChannel;

// The local date and time of the picture a decode channel shows (its last key frame's stamp), as
// seconds since 1970; false without a channel or a valid stamp.
bool ReadPictureTime(CDecodeChannel *decode, int32_t *out);

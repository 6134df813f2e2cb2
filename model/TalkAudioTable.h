#pragma once

#include "SDK/common/QuvoSdk.h"

// The device's configuration 2: a count and 68 talk formats.
typedef VG_TALK_PARAM_TABLE TalkAudioTable;

#pragma once

#include <cstdint>
#include <vector>

#include "SDK/common/QuvoSdk.h"

// The results of one record search as a caller keeps them: its own copy of the entries, so that a
// later answer that replaces the stored list cannot pull them away.
struct RecordResultCopy
{
    int32_t total = 0; // entries in the list
    int32_t added = 0; // added by the last answer
    std::vector<VG_Record_File_Info> files;
};

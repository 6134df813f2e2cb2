#pragma once
// Writes encoded test units into an .mp4 or .avi file with libavformat.

#include "CTestEncoder.h"

#include <string>

class CTestMuxer
{
public:
    static bool Write(const std::string &path, int codecId, int width, int height,
                      const std::vector<TestAccessUnit> &units);
};

#pragma once
// One decoded picture, tightly packed I420, shared by reference: the port keeps its last one and a
// caller may hold it past its decode callback. Its bytes never change once it is shared.

#include <cstdint>
#include <vector>

struct PlayPicture
{
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
};

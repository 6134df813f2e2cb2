#pragma once

#include <cstdint>

// A draw-back callback and its user value, allocated with `new` by the sender of an open request;
// the decode channel that receives it frees it.
struct DrawBackPair
{
    intptr_t callback; // DrawBackCallback
    intptr_t user;
};

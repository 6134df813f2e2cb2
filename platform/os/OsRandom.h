#pragma once

#include <cstddef>

namespace OsRandom {
// Fills the buffer from the system's random source; false when it cannot.
bool Fill(void *buffer, size_t length);
}

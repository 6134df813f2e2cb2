#pragma once

#include <QString>
#include <cstdint>

// Writes the current frame of a window (by handle) to a PNG file; false when there is none.
bool SaveFramePng(intptr_t handle, const QString &path);

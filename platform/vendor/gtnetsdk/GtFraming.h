#pragma once

#include "platform/devsim/client/DevsimTypes.h"

#include <string>

// Puts one video frame behind the family's header (layout in GtNetSdk.h).
std::string GtFrameBlock(const devsim::DevsimFrame &frame, int fps);

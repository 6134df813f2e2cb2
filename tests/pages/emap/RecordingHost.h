#pragma once
// The main window's side of the live-view controller: keeps what the pages post to its bus.
#include "video/CLiveViewHost.h"
#include "video/RecordingBus.h"

class RecordingHost : public CLiveViewHost, public KeptBusPosts
{};

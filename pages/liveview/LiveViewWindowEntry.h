#pragma once

// One window of a saved view as the page hands it to the view store: window index, stream type,
// device id, channel, the record's opened flag and never-focus value; the store writes them as
// decimal text (ShowType is always 0).
struct LiveViewWindowEntry
{
    int wndNo = 0;
    int realPlayType = 0;
    int devId = 0;
    int channelNo = 0;
    int playStatus = 0;
    int neverFocus = 0;
};

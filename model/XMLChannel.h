#pragma once

// One channel of a tour window: the device channel shown and how long it stays.
class XMLChannel
{
public:
    XMLChannel() = default;
    virtual ~XMLChannel() = default;

    XMLChannel *Clone() const { return new XMLChannel(*this); }

    int id = 0;         // device id
    int no = -1;        // channel number on the device
    int subStream = 0;  // passed unchanged to the live view's open request
    int timeSpan = 0;   // seconds in the window before the next channel
    int presetPos = -1; // PTZ preset, -1 for none; kept, not used by the tour

private:
    XMLChannel(const XMLChannel &) = default;
};

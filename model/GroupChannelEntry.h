#pragma once

// One channel placed in an organisation group ("Video" element of "data.xml").
struct GroupChannelEntry
{
    int nDeviceId = 0;
    int nGroupId = 0;
    int nChannel = 0;

    bool operator==(const GroupChannelEntry &o) const
    {
        return nDeviceId == o.nDeviceId && nGroupId == o.nGroupId && nChannel == o.nChannel;
    }
};

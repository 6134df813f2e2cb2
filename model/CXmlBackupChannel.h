#pragma once

// One channel the external record program records.
class CXmlBackupChannel
{
public:
    enum { VIDEO = 2, ALARM_INPUT = 3 };

    virtual ~CXmlBackupChannel() = default;

    int channeltype = 0;
    int DevID = 0;
    int ChannelNo = 0;
    char Name[36] = {}; // longer text is cut at a whole character
};

#pragma once

#include <QString>

// What the device tree reads of one device record: one lookup, the fields copied under the
// record's lock, the reference released before Read returns.
class CDeviceFacts
{
public:
    // False when the data center does not know the device.
    bool Read(int deviceId);
    // Page 0's tree records its device items in the model.
    static void RecordTreeItem(int deviceId, void *item);

    bool IsCamera() const { return devType == 2 || devType == 3; }
    // Channel items of a login: the device's own channels and the extra ones behind them.
    int ChannelItemCount() const { return totalChannel + extraChannels; }
    // Alarm-output items: adapter 3 only.
    int AlarmItemCount() const { return fac == 3 ? alarmOutputs : 0; }
    int IconKind() const { return IsCamera() ? 3 : 1; }

    int id = 0;
    QString label; // name, or address when the name is empty
    int groupId = 0;
    int devType = 0;
    int fac = 0;
    int connectType = 0;
    int totalChannel = 0;
    int extraChannels = 0;
    int alarmOutputs = 0;
    int talkChannels = 0;
    bool talkFormat = false; // the device gave a talk-audio format at its login
    int loginHandle = 0;
    int stateCode = 0;
    int loginFlag = 0;
    int statusCode = 0;
    void *treeItem = nullptr;
};

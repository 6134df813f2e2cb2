#pragma once
// What names devices by id outside the device list: tour tasks ("MonitorScheme.xml"), the record
// program's channels ("backup.xml"), alarm links and their linked videos ("alarmlink.xml"), users'
// and roles' channel rights ("userinfo.xml", "roleinfo.xml"), saved views' windows
// ("viewinfo.xml") and channel groups ("data.xml"). Device ids are never given again, so what
// names a deleted device would only linger; it goes with the device. GUI thread (the stores of
// the record program and the tours are the window's).
#include <QSet>
#include <QStringList>

class CDeviceReferences
{
public:
    // Writes the device list without those devices (and their channel groups), then takes every
    // reference to them out and writes each store that held one. The names of the files that
    // could not be written: their references stay until the file is written. When the device list
    // itself cannot be written, every other store keeps its references (the next start still
    // reads the devices from it) and that file alone is named.
    static QStringList Remove(const QSet<int> &deviceIds);
    // At the start, once the device list has been read whole: what names a device the list does
    // not hold goes (a program ended between the list's write and the other stores'). The stores
    // the program holds in memory (tours, record plan, alarm links) write it with their next change.
    static void RemoveAbsent();
};

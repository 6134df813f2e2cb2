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
    // Takes every reference to those devices out and writes each store that held one. The names
    // of the files that could not be written: their references stay until the file is written.
    static QStringList Remove(const QSet<int> &deviceIds);
};

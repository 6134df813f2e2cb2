#pragma once

#include "app/ConfigWrite.h"

#include <QString>
#include <array>

class CAppContext;

// The settings that the system settings dialog edits, in the value forms of "Config.ini".
// Written the same way to "Config.ini" and to a backup file.
struct SystemConfigValues
{
    enum { SOUND_COUNT = 13 }; // alarm type codes 0..12

    int initPage = 0;
    bool autoPower = false;
    bool autoLogin = false;
    bool startRecordPlan = false;
    bool recoverPreview = false;
    int replayMinutes = 1;
    bool popDialog = false;
    bool popEmap = false;
    bool acceptAll = false;
    bool eventDialog = false;
    std::array<QString, SOUND_COUNT> alarmSound;
    bool deviceAutoFill = false;
    QString devicePort;
    QString deviceUser;
    QString devicePassword;
    bool timeCheck = false;
    int timeCheckDay = 0;
    QString timeCheckTime; // "hh:mm"
    QString language;
    bool fullScreen = false;
    QString picturePath;
    QString handleRecordPath;
    QString remoteRecordPath;
    QString backupRecordPath;
    int pictureFormat = 0; // 0 JPEG, 1 BMP
    int recordFormat = 0;  // 0 H26X, 1 AVI, 2 MP4
    int minFreeSpace = 0;
    int handlePackInterval = 0;
    int timePackInterval = 0;
    bool overwrite = false;
    // -1: no retention set, every row is kept; the key is then left out of the file.
    int alarmLogDays = -1;
    int systemLogDays = -1;

    // Every key of the dialog, in the order of the save; other keys of the file are left alone.
    ConfigWrite::Changes Changes() const;
    // The same values into the running program's settings.
    void Mirror(CAppContext *context) const;
};

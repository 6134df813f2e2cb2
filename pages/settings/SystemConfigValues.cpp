#include "pages/settings/SystemConfigValues.h"

#include "app/CAlarmTypes.h"
#include "app/CAppContext.h"

#include <QSettings>

namespace {
QString Bool(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// The order of the alarm sound keys in the file.
const int kSoundOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 10};
} // namespace

void SystemConfigValues::Write(QSettings *s) const
{
    s->setValue(QStringLiteral("Basic/Init"), initPage);
    s->setValue(QStringLiteral("Basic/AutoPower"), Bool(autoPower));
    s->setValue(QStringLiteral("Login/AutoLogin"), Bool(autoLogin));
    s->setValue(QStringLiteral("Basic/StartRecordPlan"), Bool(startRecordPlan));
    s->setValue(QStringLiteral("Basic/RecoverPreview"), Bool(recoverPreview));
    s->setValue(QStringLiteral("Basic/ReplayTime"), replayMinutes);
    s->setValue(QStringLiteral("Alarm/PopDialog"), Bool(popDialog));
    s->setValue(QStringLiteral("Alarm/PopEmap"), Bool(popEmap));
    s->setValue(QStringLiteral("Alarm/AcceptAll"), Bool(acceptAll));
    s->setValue(QStringLiteral("Alarm/EventDialog"), Bool(eventDialog));
    for (int code : kSoundOrder)
        s->setValue(QStringLiteral("Alarm/") + QLatin1String(CAlarmTypes::SoundKey(code)), alarmSound[code]);
    s->setValue(QStringLiteral("Device/AutoFill"), Bool(deviceAutoFill));
    s->setValue(QStringLiteral("Device/Port"), devicePort);
    s->setValue(QStringLiteral("Device/UserName"), deviceUser);
    s->setValue(QStringLiteral("Device/PassWord"), devicePassword);
    s->setValue(QStringLiteral("System/isCheck"), Bool(timeCheck));
    s->setValue(QStringLiteral("System/CheckDate"), timeCheckDay);
    s->setValue(QStringLiteral("System/CheckTime"), timeCheckTime);
    s->setValue(QStringLiteral("System/Language"), language);
    s->setValue(QStringLiteral("System/Maxtype"), Bool(fullScreen));
    s->setValue(QStringLiteral("Storage/PicturePath"), picturePath);
    s->setValue(QStringLiteral("Storage/HandleRecordPath"), handleRecordPath);
    s->setValue(QStringLiteral("Storage/RemoteRecordPath"), remoteRecordPath);
    s->setValue(QStringLiteral("Storage/BackupRecordPath"), backupRecordPath);
    s->setValue(QStringLiteral("Storage/Picture"), pictureFormat);
    s->setValue(QStringLiteral("Storage/Record"), recordFormat);
    s->setValue(QStringLiteral("Storage/MiniLimitSpace"), minFreeSpace);
    s->setValue(QStringLiteral("Storage/HandlePackInterval"), handlePackInterval);
    s->setValue(QStringLiteral("Storage/TimePackInterval"), timePackInterval);
    s->setValue(QStringLiteral("Storage/isCover"), Bool(overwrite));
    const auto days = [s](const QString &key, int value) {
        if (value < 0)
            s->remove(key);
        else
            s->setValue(key, value);
    };
    days(QStringLiteral("Logs/AlarmLogSaveTime"), alarmLogDays);
    days(QStringLiteral("Logs/SystemLogSaveTime"), systemLogDays);
}

void SystemConfigValues::Mirror(CAppContext *c) const
{
    c->m_nInitMode = initPage;
    c->m_bAutoPower = autoPower;
    c->m_bAutoLogin = autoLogin;
    c->m_bStartRecordPlan = startRecordPlan;
    c->m_bRecoverPreview = recoverPreview;
    c->m_nReplayTime = replayMinutes;
    c->m_bPopDialog = popDialog;
    c->m_bPopEmap = popEmap;
    c->m_bAcceptAll = acceptAll;
    c->m_bEventDialog = eventDialog;
    for (int i = 0; i < SOUND_COUNT; ++i)
        c->m_strAlarmSound[i] = alarmSound[i];
    c->m_bDeviceAutoFill = deviceAutoFill;
    c->m_strDevicePort = devicePort;
    c->m_strDeviceUser = deviceUser;
    c->m_strDevicePassword = devicePassword;
    c->m_bTimeSync = timeCheck;
    c->m_nTimeSyncDay = timeCheckDay;
    c->m_strTimeSyncTime = timeCheckTime;
    c->m_strLanguage = language;
    c->m_bMaxType = fullScreen;
    c->m_strPicturePath = picturePath;
    c->m_strHandleRecordPath = handleRecordPath;
    c->m_strRemoteRecordPath = remoteRecordPath;
    c->m_strBackupRecordPath = backupRecordPath;
    c->m_nPictureFormat = pictureFormat;
    c->m_nRecordFormat = recordFormat;
    c->m_nMinFreeSpace = minFreeSpace;
    c->m_nHandlePackInterval = handlePackInterval;
    c->m_nTimePackInterval = timePackInterval;
    c->m_bOverwrite = overwrite;
    c->m_nAlarmLogSaveTime = alarmLogDays;
    c->m_nSystemLogSaveTime = systemLogDays;
}

/*
 * Turns the dialog's values into an ordered list of key writes for an INI file, and copies the
 * same values into the running CAppContext. Booleans are written as the text "true" or "false".
 * Integers and strings go in as QVariant values unchanged. The two log retention keys are the only
 * ones that can be removed instead of written. Changes and Mirror each read the same fields
 * independently, and neither depends on the other having run.
 */
#include "pages/settings/SystemConfigValues.h"

#include "app/CAlarmTypes.h"
#include "app/CAppContext.h"

namespace {
// This gives the text form in which every boolean key of the file is written.
QString Bool(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// The order of the alarm sound keys in the file.
const int kSoundOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 10};
} // namespace

ConfigWrite::Changes SystemConfigValues::Changes() const
{
    ConfigWrite::Changes c;
    // Each call appends a Set in call order, so the order of the statements below is the order in
    // which the keys are saved.
    const auto set = [&c](const QString &key, const QVariant &value) { c.append(ConfigWrite::Set(key, value)); };
    set(QStringLiteral("Basic/Init"), initPage);
    set(QStringLiteral("Basic/AutoPower"), Bool(autoPower));
    set(QStringLiteral("Login/AutoLogin"), Bool(autoLogin));
    set(QStringLiteral("Basic/StartRecordPlan"), Bool(startRecordPlan));
    set(QStringLiteral("Basic/RecoverPreview"), Bool(recoverPreview));
    set(QStringLiteral("Basic/ReplayTime"), replayMinutes);
    set(QStringLiteral("Alarm/PopDialog"), Bool(popDialog));
    set(QStringLiteral("Alarm/PopEmap"), Bool(popEmap));
    set(QStringLiteral("Alarm/AcceptAll"), Bool(acceptAll));
    set(QStringLiteral("Alarm/EventDialog"), Bool(eventDialog));
    // Alarm codes are visited in the sequence of kSoundOrder, not in ascending order. Each code
    // selects both the key, through SoundKey(code), and the value, alarmSound[code], so every key
    // stays paired with its own sound whatever the order.
    for (int code : kSoundOrder)
        set(QStringLiteral("Alarm/") + QLatin1String(CAlarmTypes::SoundKey(code)), alarmSound[code]);
    set(QStringLiteral("Device/AutoFill"), Bool(deviceAutoFill));
    set(QStringLiteral("Device/Port"), devicePort);
    set(QStringLiteral("Device/UserName"), deviceUser);
    set(QStringLiteral("Device/PassWord"), devicePassword);
    set(QStringLiteral("System/isCheck"), Bool(timeCheck));
    set(QStringLiteral("System/CheckDate"), timeCheckDay);
    set(QStringLiteral("System/CheckTime"), timeCheckTime);
    set(QStringLiteral("System/Language"), language);
    set(QStringLiteral("System/Maxtype"), Bool(fullScreen));
    set(QStringLiteral("Storage/PicturePath"), picturePath);
    set(QStringLiteral("Storage/HandleRecordPath"), handleRecordPath);
    set(QStringLiteral("Storage/RemoteRecordPath"), remoteRecordPath);
    set(QStringLiteral("Storage/BackupRecordPath"), backupRecordPath);
    set(QStringLiteral("Storage/Picture"), pictureFormat);
    set(QStringLiteral("Storage/Record"), recordFormat);
    set(QStringLiteral("Storage/MiniLimitSpace"), minFreeSpace);
    set(QStringLiteral("Storage/HandlePackInterval"), handlePackInterval);
    set(QStringLiteral("Storage/TimePackInterval"), timePackInterval);
    set(QStringLiteral("Storage/isCover"), Bool(overwrite));
    // A negative day count removes the key instead of writing it. For example, alarmLogDays -1
    // gives Remove("Logs/AlarmLogSaveTime"), while 30 writes 30. A value of 0 is still written as
    // 0.
    const auto days = [&c](const QString &key, int value) {
        c.append(value < 0 ? ConfigWrite::Remove(key) : ConfigWrite::Set(key, value));
    };
    days(QStringLiteral("Logs/AlarmLogSaveTime"), alarmLogDays);
    days(QStringLiteral("Logs/SystemLogSaveTime"), systemLogDays);
    return c;
}

// Copies each field straight across without checking any range. The context pointer is
// dereferenced, so it must not be null. Retention values of -1 are copied as -1, not removed as
// they are in Changes.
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
    // This loop copies all SOUND_COUNT sounds by index, so m_strAlarmSound must hold at least that
    // many entries.
    for (int i = 0; i < SOUND_COUNT; ++i)
        c->m_strAlarmSound[i] = alarmSound[i];
    c->m_bDeviceAutoFill = deviceAutoFill;
    c->m_strDevicePort = devicePort;
    c->m_strDeviceUser = deviceUser;
    c->m_strDevicePassword = devicePassword;
    // The dialog's time-check fields feed the context's time-sync members, matching the
    // "System/isCheck", "CheckDate" and "CheckTime" keys.
    c->m_bTimeSync = timeCheck;
    c->m_nTimeSyncDay = timeCheckDay;
    c->m_strTimeSyncTime = timeCheckTime;
    c->m_strLanguage = language;
    // fullScreen lands in m_bMaxType, the same value that Changes writes to "System/Maxtype".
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

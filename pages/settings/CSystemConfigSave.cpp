// The save, the autostart entry, backup and restore of the system settings dialog.
#include "pages/settings/CSystemConfig.h"

#include "app/CAlarmTypes.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/Tr.h"
#include "platform/os/OsAutoStart.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CFileLineEdit.h"
#include "widgets/CHintDialog.h"
#include "widgets/ComboRows.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimeEdit>

namespace {
const char *const kAutoStartName = "ROZAruruv";
const char *const kMarkerKey = "VMS/ConfigType";
const char *const kMarker = "SystemConfig";
const int kReplayMinutes[] = {1, 5, 10, 15, 30, 60};

QString &ProgramPath()
{
    static QString path;
    return path;
}

// Written and on disk; a settings object reports a failed write only after sync().
bool Flushed(QSettings *settings)
{
    settings->sync();
    return settings->status() == QSettings::NoError;
}

int ReplayIndex(int minutes)
{
    int index = 0;
    for (int threshold : {5, 10, 15, 30, 60})
        index += minutes >= threshold ? 1 : 0;
    return index;
}

bool IsTrue(const QSettings &s, const char *key)
{
    return s.value(QLatin1String(key)).toString() == QLatin1String("true");
}

int Number(const QSettings &s, const char *key)
{
    return s.value(QLatin1String(key)).toString().toInt();
}

QString Text(const QSettings &s, const char *key)
{
    return s.value(QLatin1String(key)).toString();
}

// An index outside the list would leave the list without a current entry, which the next save
// writes as -1: such a value is refused and the entry shown stays.
void SetIndexInRange(QComboBox *combo, int index)
{
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}
} // namespace

void CSystemConfig::SetProgramPath(const QString &path)
{
    ProgramPath() = path;
}

SystemConfigValues CSystemConfig::CurrentValues() const
{
    SystemConfigValues v;
    v.initPage = cmbInit->currentIndex();
    v.autoPower = ckbAutoStart->isChecked();
    v.autoLogin = ckbAutoLogin->isChecked();
    v.startRecordPlan = ckbRecordePlan->isChecked();
    v.recoverPreview = ckbRecoveryPreview->isChecked();
    v.replayMinutes = kReplayMinutes[qBound(0, cmbReplayTime->currentIndex(), 5)];
    v.popDialog = ckbAlarmSound->isChecked();
    v.popEmap = ckbEmap->isChecked();
    v.acceptAll = ckbAcceptAll->isChecked();
    v.eventDialog = ckbEventDialog->isChecked();
    for (int i = 0; i < SystemConfigValues::SOUND_COUNT; ++i)
        v.alarmSound[i] = m_strAlarmSound[i];
    v.deviceAutoFill = ckbAutoFill->isChecked();
    v.devicePort = linePort->text();
    v.deviceUser = lineUserName->text();
    v.devicePassword = linePassWord->text();
    v.timeCheck = ckbCheckTime->isChecked();
    v.timeCheckDay = cmbCheckTime->currentIndex();
    v.timeCheckTime = timeeditCheckTime->time().toString(QStringLiteral("hh:mm"));
    // Without a language list there is nothing to choose: the language stays.
    v.language = cmbLanguage->count() > 0 ? cmbLanguage->currentData().toString() : m_pContext->m_strLanguage;
    v.fullScreen = rdbFullScreen->isChecked();
    v.picturePath = linePicturePath->text();
    v.handleRecordPath = lineHandleRdPath->text();
    v.remoteRecordPath = lineRemoteRdPath->text();
    v.backupRecordPath = lineBackupRdPath->text();
    v.pictureFormat = rdbJPEG->isChecked() ? 0 : 1;
    v.recordFormat = rdbH264->isChecked() ? 0 : rdbAVi->isChecked() ? 1 : 2;
    v.minFreeSpace = spbMinLimitSpace->value();
    v.handlePackInterval = spbHandlePackInterval->value();
    v.timePackInterval = spbTimePackInterval->value();
    v.overwrite = ckbisCover->isChecked();
    v.alarmLogDays = m_bAlarmLogDaysSet ? spbAlarmLogSV->value() : -1;
    v.systemLogDays = m_bSystemLogDaysSet ? spbSysLogSV->value() : -1;
    return v;
}

bool CSystemConfig::SaveConfig()
{
    QSettings settings(m_pContext->m_strDataDir + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const SystemConfigValues values = CurrentValues();
    const bool languageChanged = values.language != m_pContext->m_strLanguage;
    values.Write(&settings);
    values.Mirror(m_pContext);
    // On disk before anything else happens: a restart's new process reads the file at its start.
    bool ok = Flushed(&settings);
    ok = SetAutoStart() && ok;
    emit sig_EventDialogVisibility();
    if (languageChanged)
        emit sig_RestartApplication();
    return ok;
}

bool CSystemConfig::SetAutoStart()
{
    if (!ckbAutoStart->isChecked())
        return OsAutoStart::Remove(kAutoStartName);
    const QString program = ProgramPath().isEmpty() ? QCoreApplication::applicationFilePath() : ProgramPath();
    return OsAutoStart::Set(kAutoStartName, program.toUtf8().constData());
}

bool CSystemConfig::WriteBackup(const QString &path) const
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(QLatin1String(kMarkerKey), QLatin1String(kMarker));
    CurrentValues().Write(&settings);
    return Flushed(&settings);
}

bool CSystemConfig::ApplyBackup(const QString &path)
{
    // A file that cannot be read is no backup either; QSettings would read it as empty.
    if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable())
        return false;
    QSettings s(path, QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    if (s.status() != QSettings::NoError || Text(s, kMarkerKey) != QLatin1String(kMarker))
        return false;

    SetIndexInRange(cmbInit, Number(s, "Basic/Init"));
    ckbAutoLogin->setChecked(IsTrue(s, "Login/AutoLogin"));
    ckbAutoStart->setChecked(IsTrue(s, "Basic/AutoPower"));
    ckbRecordePlan->setChecked(IsTrue(s, "Basic/StartRecordPlan"));
    ckbRecoveryPreview->setChecked(IsTrue(s, "Basic/RecoverPreview"));
    cmbReplayTime->setCurrentIndex(ReplayIndex(Number(s, "Basic/ReplayTime")));
    ckbAlarmSound->setChecked(IsTrue(s, "Alarm/PopDialog"));
    ckbEmap->setChecked(IsTrue(s, "Alarm/PopEmap"));
    ckbAcceptAll->setChecked(IsTrue(s, "Alarm/AcceptAll"));
    ckbEventDialog->setChecked(IsTrue(s, "Alarm/EventDialog"));
    for (int code = 0; code < SystemConfigValues::SOUND_COUNT; ++code) {
        if (const char *key = CAlarmTypes::SoundKey(code))
            m_strAlarmSound[code] = s.value(QStringLiteral("Alarm/") + QLatin1String(key)).toString();
    }
    slot_currentIndexChanged(0);
    ckbAutoFill->setChecked(IsTrue(s, "Device/AutoFill"));
    linePort->setText(Text(s, "Device/Port"));
    lineUserName->setText(Text(s, "Device/UserName"));
    linePassWord->setText(Text(s, "Device/PassWord"));
    (IsTrue(s, "System/Maxtype") ? rdbFullScreen : rdbMaxWindow)->setChecked(true);
    SetIndexInRange(cmbLanguage, cmbLanguage->findData(Text(s, "System/Language")));
    ckbCheckTime->setChecked(IsTrue(s, "System/isCheck"));
    SetIndexInRange(cmbCheckTime, Number(s, "System/CheckDate"));
    const QTime time = QTime::fromString(Text(s, "System/CheckTime"), QStringLiteral("hh:mm"));
    if (time.isValid())
        timeeditCheckTime->setTime(time);
    linePicturePath->setText(Text(s, "Storage/PicturePath"));
    lineHandleRdPath->setText(Text(s, "Storage/HandleRecordPath"));
    lineRemoteRdPath->setText(Text(s, "Storage/RemoteRecordPath"));
    lineBackupRdPath->setText(Text(s, "Storage/BackupRecordPath"));
    if (QAbstractButton *picture = m_pictureGroup->button(Number(s, "Storage/Picture")))
        picture->setChecked(true);
    if (QAbstractButton *record = m_recordGroup->button(Number(s, "Storage/Record")))
        record->setChecked(true);
    spbMinLimitSpace->setValue(Number(s, "Storage/MiniLimitSpace"));
    spbHandlePackInterval->setValue(Number(s, "Storage/HandlePackInterval"));
    spbTimePackInterval->setValue(Number(s, "Storage/TimePackInterval"));
    ckbisCover->setChecked(IsTrue(s, "Storage/isCover"));
    // A retention the backup does not hold stays as it is: read as 0 it would empty the logs.
    if (s.contains(QStringLiteral("Logs/AlarmLogSaveTime"))) {
        spbAlarmLogSV->setValue(Number(s, "Logs/AlarmLogSaveTime"));
        m_bAlarmLogDaysSet = true;
    }
    if (s.contains(QStringLiteral("Logs/SystemLogSaveTime"))) {
        spbSysLogSV->setValue(Number(s, "Logs/SystemLogSaveTime"));
        m_bSystemLogDaysSet = true;
    }
    return true;
}

void CSystemConfig::showToast(const QString &key, bool parented)
{
    auto *hint = new CHintDialog(parented ? this : nullptr);
    hint->setContent(CInitLanguage::GetInstance()->translate(key), 0);
    hint->showHint();
}

void CSystemConfig::btnApple_click()
{
    const bool saved = SaveConfig();
    showToast(saved ? QStringLiteral("Main.System config is saved successfully.")
                    : QStringLiteral("Main.System config could not be saved."),
              true);
}

void CSystemConfig::btnSave_click()
{
    const bool saved = SaveConfig();
    showToast(saved ? QStringLiteral("Main.System config is saved successfully.")
                    : QStringLiteral("Main.System config could not be saved."),
              false);
    slot_Close();
}

void CSystemConfig::btnCancel_click()
{
    slot_Close();
}

void CSystemConfig::slot_btnBackupClick()
{
    const QString path =
        CDialogSeam::getSaveFileName(this, Tr("Buckup"), QStringLiteral("SystemConfig"), Tr("XML Files (*.ini)"));
    const bool ok = !path.isEmpty() && WriteBackup(path);
    showToast(ok ? QStringLiteral("Main.System config is buckup successfully.")
                 : QStringLiteral("Main.System config is buckup failed."),
              true);
}

void CSystemConfig::slot_btnRestoreClick()
{
    const QString path =
        CDialogSeam::getOpenFileName(this, QStringLiteral("Restore"), QString(), QStringLiteral("Config File(*.ini)"));
    if (path.isEmpty() || !ApplyBackup(path)) {
        showToast(QStringLiteral("Main.System config is restore failed."), true);
        return;
    }
    const bool saved = SaveConfig();
    showToast(saved ? QStringLiteral("Main.System config is restore successfully.")
                    : QStringLiteral("Main.System config could not be saved."),
              false);
    slot_Close();
}

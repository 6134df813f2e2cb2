// The save, the autostart entry, backup and restore of the system settings dialog.
#include "pages/settings/CSystemConfig.h"

#include "app/AppStartup.h"
#include "app/CAlarmTypes.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/ConfigWrite.h"
#include "app/Tr.h"
#include "platform/os/OsAutoStart.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CFileLineEdit.h"
#include "widgets/CHintDialog.h"
#include "widgets/CWaitingDialog.h"
#include "widgets/ComboRows.h"
#include "widgets/InformationBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <climits>
#include <utility>

namespace {
const char *const kAutoStartName = "ROZAruruv";
const char *const kMarkerKey = "VMS/ConfigType";
const char *const kMarker = "SystemConfig";
const int kReplayMinutes[] = {1, 5, 10, 15, 30, 60};

// A label's text as a name in a sentence: without its closing colon.
QString LabelName(QString label)
{
    label = label.trimmed();
    while (label.endsWith(QLatin1Char(':')) || label.endsWith(QChar(0xff1a)))
        label.chop(1);
    return label.trimmed();
}

QString &ProgramPath()
{
    static QString path;
    return path;
}

int ReplayIndex(int minutes)
{
    int index = 0;
    for (int threshold : {5, 10, 15, 30, 60})
        index += minutes >= threshold ? 1 : 0;
    return index;
}

bool IsTrue(const QVariantMap &s, const char *key)
{
    return s.value(QLatin1String(key)).toString() == QLatin1String("true");
}

QString Text(const QVariantMap &s, const char *key)
{
    return s.value(QLatin1String(key)).toString();
}

// The values of a backup file as the restore takes them. A value that is there but does not read
// whole, or lies outside what its control can hold, is not applied: its key is noted so that the
// operator can be told, and the control keeps what it shows.
class BackupReader
{
public:
    explicit BackupReader(const QVariantMap &values) : m_s(values) {}

    // A whole decimal number in [low, high] into *out; false when the key is absent or its value
    // is not applied.
    bool Number(const char *key, int low, int high, int *out)
    {
        if (!m_s.contains(QLatin1String(key)))
            return false;
        bool ok = false;
        const int value = Text(m_s, key).trimmed().toInt(&ok, 10);
        if (!ok || value < low || value > high) {
            Refuse(key);
            return false;
        }
        *out = value;
        return true;
    }
    // As Number; an absent key reads as 0, as it always has.
    bool NumberOrZero(const char *key, int low, int high, int *out)
    {
        if (m_s.contains(QLatin1String(key)))
            return Number(key, low, high, out);
        *out = 0;
        return true;
    }
    // The text of a key into *out, empty when the key is absent; false (and the key noted) when it
    // is longer than `maxLength` characters, which its control would cut without a word.
    bool BoundedText(const QString &key, int maxLength, QString *out)
    {
        const QString value = m_s.value(key).toString();
        if (value.size() > maxLength) {
            m_refused << Tr("Main.%1: %2 characters, more than the %3 a setting holds")
                             .arg(key)
                             .arg(value.size())
                             .arg(maxLength);
            return false;
        }
        *out = value;
        return true;
    }
    bool BoundedText(const char *key, int maxLength, QString *out)
    {
        return BoundedText(QLatin1String(key), maxLength, out);
    }
    // Notes a value that is there but could not be applied.
    void Refuse(const char *key)
    {
        if (!m_s.contains(QLatin1String(key)))
            return;
        QString value = Text(m_s, key);
        // Shown in a message: characters that do not print would hide what is wrong.
        for (QChar &c : value)
            if (!c.isPrint())
                c = QChar::ReplacementCharacter;
        m_refused << QStringLiteral("%1 = \"%2\"").arg(QLatin1String(key), value);
    }
    QStringList Refused() const { return m_refused; }

private:
    const QVariantMap &m_s;
    QStringList m_refused;
};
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

ConfigWrite::Result CSystemConfig::ConfigRefusal(const QString &dataDir, const SystemConfigValues &values)
{
    return ConfigWrite::Check(dataDir + QStringLiteral("/Config.ini"), values.Changes());
}

QString CSystemConfig::FieldOf(const QString &key, QWidget **field)
{
    // The field where each text setting is entered, and the label it is known by.
    QString label;
    QWidget *where = nullptr;
    const std::pair<const char *, std::pair<QWidget *, const char *>> fields[] = {
        {"Device/Port", {linePort, "labPort"}},
        {"Device/UserName", {lineUserName, "labUserName"}},
        {"Device/PassWord", {linePassWord, "labPassWord"}},
        {"System/CheckTime", {timeeditCheckTime, "labCheckTime"}},
        {"System/Language", {cmbLanguage, "labLanguage"}},
        {"Storage/PicturePath", {linePicturePath, "labPicturePath"}},
        {"Storage/HandleRecordPath", {lineHandleRdPath, "labHandleRdPath"}},
        {"Storage/RemoteRecordPath", {lineRemoteRdPath, "labRemoteRdPath"}},
        {"Storage/BackupRecordPath", {lineBackupRdPath, "labBackupRdPath"}}};
    for (const auto &entry : fields) {
        if (key == QLatin1String(entry.first)) {
            where = entry.second.first;
            label = findChild<QLabel *>(QLatin1String(entry.second.second))->text();
        }
    }
    for (int code = 0; code < SystemConfigValues::SOUND_COUNT && !where; ++code) {
        const char *sound = CAlarmTypes::SoundKey(code);
        if (!sound || key != QStringLiteral("Alarm/") + QLatin1String(sound))
            continue;
        // The one sound line shows the sound of the type chosen.
        const int type = cmbAlarmType->findData(code);
        if (type >= 0)
            cmbAlarmType->setCurrentIndex(type);
        where = lineSoundPath;
        label = findChild<QLabel *>(QStringLiteral("labSoundPath"))->text();
        label = QStringLiteral("%1 (%2)").arg(LabelName(label), CAlarmTypes::SettingsText(code));
    }
    if (field)
        *field = where;
    return where ? LabelName(label) : key;
}

void CSystemConfig::TellRefusal(const ConfigWrite::Result &result)
{
    if (result.outcome != ConfigWrite::Outcome::NotKept) {
        InformationBox::Show(ConfigWrite::Reason(result));
        return;
    }
    QWidget *field = nullptr;
    const QString name = FieldOf(result.key, &field);
    // Refused where it is entered: the field is shown and takes the focus.
    if (field) {
        scrollArea->ensureWidgetVisible(field);
        field->setFocus(Qt::OtherFocusReason);
    }
    InformationBox::Show(
        Tr("Main.%1 holds characters that the settings file cannot keep (emoji, for example); nothing was saved.")
            .arg(name));
}

bool CSystemConfig::SaveConfig()
{
    return WriteConfig(CurrentValues());
}

bool CSystemConfig::WriteConfig(const SystemConfigValues &values)
{
    const ConfigWrite::Result written =
        ConfigWrite::Write(m_pContext->m_strDataDir + QStringLiteral("/Config.ini"), values.Changes());
    switch (written.outcome) {
    case ConfigWrite::Outcome::Written: break;
    case ConfigWrite::Outcome::NotAFile:
    case ConfigWrite::Outcome::NotWritten:
        // The values would be kept; the disk did not take them. The running program has them all
        // the same, and the toast says they were not saved.
        values.Mirror(m_pContext);
        SetAutoStart();
        emit sig_EventDialogVisibility();
        return false;
    case ConfigWrite::Outcome::TooLarge:
    case ConfigWrite::Outcome::Unreadable:
    case ConfigWrite::Outcome::NotKept:
    case ConfigWrite::Outcome::CannotJudge:
        // A file the next start would put aside or read otherwise is not written: nothing changes.
        TellRefusal(written);
        return false;
    }
    const bool languageChanged = values.language != m_pContext->m_strLanguage;
    values.Mirror(m_pContext);
    const bool ok = SetAutoStart();
    emit sig_EventDialogVisibility();
    // The file is on disk: a restart's new process reads it at its start.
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

bool CSystemConfig::WriteBackup(const QString &path, ConfigWrite::Result *refused) const
{
    // Written as "Config.ini" is: the restore reads it with the same bounds.
    ConfigWrite::Changes changes{ConfigWrite::Set(QLatin1String(kMarkerKey), QLatin1String(kMarker))};
    changes += CurrentValues().Changes();
    const ConfigWrite::Result written = ConfigWrite::Write(path, changes);
    if (refused)
        *refused = written;
    return written.Written();
}

CSystemConfig::BackupFile CSystemConfig::ReadBackupFile(const QString &path)
{
    // What the start would not read as settings is no backup either: judged as the start judges,
    // and a file too large is not read at all.
    BackupFile backup;
    const QString name = QDir::toNativeSeparators(path);
    switch (AppStartup::JudgeConfig(path)) {
    case AppStartup::ConfigVerdict::Read: break;
    case AppStartup::ConfigVerdict::NotAFile:
        backup.refusal = Tr("Main.%1 is not a regular file.").arg(name);
        return backup;
    case AppStartup::ConfigVerdict::TooLarge:
        backup.refusal = Tr("Main.%1 is %2 bytes long, more than the %3 bytes a settings file may have.")
                             .arg(name)
                             .arg(QFileInfo(path).size())
                             .arg(AppStartup::kMaxConfigBytes);
        return backup;
    case AppStartup::ConfigVerdict::Damaged:
        backup.refusal = Tr("Main.%1 is damaged: it cannot be read as a settings file.").arg(name);
        return backup;
    }
    // The judge reads a file it cannot open as empty settings; a backup it is not.
    const QFileInfo file(path);
    if (!file.exists() || !file.isReadable()) {
        backup.refusal = Tr("Main.%1 could not be read.").arg(name);
        return backup;
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    if (settings.status() != QSettings::NoError
        || settings.value(QLatin1String(kMarkerKey)).toString() != QLatin1String(kMarker)) {
        backup.refusal = Tr("Main.%1 is no backup of the system config.").arg(name);
        return backup;
    }
    // Never empty: the marker is in it.
    for (const QString &key : settings.allKeys())
        backup.values.insert(key, settings.value(key));
    return backup;
}

QVariantMap CSystemConfig::ReadBackup(const QString &path)
{
    return ReadBackupFile(path).values;
}

bool CSystemConfig::ApplyBackup(const QString &path, QStringList *refused)
{
    return ApplyBackupValues(ReadBackup(path), refused);
}

bool CSystemConfig::ApplyBackupValues(const QVariantMap &s, QStringList *refused)
{
    if (s.isEmpty())
        return false;
    ShowValues(BackupValues(s, refused));
    return true;
}

SystemConfigValues CSystemConfig::BackupValues(const QVariantMap &s, QStringList *refused) const
{
    SystemConfigValues v = CurrentValues();
    BackupReader r(s);
    int n = 0;
    if (r.NumberOrZero("Basic/Init", 0, cmbInit->count() - 1, &n))
        v.initPage = n;
    v.autoLogin = IsTrue(s, "Login/AutoLogin");
    v.autoPower = IsTrue(s, "Basic/AutoPower");
    v.startRecordPlan = IsTrue(s, "Basic/StartRecordPlan");
    v.recoverPreview = IsTrue(s, "Basic/RecoverPreview");
    // Any whole number of minutes has its entry: the thresholds cover them all.
    if (r.NumberOrZero("Basic/ReplayTime", INT_MIN, INT_MAX, &n))
        v.replayMinutes = kReplayMinutes[ReplayIndex(n)];
    v.popDialog = IsTrue(s, "Alarm/PopDialog");
    v.popEmap = IsTrue(s, "Alarm/PopEmap");
    v.acceptAll = IsTrue(s, "Alarm/AcceptAll");
    v.eventDialog = IsTrue(s, "Alarm/EventDialog");
    // Every sound is shown in one line: its bound is theirs.
    for (int code = 0; code < SystemConfigValues::SOUND_COUNT; ++code) {
        if (const char *key = CAlarmTypes::SoundKey(code))
            r.BoundedText(QStringLiteral("Alarm/") + QLatin1String(key), lineSoundPath->maxLength(),
                          &v.alarmSound[code]);
    }
    v.deviceAutoFill = IsTrue(s, "Device/AutoFill");
    r.BoundedText("Device/Port", linePort->maxLength(), &v.devicePort);
    r.BoundedText("Device/UserName", lineUserName->maxLength(), &v.deviceUser);
    r.BoundedText("Device/PassWord", linePassWord->maxLength(), &v.devicePassword);
    v.fullScreen = IsTrue(s, "System/Maxtype");
    // A language this installation does not have keeps the current one.
    const QString language = Text(s, "System/Language");
    if (cmbLanguage->findData(language) >= 0)
        v.language = language;
    else if (cmbLanguage->count() > 0)
        r.Refuse("System/Language");
    v.timeCheck = IsTrue(s, "System/isCheck");
    if (r.NumberOrZero("System/CheckDate", 0, cmbCheckTime->count() - 1, &n))
        v.timeCheckDay = n;
    const QTime time = QTime::fromString(Text(s, "System/CheckTime"), QStringLiteral("hh:mm"));
    if (time.isValid())
        v.timeCheckTime = time.toString(QStringLiteral("hh:mm"));
    else
        r.Refuse("System/CheckTime");
    r.BoundedText("Storage/PicturePath", linePicturePath->maxLength(), &v.picturePath);
    r.BoundedText("Storage/HandleRecordPath", lineHandleRdPath->maxLength(), &v.handleRecordPath);
    r.BoundedText("Storage/RemoteRecordPath", lineRemoteRdPath->maxLength(), &v.remoteRecordPath);
    r.BoundedText("Storage/BackupRecordPath", lineBackupRdPath->maxLength(), &v.backupRecordPath);
    if (r.NumberOrZero("Storage/Picture", 0, m_pictureGroup->buttons().size() - 1, &n))
        v.pictureFormat = n;
    if (r.NumberOrZero("Storage/Record", 0, m_recordGroup->buttons().size() - 1, &n))
        v.recordFormat = n;
    const std::pair<const char *, std::pair<QSpinBox *, int *>> spins[] = {
        {"Storage/MiniLimitSpace", {spbMinLimitSpace, &v.minFreeSpace}},
        {"Storage/HandlePackInterval", {spbHandlePackInterval, &v.handlePackInterval}},
        {"Storage/TimePackInterval", {spbTimePackInterval, &v.timePackInterval}}};
    for (const auto &spin : spins)
        r.NumberOrZero(spin.first, spin.second.first->minimum(), spin.second.first->maximum(), spin.second.second);
    v.overwrite = IsTrue(s, "Storage/isCover");
    // A retention the backup does not hold stays as it is: read as 0 it would empty the logs.
    r.Number("Logs/AlarmLogSaveTime", spbAlarmLogSV->minimum(), spbAlarmLogSV->maximum(), &v.alarmLogDays);
    r.Number("Logs/SystemLogSaveTime", spbSysLogSV->minimum(), spbSysLogSV->maximum(), &v.systemLogDays);
    if (refused)
        *refused = r.Refused();
    return v;
}

void CSystemConfig::ShowValues(const SystemConfigValues &v)
{
    cmbInit->setCurrentIndex(v.initPage);
    ckbAutoLogin->setChecked(v.autoLogin);
    ckbAutoStart->setChecked(v.autoPower);
    ckbRecordePlan->setChecked(v.startRecordPlan);
    ckbRecoveryPreview->setChecked(v.recoverPreview);
    cmbReplayTime->setCurrentIndex(ReplayIndex(v.replayMinutes));
    ckbAlarmSound->setChecked(v.popDialog);
    ckbEmap->setChecked(v.popEmap);
    ckbAcceptAll->setChecked(v.acceptAll);
    ckbEventDialog->setChecked(v.eventDialog);
    for (int code = 0; code < SystemConfigValues::SOUND_COUNT; ++code)
        m_strAlarmSound[code] = v.alarmSound[code];
    slot_currentIndexChanged(0);
    ckbAutoFill->setChecked(v.deviceAutoFill);
    linePort->setText(v.devicePort);
    lineUserName->setText(v.deviceUser);
    linePassWord->setText(v.devicePassword);
    (v.fullScreen ? rdbFullScreen : rdbMaxWindow)->setChecked(true);
    const int language = cmbLanguage->findData(v.language);
    if (language >= 0)
        cmbLanguage->setCurrentIndex(language);
    ckbCheckTime->setChecked(v.timeCheck);
    cmbCheckTime->setCurrentIndex(v.timeCheckDay);
    timeeditCheckTime->setTime(QTime::fromString(v.timeCheckTime, QStringLiteral("hh:mm")));
    linePicturePath->setText(v.picturePath);
    lineHandleRdPath->setText(v.handleRecordPath);
    lineRemoteRdPath->setText(v.remoteRecordPath);
    lineBackupRdPath->setText(v.backupRecordPath);
    if (QAbstractButton *picture = m_pictureGroup->button(v.pictureFormat))
        picture->setChecked(true);
    if (QAbstractButton *record = m_recordGroup->button(v.recordFormat))
        record->setChecked(true);
    spbMinLimitSpace->setValue(v.minFreeSpace);
    spbHandlePackInterval->setValue(v.handlePackInterval);
    spbTimePackInterval->setValue(v.timePackInterval);
    ckbisCover->setChecked(v.overwrite);
    // An unset retention stays unset.
    if (v.alarmLogDays >= 0) {
        spbAlarmLogSV->setValue(v.alarmLogDays);
        m_bAlarmLogDaysSet = true;
    }
    if (v.systemLogDays >= 0) {
        spbSysLogSV->setValue(v.systemLogDays);
        m_bSystemLogDaysSet = true;
    }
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
    ConfigWrite::Result written;
    const bool ok = !path.isEmpty() && WriteBackup(path, &written);
    if (!path.isEmpty() && !ok)
        TellRefusal(written);
    showToast(ok ? QStringLiteral("Main.System config is buckup successfully.")
                 : QStringLiteral("Main.System config is buckup failed."),
              true);
}

bool CSystemConfig::IsRestoring() const
{
    return m_pRestoreRead || m_pRestoreCheck;
}

void CSystemConfig::SetRestoring(bool restoring)
{
    btnRestore->setEnabled(!restoring);
    m_pRestoreBusy->setVisible(restoring);
    if (restoring)
        m_pRestoreBusy->start();
    else
        m_pRestoreBusy->stop();
}

void CSystemConfig::hideEvent(QHideEvent *event)
{
    // A closed dialog restores nothing: the read or check goes on alone and its result is dropped.
    if (IsRestoring()) {
        delete m_pRestoreRead;
        m_pRestoreRead = nullptr;
        delete m_pRestoreCheck;
        m_pRestoreCheck = nullptr;
        SetRestoring(false);
    }
    CTitleDialog::hideEvent(event);
}

void CSystemConfig::slot_btnRestoreClick()
{
    if (IsRestoring())
        return;
    const QString path =
        CDialogSeam::getOpenFileName(this, QStringLiteral("Restore"), QString(), QStringLiteral("Config File(*.ini)"));
    if (path.isEmpty()) {
        showToast(QStringLiteral("Main.System config is restore failed."), true);
        return;
    }
    // Up to the bound a large file takes a while to parse: the window keeps answering meanwhile.
    m_pRestoreRead = new QFutureWatcher<BackupFile>(this);
    connect(m_pRestoreRead, &QFutureWatcherBase::finished, this, &CSystemConfig::RestoreRead);
    SetRestoring(true);
    m_pRestoreRead->setFuture(QtConcurrent::run(&CSystemConfig::ReadBackupFile, path));
}

void CSystemConfig::RestoreRead()
{
    const BackupFile backup = m_pRestoreRead->result();
    m_pRestoreRead->deleteLater();
    m_pRestoreRead = nullptr;
    if (backup.values.isEmpty()) {
        SetRestoring(false);
        // Why, before the toast that only says it failed.
        InformationBox::Show(Tr("Main.The system config could not be restored:") + QLatin1Char('\n') + backup.refusal);
        showToast(QStringLiteral("Main.System config is restore failed."), true);
        return;
    }
    m_restoreKept.clear();
    m_restored = BackupValues(backup.values, &m_restoreKept);
    // The settings file the save would write is made and judged off the window's thread too: up to
    // the bound it takes a while.
    m_pRestoreCheck = new QFutureWatcher<ConfigWrite::Result>(this);
    connect(m_pRestoreCheck, &QFutureWatcherBase::finished, this, &CSystemConfig::RestoreChecked);
    m_pRestoreCheck->setFuture(QtConcurrent::run(&CSystemConfig::ConfigRefusal, m_pContext->m_strDataDir, m_restored));
}

void CSystemConfig::RestoreChecked()
{
    const ConfigWrite::Result refusal = m_pRestoreCheck->result();
    m_pRestoreCheck->deleteLater();
    m_pRestoreCheck = nullptr;
    SetRestoring(false);
    // Nothing of a backup that would make a settings file the next start puts aside or reads
    // otherwise is shown or saved: the operator is told why and the dialog stays as it was.
    if (!refusal.Written()) {
        TellRefusal(refusal);
        showToast(QStringLiteral("Main.System config is restore failed."), true);
        return;
    }
    ShowValues(m_restored);
    if (!m_restoreKept.isEmpty())
        InformationBox::Show(Tr("Main.These values of the backup could not be read and were kept as they were:")
                             + QLatin1Char('\n') + m_restoreKept.join(QLatin1Char('\n')));
    // What the controls now show is what was judged.
    const bool saved = WriteConfig(CurrentValues());
    showToast(saved ? QStringLiteral("Main.System config is restore successfully.")
                    : QStringLiteral("Main.System config could not be saved."),
              false);
    slot_Close();
}

// The save, the autostart entry, backup and restore of the system settings dialog.
#include "pages/settings/CSystemConfig.h"

#include "app/AppStartup.h"
#include "app/CAlarmTypes.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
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
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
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
// The longest values named when the settings file would be too large.
const int kNamedValues = 5;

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

QString CSystemConfig::ConfigRefusal(const QString &dataDir, const SystemConfigValues &values)
{
    // The file the save would write, made beside: "Config.ini" as it is with the values over it.
    const QTemporaryDir dir;
    const QString config = dataDir + QStringLiteral("/Config.ini");
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    if (!dir.isValid() || (QFileInfo(config).isFile() && !QFile::copy(config, path)))
        return QString(); // cannot be told beforehand: the save goes on as it always has
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        values.Write(&settings);
        if (!Flushed(&settings))
            return QString();
    }
    switch (AppStartup::JudgeConfig(path)) {
    case AppStartup::ConfigVerdict::Read: return QString();
    case AppStartup::ConfigVerdict::TooLarge: break;
    case AppStartup::ConfigVerdict::NotAFile:
    case AppStartup::ConfigVerdict::Damaged:
        return Tr(
            "Main.Config.ini would be written in a form the program cannot read at its start; nothing was saved.");
    }
    // What makes it so large, wherever it is in the file.
    QSettings written(path, QSettings::IniFormat);
    written.setIniCodec("UTF-8");
    QList<QPair<int, QString>> sizes;
    for (const QString &key : written.allKeys())
        sizes.append(qMakePair(int(written.value(key).toString().toUtf8().size()), key));
    std::sort(sizes.begin(), sizes.end(), [](const QPair<int, QString> &a, const QPair<int, QString> &b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    });
    QStringList lines{
        Tr("Main.Config.ini would be %1 bytes long, more than the %2 bytes the program reads at its start; nothing was saved. Its longest values:")
            .arg(QFileInfo(path).size())
            .arg(AppStartup::kMaxConfigBytes)};
    for (int i = 0; i < sizes.size() && i < kNamedValues; ++i)
        lines << Tr("Main.%1: %2 bytes").arg(sizes[i].second).arg(sizes[i].first);
    return lines.join(QLatin1Char('\n'));
}

bool CSystemConfig::SaveConfig()
{
    const SystemConfigValues values = CurrentValues();
    // A file the next start would put aside loses every setting: it is not written.
    const QString refusal = ConfigRefusal(m_pContext->m_strDataDir, values);
    if (!refusal.isEmpty()) {
        InformationBox::Show(refusal);
        return false;
    }
    return WriteConfig(values);
}

bool CSystemConfig::WriteConfig(const SystemConfigValues &values)
{
    QSettings settings(m_pContext->m_strDataDir + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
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

QVariantMap CSystemConfig::ReadBackup(const QString &path)
{
    // A file that cannot be read is no backup either; QSettings would read it as empty. A file
    // larger than the start reads as settings is not read at all.
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable() || file.size() > AppStartup::kMaxConfigBytes)
        return QVariantMap();
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    if (settings.status() != QSettings::NoError
        || settings.value(QLatin1String(kMarkerKey)).toString() != QLatin1String(kMarker))
        return QVariantMap();
    // Never empty: the marker is in it.
    QVariantMap values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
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
    const bool ok = !path.isEmpty() && WriteBackup(path);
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
    m_pRestoreRead = new QFutureWatcher<QVariantMap>(this);
    connect(m_pRestoreRead, &QFutureWatcherBase::finished, this, &CSystemConfig::RestoreRead);
    SetRestoring(true);
    m_pRestoreRead->setFuture(QtConcurrent::run(&CSystemConfig::ReadBackup, path));
}

void CSystemConfig::RestoreRead()
{
    const QVariantMap values = m_pRestoreRead->result();
    m_pRestoreRead->deleteLater();
    m_pRestoreRead = nullptr;
    if (values.isEmpty()) {
        SetRestoring(false);
        showToast(QStringLiteral("Main.System config is restore failed."), true);
        return;
    }
    m_restoreKept.clear();
    m_restored = BackupValues(values, &m_restoreKept);
    // The settings file the save would write is made and judged off the window's thread too: up to
    // the bound it takes a while.
    m_pRestoreCheck = new QFutureWatcher<QString>(this);
    connect(m_pRestoreCheck, &QFutureWatcherBase::finished, this, &CSystemConfig::RestoreChecked);
    m_pRestoreCheck->setFuture(QtConcurrent::run(&CSystemConfig::ConfigRefusal, m_pContext->m_strDataDir, m_restored));
}

void CSystemConfig::RestoreChecked()
{
    const QString refusal = m_pRestoreCheck->result();
    m_pRestoreCheck->deleteLater();
    m_pRestoreCheck = nullptr;
    SetRestoring(false);
    // Nothing of a backup that would make a settings file the next start puts aside is shown or
    // saved: the operator is told why and the dialog stays as it was.
    if (!refusal.isEmpty()) {
        InformationBox::Show(refusal);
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

#pragma once

#include "app/ConfigWrite.h"
#include "pages/settings/SystemConfigValues.h"
#include "widgets/CTitleDialog.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class CAppContext;
class CFileLineEdit;
class CWaitingDialog;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTimeEdit;
template <typename T>
class QFutureWatcher;

// The system settings dialog: shows the settings of "Config.ini" that CAppContext holds, saves
// them (Apply, Save), backs them up to an INI file and restores them from one. Every opening
// builds a fresh dialog. GUI thread only.
//
// What the save needs of the main window comes by two signals, connected directly by the window:
// sig_EventDialogVisibility after every save, sig_RestartApplication when the language changed
// (emitted once the file is on disk).
class CSystemConfig : public CTitleDialog
{
    Q_OBJECT
public:
    enum { SECTIONS = 7 };

    explicit CSystemConfig(QWidget *parent = nullptr);
    ~CSystemConfig() override;

    // Writes "Config.ini" and the running settings; false when the file could not be written (the
    // running settings hold the new values all the same). A file the next start would not read
    // (larger than it reads), a value the file would not keep as it is (a text with emoji, say),
    // or a file that cannot be judged beforehand is not written at all: the operator is told why
    // (the field named), nothing changes.
    bool SaveConfig();
    // Follows the autostart box; false when the entry could not be written or removed.
    bool SetAutoStart();
    // The controls as the save writes them.
    SystemConfigValues CurrentValues() const;
    // Writes a backup file, as "Config.ini" is written (bounded, every value kept as it is); false
    // when it could not be, with why in `refused`.
    bool WriteBackup(const QString &path, ConfigWrite::Result *refused = nullptr) const;
    // Puts a backup file into the controls; false (and nothing changed) when it is none or larger
    // than the start reads as settings. A value that does not read whole, lies outside its
    // control's range or is longer than its control holds leaves the control as it is; `refused`
    // gets a line for each (the value, or its length).
    bool ApplyBackup(const QString &path, QStringList *refused = nullptr);
    // A backup file as the restore reads it: its values, or none and why (no regular file, larger
    // than the start reads as settings, damaged, no backup of these settings, not readable).
    struct BackupFile
    {
        QVariantMap values;
        QString refusal;
    };
    // Any thread.
    static BackupFile ReadBackupFile(const QString &path);
    // Its values alone: empty when it is none.
    static QVariantMap ReadBackup(const QString &path);
    // True from the restore button's choice of a file until it is read and judged.
    bool IsRestoring() const;
    // The section the side bar marks, -1 for none.
    int SelectedSection() const { return m_nSelectedSection; }
    QPropertyAnimation *ScrollAnimation() const { return m_pAnimation; }
    // The sum of the heights of the group boxes before section k.
    int SectionTop(int k) const;
    // The section shown at a scroll value.
    int SectionAt(int value) const;
    QString AlarmSound(int code) const { return m_strAlarmSound[code]; }

    // The program's file as the autostart entry starts it; tests point it elsewhere.
    static void SetProgramPath(const QString &path);

public slots:
    void slo_valueChang(int value);
    void btnclick();
    void btnApple_click();
    void btnSave_click();
    void btnCancel_click();
    void slo_ckbCheckTime_stateChanged(int);
    void slo_ckbAutoFill_stateChanged(int);
    void slot_currentIndexChanged(int);
    void slot_textChange(const QString &text);
    void slot_btnSoundclick();
    void slot_btnBackupClick();
    void slot_btnRestoreClick();

signals:
    void sig_EventDialogVisibility();
    void sig_RestartApplication();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    // As ApplyBackup, from what ReadBackup returned.
    bool ApplyBackupValues(const QVariantMap &values, QStringList *refused);
    // The controls' values with what a backup's values give in their place, as ApplyBackup takes them.
    SystemConfigValues BackupValues(const QVariantMap &values, QStringList *refused) const;
    void ShowValues(const SystemConfigValues &values);
    // What saving `values` into the "Config.ini" of `dataDir` would do, judged beforehand without
    // writing. Any thread.
    static ConfigWrite::Result ConfigRefusal(const QString &dataDir, const SystemConfigValues &values);
    // The save; a refused one is told.
    bool WriteConfig(const SystemConfigValues &values);
    // Tells the operator why a write was refused; a value the file would not keep is named by its
    // field, which is shown and takes the focus.
    void TellRefusal(const ConfigWrite::Result &result);
    // The field where the setting of a "Config.ini" key is entered (null for none) and its name
    // for the operator (the key itself for a key without a field).
    QString FieldOf(const QString &key, QWidget **field);
    // The restore button's file has been read; then the file its values make has been judged.
    void RestoreRead();
    void RestoreChecked();
    void SetRestoring(bool restoring);
    void buildForm();
    QWidget *buildSideBar();
    void buildBasic(QGroupBox *box);
    void buildAlarm(QGroupBox *box);
    void buildDevice(QGroupBox *box);
    void buildSystem(QGroupBox *box);
    void buildRecord(QGroupBox *box);
    void buildLogs(QGroupBox *box);
    void buildBackup(QGroupBox *box);
    void fillFromContext();
    void ScrollToGroup(int position);
    void UpdateSideBar(int index);
    void showToast(const QString &key, bool parented);

    CAppContext *m_pContext;
    QString m_strAlarmSound[SystemConfigValues::SOUND_COUNT];
    QPropertyAnimation *m_pAnimation = nullptr;
    int m_nSelectedSection = -1;
    // The log retentions stay unset (every row kept) until the operator sets them: the 0 that the
    // boxes show for an unset value would otherwise empty the logs at the next purge.
    bool m_bAlarmLogDaysSet = false;
    bool m_bSystemLogDaysSet = false;

    QPushButton *m_sideButtons[SECTIONS] = {};
    QGroupBox *m_groups[SECTIONS] = {};
    QScrollArea *scrollArea = nullptr;
    QComboBox *cmbInit = nullptr;
    QCheckBox *ckbAutoStart = nullptr;
    QCheckBox *ckbAutoLogin = nullptr;
    QCheckBox *ckbRecordePlan = nullptr;
    QCheckBox *ckbRecoveryPreview = nullptr;
    QComboBox *cmbReplayTime = nullptr;
    QCheckBox *ckbAlarmSound = nullptr;
    QCheckBox *ckbEmap = nullptr;
    QCheckBox *ckbAcceptAll = nullptr;
    QCheckBox *ckbEventDialog = nullptr;
    QComboBox *cmbAlarmType = nullptr;
    CFileLineEdit *lineSoundPath = nullptr;
    QPushButton *btnSound = nullptr;
    QCheckBox *ckbAutoFill = nullptr;
    QLabel *labPort = nullptr;
    QLabel *labUserName = nullptr;
    QLabel *labPassWord = nullptr;
    QLineEdit *linePort = nullptr;
    QLineEdit *lineUserName = nullptr;
    QLineEdit *linePassWord = nullptr;
    QCheckBox *ckbCheckTime = nullptr;
    QLabel *labCheckTime = nullptr;
    QComboBox *cmbCheckTime = nullptr;
    QTimeEdit *timeeditCheckTime = nullptr;
    QPushButton *btnCheckTime = nullptr;
    QComboBox *cmbLanguage = nullptr;
    QRadioButton *rdbFullScreen = nullptr;
    QRadioButton *rdbMaxWindow = nullptr;
    CFileLineEdit *linePicturePath = nullptr;
    CFileLineEdit *lineHandleRdPath = nullptr;
    CFileLineEdit *lineRemoteRdPath = nullptr;
    CFileLineEdit *lineBackupRdPath = nullptr;
    QButtonGroup *m_pictureGroup = nullptr;
    QButtonGroup *m_recordGroup = nullptr;
    QRadioButton *rdbJPEG = nullptr;
    QRadioButton *rdbBMP = nullptr;
    QRadioButton *rdbH264 = nullptr;
    QRadioButton *rdbMP4 = nullptr;
    QRadioButton *rdbAVi = nullptr;
    QSpinBox *spbMinLimitSpace = nullptr;
    QSpinBox *spbHandlePackInterval = nullptr;
    QSpinBox *spbTimePackInterval = nullptr;
    QCheckBox *ckbisCover = nullptr;
    QSpinBox *spbAlarmLogSV = nullptr;
    QSpinBox *spbSysLogSV = nullptr;
    QPushButton *btnRestore = nullptr;
    CWaitingDialog *m_pRestoreBusy = nullptr;
    // The read of the restore button's file; none while nothing is read.
    QFutureWatcher<BackupFile> *m_pRestoreRead = nullptr;
    // Then the judging of the settings file its values would make, and those values meanwhile.
    QFutureWatcher<ConfigWrite::Result> *m_pRestoreCheck = nullptr;
    SystemConfigValues m_restored;
    QStringList m_restoreKept;
};

// The system settings dialog: every setting saved, read back and in the running program at once;
// the autostart entry; a failed write reported; backup and restore, with damaged and out-of-range
// backups refused; the settings on disk before a restart is asked for.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QThreadPool>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <memory>

#include "SettingsFixture.h"
#include "app/AppStartup.h"
#include "app/CAlarmTypes.h"
#include "app/CInitLanguage.h"
#include "engine/LocalStorageSettings.h"
#include "pages/settings/CSystemConfig.h"
#include "platform/os/OsAutoStart.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CFileLineEdit.h"
#include "widgets/WidgetSkin.h"

using namespace SettingsFixture;

namespace {
// Looks the key up through the language singleton, so the expected toast and box texts follow
// whatever the current language returns instead of being fixed English.
QString Tr(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key));
}

// Finds a descendant by object name, searching recursively as findChild does by default, and ends
// the whole run with qFatal when it is absent. A renamed control in the dialog therefore stops the
// tests at once, rather than leaving a null pointer to be used later.
template <typename W>
W *Child(const QWidget *dialog, const char *name)
{
    W *w = dialog->findChild<W *>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Every control away from its default, as an operator would set them.
void ChangeEverything(CSystemConfig &d, const QString &pictures)
{
    // Index 2 of the start page list; the save test expects it in the file as Basic/Init = "2".
    Child<QComboBox>(&d, "cmbInit")->setCurrentIndex(2);
    // Every check box in this list is ticked except ckbAutoStart and ckbEmap, which are left
    // alone. So after a save, AutoPower and PopEmap are expected to stay false.
    for (const char *name : {"ckbAutoLogin", "ckbRecordePlan", "ckbRecoveryPreview", "ckbAlarmSound", "ckbAcceptAll",
                             "ckbEventDialog", "ckbAutoFill", "ckbCheckTime", "ckbisCover"})
        Child<QCheckBox>(&d, name)->setChecked(true);
    // Index 3 of the replay list is expected as 15 minutes, both in the file and in m_nReplayTime.
    Child<QComboBox>(&d, "cmbReplayTime")->setCurrentIndex(3);
    auto *types = Child<QComboBox>(&d, "cmbAlarmType");
    // The alarm type is chosen by its item data, the alarm code 5, not by its position, because
    // positions in the list need not match codes. The sound typed next lands under code 5.
    types->setCurrentIndex(types->findData(5));
    Child<QLineEdit>(&d, "lineSoundPath")->setText(QStringLiteral("/sounds/disk error.wav"));
    Child<QLineEdit>(&d, "linePort")->setText(QStringLiteral("37777"));
    Child<QLineEdit>(&d, "lineUserName")->setText(QStringLiteral("installer"));
    // The '=' and ';' carry meaning in INI text; the save test expects this password to come back
    // unchanged.
    Child<QLineEdit>(&d, "linePassWord")->setText(QStringLiteral("s3cret=;x"));
    // Index 7 of the check-time list is expected as System/CheckDate = "7" and as m_nTimeSyncDay
    // 7.
    Child<QComboBox>(&d, "cmbCheckTime")->setCurrentIndex(7);
    // Written to the file as "09:05", with the leading zero.
    Child<QTimeEdit>(&d, "timeeditCheckTime")->setTime(QTime(9, 5));
    Child<QRadioButton>(&d, "rdbFullScreen")->setChecked(true);
    Child<QLineEdit>(&d, "linePicturePath")->setText(pictures);
    Child<QLineEdit>(&d, "lineHandleRdPath")->setText(QStringLiteral("/rec/hand"));
    Child<QLineEdit>(&d, "lineRemoteRdPath")->setText(QStringLiteral("/rec/remote"));
    Child<QLineEdit>(&d, "lineBackupRdPath")->setText(QStringLiteral("/rec/plan"));
    // BMP is expected as Storage/Picture = 1; MP4 on the next line as Storage/Record = 2.
    Child<QRadioButton>(&d, "rdbBMP")->setChecked(true);
    Child<QRadioButton>(&d, "rdbMP4")->setChecked(true);
    // These five spin values (12, 45, 60, 30, 7) are also the "kept" values that the
    // unreadable-restore rows expect.
    Child<QSpinBox>(&d, "spbMinLimitSpace")->setValue(12);
    Child<QSpinBox>(&d, "spbHandlePackInterval")->setValue(45);
    Child<QSpinBox>(&d, "spbTimePackInterval")->setValue(60);
    Child<QSpinBox>(&d, "spbAlarmLogSV")->setValue(30);
    Child<QSpinBox>(&d, "spbSysLogSV")->setValue(7);
}
} // namespace

class TestSystemConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Used as XDG_CONFIG_HOME, so autostart entries are written under this temporary folder and
    // not in the user's own configuration.
    QTemporaryDir m_home;
    // Data folder of the running test, set by init(); each call gives a new one.
    QString m_data;
    // The settings file inside the current data folder.
    QString Config() const { return m_data + QStringLiteral("/Config.ini"); }
    // A backup just under the bound, with many keys: the longest read a restore has.
    QString WriteLargeBackup() const
    {
        // Writes a marker, one real setting (PicturePath=/restored) and a filler group. The
        // Key<i>=<i> lines are appended until the text reaches 1,000,000 bytes, so the file ends
        // less than one line past that mark. An empty path comes back if the file cannot be
        // opened. The QFile closes and flushes as it goes out of scope on return, so the bytes are
        // on disk before the caller hands the path to a restore.
        QString file = m_data + QStringLiteral("/large.ini");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        QByteArray text("[VMS]\nConfigType=SystemConfig\n[Storage]\nPicturePath=/restored\n[Spare]\n");
        for (int i = 0; text.size() < 1000 * 1000; ++i)
            text += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
        out.write(text);
        return file;
    }

private slots:
    void initTestCase()
    {
        // Skin 1 is the one each test starts in, and the one the skin test returns to.
        QVERIFY(WidgetSkin::Setup(1));
        // Set before any dialog is made, so every autostart entry path resolves under m_home.
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        // The path holds a space; the autostart test expects it quoted on the entry's Exec line.
        CSystemConfig::SetProgramPath(QStringLiteral("/opt/korvel/bin/Korvel VMS"));
        CHintDialog::Times times;
        // Hints stay and close only after 600000 ms, so no toast vanishes on its own while a test
        // is still waiting for it.
        times.stayMs = times.closeMs = 600000;
        CHintDialog::SetTimes(times);
    }
    void init()
    {
        // The counter lives across calls, so every test and every data row gets folders 1, 2, 3
        // and so on. backupRestoredIntoAFreshInstallation calls init() a second time to move to an
        // empty folder.
        static int n = 0;
        m_data = m_dir.filePath(QString::number(++n));
        QVERIFY(QDir().mkpath(m_data));
        // The starting file. Later tests check that Login/User and About/Name survive saves the
        // dialog makes, and that Language stays English.
        QVERIFY(UseDataDir(m_data,
                           "[Login]\nFirst=false\nUser=keeper\n[About]\nName=Korvel\n[System]\nLanguage=English\n"));
        // Drops any toast left over from an earlier test, so each test sees only its own.
        TakeToasts();
    }

    // Under each skin's sheets every side and bottom button shows its whole text, and the marked
    // side button's text stands out from its picture.
    void buttonsReadWholeInBothSkins_data()
    {
        // Each row runs the check under one skin: 1 for dark, 2 for light.
        QTest::addColumn<int>("skin");
        QTest::newRow("dark") << 1;
        QTest::newRow("light") << 2;
    }
    void buttonsReadWholeInBothSkins()
    {
        QFETCH(int, skin);
        WidgetSkin::Use(skin);
        CAppContext *context = CAppContext::GetInstance();
        // The sheets are loaded as the program loads them at start, since button widths, paddings
        // and colours come from them.
        qApp->setStyleSheet(AppStartup::LoadStyleSheet(context->m_strQssDir, context->m_strResourceDir));
        {
            CSystemConfig dialog;
            dialog.resize(800, 600);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const QStringList names{"btnBasic",  "btnAlarm", "btnDeviceManager", "btnSystemAndLanguage",
                                    "btnRecord", "btnLogs",  "btnBuckOrRe",      "btnApple",
                                    "btnSave",   "btnCancel"};
            for (const QString &name : names) {
                auto *button = dialog.findChild<QPushButton *>(name);
                QVERIFY2(button, qPrintable(name));
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                // The style's content rectangle is the room left for text once the sheet's padding
                // and border are taken off. Text whose advance is wider than that room would be
                // clipped, and the failure message prints the name, the text, and both widths.
                const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
                const int needed = button->fontMetrics().horizontalAdvance(button->text());
                QVERIFY2(needed <= contents.width(),
                         qPrintable(QStringLiteral("%1 \"%2\": %3 > %4")
                                        .arg(name, button->text())
                                        .arg(needed)
                                        .arg(contents.width())));
            }
            // The button named btnApple shows "Apply"; the tests click it whenever they mean
            // Apply.
            QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnApple"))->text(), QStringLiteral("Apply"));
            // Relative luminance and contrast as for text on a background.
            const auto luminance = [](const QColor &c) {
                const auto channel = [](double v) {
                    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
                };
                return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
            };
            // Converted to ARGB32 and smoothly scaled to one pixel, the picture's colours are
            // averaged into a single colour to compare the text against.
            const QImage picture = QImage(context->m_strResourceDir + QStringLiteral("/TabImages/itemcheck.png"))
                                       .convertToFormat(QImage::Format_ARGB32)
                                       .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QVERIFY(!picture.isNull());
            auto *marked = dialog.findChild<QPushButton *>(QStringLiteral("btnBasic"));
            // Polishing applies the style sheet, so the palette read next holds the sheet's text
            // colour and not the default one.
            marked->ensurePolished();
            const double a = luminance(marked->palette().color(QPalette::ButtonText));
            const double b = luminance(picture.pixelColor(0, 0));
            // The contrast ratio puts the lighter luminance over the darker, each plus 0.05. White
            // on black gives 1.05 / 0.05 = 21, and the test asks for at least 3.
            const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
            QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
        }
        // Later tests run with no sheet and in skin 1, as initTestCase left them.
        qApp->setStyleSheet(QString());
        WidgetSkin::Use(1);
    }

    void everySettingIsSavedReadBackAndUsedAtOnce()
    {
        CSystemConfig dialog;
        ChangeEverything(dialog, m_data + QStringLiteral("/shots"));
        // True means the file was written. The failure tests show that the running program is
        // updated even when this is false.
        QVERIFY(dialog.SaveConfig());

        QCOMPARE(Value(Config(), "Basic/Init").toString(), QString("2"));
        QCOMPARE(Value(Config(), "Basic/ReplayTime").toString(), QString("15"));
        QCOMPARE(Value(Config(), "Alarm/Alarm_DiskError").toString(), QString("/sounds/disk error.wav"));
        QCOMPARE(Value(Config(), "System/CheckTime").toString(), QString("09:05"));
        QCOMPARE(Value(Config(), "System/CheckDate").toString(), QString("7"));
        QCOMPARE(Value(Config(), "Storage/Picture").toString(), QString("1"));
        QCOMPARE(Value(Config(), "Storage/Record").toString(), QString("2"));
        QCOMPARE(Value(Config(), "Device/PassWord").toString(), QString("s3cret=;x"));
        // Stays false because ChangeEverything never ticks ckbAutoStart.
        QCOMPARE(Value(Config(), "Basic/AutoPower").toString(), QString("false"));
        // Keys the dialog does not own keep their values.
        QCOMPARE(Value(Config(), "Login/User").toString(), QString("keeper"));
        QCOMPARE(Value(Config(), "About/Name").toString(), QString("Korvel"));

        // The running program holds the values at once ...
        CAppContext *c = CAppContext::GetInstance();
        // Kept as a lambda so the same checks run twice: once straight after the save, and again
        // after the values are read back from disk.
        const auto check = [&] {
            QCOMPARE(c->m_nInitMode, 2);
            QCOMPARE(c->m_nReplayTime, 15);
            QVERIFY(c->m_bAutoLogin && c->m_bStartRecordPlan && c->m_bRecoverPreview && c->m_bPopDialog);
            QVERIFY(c->m_bAcceptAll && c->m_bEventDialog && c->m_bDeviceAutoFill && c->m_bTimeSync && c->m_bOverwrite);
            QVERIFY(c->m_bMaxType);
            // Neither box was ticked. ckbEmap is also hidden in the dialog, so PopEmap keeps the
            // context's false.
            QVERIFY(!c->m_bAutoPower && !c->m_bPopEmap);
            QCOMPARE(c->m_strAlarmSound[5], QString("/sounds/disk error.wav"));
            QCOMPARE(c->m_strDevicePort, QString("37777"));
            QCOMPARE(c->m_strDeviceUser, QString("installer"));
            QCOMPARE(c->m_strDevicePassword, QString("s3cret=;x"));
            QCOMPARE(c->m_nTimeSyncDay, 7);
            QCOMPARE(c->m_strTimeSyncTime, QString("09:05"));
            QCOMPARE(c->m_strPicturePath, m_data + QStringLiteral("/shots"));
            QCOMPARE(c->m_strHandleRecordPath, QString("/rec/hand"));
            QCOMPARE(c->m_strRemoteRecordPath, QString("/rec/remote"));
            QCOMPARE(c->m_strBackupRecordPath, QString("/rec/plan"));
            QCOMPARE(c->m_nPictureFormat, 1);
            QCOMPARE(c->m_nRecordFormat, 2);
            QCOMPARE(c->m_nMinFreeSpace, 12);
            QCOMPARE(c->m_nHandlePackInterval, 45);
            QCOMPARE(c->m_nTimePackInterval, 60);
            // The two retentions are atomics and are read with load(); -1 stands for "not set", as
            // unsetLogRetentionsStayUnset shows.
            QCOMPARE(c->m_nAlarmLogSaveTime.load(), 30);
            QCOMPARE(c->m_nSystemLogSaveTime.load(), 7);
        };
        check();
        // ... the next snapshot goes to the new folder, in the new format ...
        const LocalStorageSettings storage = LocalStorageSettings::FromContext();
        QCOMPARE(QString::fromStdString(storage.pictureDir), m_data + QStringLiteral("/shots"));
        QCOMPARE(storage.pictureFormat, 1);
        QCOMPARE(storage.packMinutes, 45);
        // ... and the next start reads the same from the file.
        c->m_nInitMode = 0;
        c->m_strPicturePath.clear();
        c->m_nAlarmLogSaveTime = -1;
        c->ReadConfig();
        check();

        // A new dialog shows what was saved.
        CSystemConfig again;
        QCOMPARE(again.CurrentValues().picturePath, m_data + QStringLiteral("/shots"));
        QCOMPARE(Child<QComboBox>(&again, "cmbReplayTime")->currentIndex(), 3);
        // The port field is enabled because ChangeEverything ticked ckbAutoFill.
        QVERIFY(Child<QLineEdit>(&again, "linePort")->isEnabled());
    }

    void replayTimeShownAs_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("index");
        // Minutes map to list indexes by thresholds: anything up to 0 gives 0, 7 gives 1, 15 gives
        // 3 and 100 gives 5.
        QTest::newRow("negative") << -3 << 0;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("7") << 7 << 1;
        QTest::newRow("15") << 15 << 3;
        QTest::newRow("100") << 100 << 5;
    }
    void replayTimeShownAs()
    {
        QFETCH(int, minutes);
        QFETCH(int, index);
        CAppContext::GetInstance()->m_nReplayTime = minutes;
        CSystemConfig dialog;
        QCOMPARE(Child<QComboBox>(&dialog, "cmbReplayTime")->currentIndex(), index);
        // A restore reads the file's minutes by the same thresholds.
        const QString file = m_data + QStringLiteral("/replay.ini");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[VMS]\nConfigType=SystemConfig\n[Basic]\nReplayTime=" + QByteArray::number(minutes) + "\n");
        out.close();
        // No row expects index 2, so starting from 2 proves it is the restore that sets the index.
        Child<QComboBox>(&dialog, "cmbReplayTime")->setCurrentIndex(2);
        QVERIFY(dialog.ApplyBackup(file));
        QCOMPARE(Child<QComboBox>(&dialog, "cmbReplayTime")->currentIndex(), index);
    }

    void soundPathsFollowTheAlarmTypeAndCancelKeepsThem()
    {
        CAppContext *c = CAppContext::GetInstance();
        // Code 6 has no entry in the type list (see the check further down), while code 10 does.
        c->m_strAlarmSound[6] = QStringLiteral("/s/sound.wav");
        c->m_strAlarmSound[10] = QStringLiteral("/s/system.wav");
        CSystemConfig dialog;
        auto *types = Child<QComboBox>(&dialog, "cmbAlarmType");
        auto *path = Child<CFileLineEdit>(&dialog, "lineSoundPath");
        // The sound field's browse dialog is set up for WAV files.
        QCOMPARE(path->fileType, int(CFileLineEdit::WAV_FILE));
        // Typing while code 11 is selected, switching to code 1 and back, shows that each alarm
        // code keeps its own path in the dialog.
        types->setCurrentIndex(types->findData(11));
        path->setText(QStringLiteral("/s/face.wav"));
        types->setCurrentIndex(types->findData(1));
        QVERIFY(path->text() != QStringLiteral("/s/face.wav"));
        types->setCurrentIndex(types->findData(11));
        QCOMPARE(path->text(), QString("/s/face.wav"));
        // Codes without an entry in the list pass through untouched.
        QCOMPARE(types->findData(6), -1);
        // A code that cannot be selected still carries the running value into the dialog's values.
        QCOMPARE(dialog.CurrentValues().alarmSound[6], QString("/s/sound.wav"));
        // Cancel is expected to leave both the running sound for code 11 and the file's
        // Alarm_VideoFace as they were.
        Child<QPushButton>(&dialog, "btnCancel")->click();
        QVERIFY(c->m_strAlarmSound[11] != QStringLiteral("/s/face.wav"));
        QVERIFY(!QFile::exists(Config()) || Value(Config(), "Alarm/Alarm_VideoFace").toString().isEmpty());
    }

    void enableRulesAndHiddenEmapBox()
    {
        // Set true while its box is hidden; the save below is expected to keep that value.
        CAppContext::GetInstance()->m_bPopEmap = true;
        CSystemConfig dialog;
        // Device defaults cannot be edited until ckbAutoFill is ticked.
        QVERIFY(!Child<QLineEdit>(&dialog, "linePort")->isEnabled());
        Child<QCheckBox>(&dialog, "ckbAutoFill")->setChecked(true);
        QVERIFY(Child<QLineEdit>(&dialog, "linePassWord")->isEnabled());
        Child<QCheckBox>(&dialog, "ckbCheckTime")->setChecked(false);
        QVERIFY(!Child<QComboBox>(&dialog, "cmbCheckTime")->isEnabled());
        // Unticking the time check disables the day list, but the check-time button stays usable.
        QVERIFY(Child<QPushButton>(&dialog, "btnCheckTime")->isEnabled());
        QVERIFY(Child<QCheckBox>(&dialog, "ckbEmap")->isHidden());
        QVERIFY(dialog.SaveConfig());
        QCOMPARE(Value(Config(), "Alarm/PopEmap").toString(), QString("true"));
    }

    void sideBarFollowsTheScrollPosition()
    {
        CSystemConfig dialog;
        dialog.resize(800, 600);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.SelectedSection(), 0);
        // SectionTop(3) is the first row of section 3, so one pixel above it still belongs to
        // section 2.
        QCOMPARE(dialog.SectionAt(dialog.SectionTop(3)), 3);
        QCOMPARE(dialog.SectionAt(dialog.SectionTop(3) - 1), 2);
        // A click marks section 5 at once and starts a 300 ms scroll towards that section's top.
        Child<QPushButton>(&dialog, "btnLogs")->click();
        QCOMPARE(dialog.SelectedSection(), 5);
        QCOMPARE(dialog.ScrollAnimation()->duration(), 300);
        QCOMPARE(dialog.ScrollAnimation()->endValue().toInt(), dialog.SectionTop(5));
        auto *bar = Child<QScrollArea>(&dialog, "scrollArea")->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.ScrollAnimation()->state() == QAbstractAnimation::Stopped, 30000);
        // Once the scroll has stopped, the bar may sit at its maximum below SectionTop(5). The
        // marked section is therefore checked against the one at the bar's value, not against 5.
        QCOMPARE(dialog.SelectedSection(), dialog.SectionAt(bar->value()));
    }

    void autostartEntryFollowsTheBox()
    {
        // Clears any entry left behind by an earlier run, so the entry found below comes from this
        // save.
        OsAutoStart::Remove("ROZAruruv");
        CSystemConfig dialog;
        Child<QCheckBox>(&dialog, "ckbAutoStart")->setChecked(true);
        QVERIFY(dialog.SaveConfig());
        QFile entry(QString::fromStdString(OsAutoStart::EntryPath("ROZAruruv")));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The program path holds a space, so the Exec line must quote it.
        QVERIFY(entry.readAll().contains("Exec=\"/opt/korvel/bin/Korvel VMS\""));
        entry.close();
        QCOMPARE(Value(Config(), "Basic/AutoPower").toString(), QString("true"));
        Child<QCheckBox>(&dialog, "ckbAutoStart")->setChecked(false);
        QVERIFY(dialog.SaveConfig());
        // With the box unticked, the save removes the entry.
        QVERIFY(!OsAutoStart::IsSet("ROZAruruv"));
        // Removing an absent entry is no failure.
        QVERIFY(dialog.SaveConfig());
    }

    void aFailedWriteIsReportedNotPraised()
    {
        CSystemConfig dialog;
        // A folder where the file belongs: nothing can be written there.
        QVERIFY(QFile::remove(Config()));
        // A folder with the settings file's name means the file cannot be opened for writing.
        QVERIFY(QDir().mkpath(Config()));
        Child<QLineEdit>(&dialog, "linePort")->setText(QStringLiteral("1234"));
        QVERIFY(!dialog.SaveConfig());
        // The running program has the values all the same.
        QCOMPARE(CAppContext::GetInstance()->m_strDevicePort, QString("1234"));
        // Apply answers a failed write with the failure toast, not the success one.
        Child<QPushButton>(&dialog, "btnApple")->click();
        QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config could not be saved."));

        // While the scope lives, the seam answers the dialogs the code opens: answerPath supplies
        // the chosen path, and answerResult supplies a box's result.
        CDialogSeam::Scope seam;
        // The backup's target is the same folder, so writing the backup fails too.
        CDialogSeam::answerPath(Config()); // the folder
        Child<QPushButton>(&dialog, "btnBackup")->click();
        QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config is buckup failed."));
    }

    // Values typed into every text field that together make "Config.ini" larger than the start
    // reads: Apply writes nothing and tells why; the running program keeps its settings.
    void aSaveTheNextStartWouldPutAsideIsNotWritten()
    {
        const QByteArray before = ReadAll(Config());
        CSystemConfig dialog;
        dialog.show();
        // 32767 euro signs take three UTF-8 bytes each, 98301 bytes per field; that is the figure
        // the box is expected to name for Alarm/Alarm_Alarm.
        const QString big(32767, QChar(0x20ac)); // three bytes each in the file
        auto *types = Child<QComboBox>(&dialog, "cmbAlarmType");
        // Each alarm type is selected in turn, so every sound code gets its own large path.
        for (int i = 0; i < types->count(); ++i) {
            types->setCurrentIndex(i);
            Child<QLineEdit>(&dialog, "lineSoundPath")->setText(big);
        }
        for (const char *name : {"linePort", "lineUserName", "linePassWord", "linePicturePath", "lineHandleRdPath",
                                 "lineRemoteRdPath", "lineBackupRdPath"})
            Child<QLineEdit>(&dialog, name)->setText(big);
        CDialogSeam::Scope seam;
        // Answers the information box that explains the refusal.
        CDialogSeam::answerResult(1);
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnApple"), Qt::LeftButton);

        // Nothing is written, not even a part of the file.
        QCOMPARE(ReadAll(Config()), before);
        QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config could not be saved."));
        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(QStringLiteral("more than the %1 bytes").arg(AppStartup::kMaxConfigBytes)),
                 qPrintable(shown[0].text));
        QVERIFY2(shown[0].text.contains(QStringLiteral("\nAlarm/Alarm_Alarm: 98301 bytes")), qPrintable(shown[0].text));
        // The picture path from init's empty state stays empty: the refused Apply does not reach
        // the context.
        QVERIFY(CAppContext::GetInstance()->m_strPicturePath.isEmpty());
        QVERIFY(dialog.isVisible());
    }

    // A backup whose values each fit, restored beside a large value of another group: the file
    // would be larger than the start reads. Nothing is restored, not even into the dialog, and the
    // longest values are named wherever they are.
    void aRestoreOverTheFileBoundChangesNothing()
    {
        // One installed value of 960000 bytes outside the dialog's groups leaves little room under
        // the bound for the values a restore brings.
        const QByteArray installed =
            "[Login]\nFirst=false\n[System]\nLanguage=English\n[About]\nName=" + QByteArray(960000, 'n') + "\n";
        QVERIFY(UseDataDir(m_data, installed));
        const QString file = m_data + QStringLiteral("/backup.ini");
        QByteArray backup("[VMS]\nConfigType=SystemConfig\n[Storage]\n");
        // Each path is "/" plus 32000 bytes, 32001 in all. Each fits on its own, but together with
        // About/Name they push the file past the bound.
        for (const char *key : {"PicturePath", "HandleRecordPath", "RemoteRecordPath", "BackupRecordPath"})
            backup += QByteArray(key) + "=/" + QByteArray(32000, 'p') + "\n";
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(backup);
        out.close();

        CSystemConfig dialog;
        dialog.show();
        // The dialog's values are written out before the restore, so they can be compared with its
        // values afterwards and show that no control changed.
        ChangeEverything(dialog, QStringLiteral("/mine"));
        const QString shownBefore = m_data + QStringLiteral("/shown before.ini");
        QVERIFY(dialog.WriteBackup(shownBefore));
        CDialogSeam::Scope seam;
        CDialogSeam::answerPath(file);
        CDialogSeam::answerResult(1);
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnRestore"), Qt::LeftButton);
        // The restore reads its file off the GUI thread, so the test waits until it has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsRestoring(), 30000);

        QCOMPARE(ReadAll(Config()), installed);
        QVERIFY(dialog.isVisible());
        QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config is restore failed."));
        const QString shownAfter = m_data + QStringLiteral("/shown after.ini");
        QVERIFY(dialog.WriteBackup(shownAfter));
        QCOMPARE(AllValues(shownAfter), AllValues(shownBefore));
        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        // Two shown: first the file dialog, then the information box.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].className, QString("CInformation"));
        // The box lists sizes per key; the installed value comes first and one of the restored
        // paths follows it.
        QVERIFY2(shown[1].text.contains(QStringLiteral("\nAbout/Name: 960000 bytes\nStorage/BackupRecordPath: 32001")),
                 qPrintable(shown[1].text));
    }

    // Every text setting given characters beyond the Basic Multilingual Plane by its own road (a
    // folder or sound through its browse button, a device default typed): the settings file would
    // drop them, so Apply writes nothing, names the field and gives it the focus; the running
    // program keeps what it had.
    void aTextTheFileCannotKeepIsRefusedAtItsField_data()
    {
        // Each row names the field, the label naming it, the alarm code for a sound row or -1, and
        // the key expected in the refusal.
        QTest::addColumn<QString>("field"); // the control's object name
        QTest::addColumn<QString>("label"); // the label naming it
        QTest::addColumn<int>("sound");     // the alarm type of a sound, else -1
        QTest::addColumn<QString>("key");   // its key in the file
        const char *const texts[][4] = {
            {"picture folder", "linePicturePath", "labPicturePath", "Storage/PicturePath"},
            {"manual record folder", "lineHandleRdPath", "labHandleRdPath", "Storage/HandleRecordPath"},
            {"device record folder", "lineRemoteRdPath", "labRemoteRdPath", "Storage/RemoteRecordPath"},
            {"time and alarm record folder", "lineBackupRdPath", "labBackupRdPath", "Storage/BackupRecordPath"},
            {"device port", "linePort", "labPort", "Device/Port"},
            {"device user", "lineUserName", "labUserName", "Device/UserName"},
            {"device password", "linePassWord", "labPassWord", "Device/PassWord"}};
        for (const auto &text : texts)
            QTest::newRow(text[0]) << QString(text[1]) << QString(text[2]) << -1 << QString(text[3]);
        // One row for every alarm code the dialog lists; each sound has the key Alarm/ followed by
        // the code's sound key.
        for (int code : CAlarmTypes::SettingsCodes())
            QTest::newRow(qPrintable(QStringLiteral("sound of %1").arg(CAlarmTypes::SoundKey(code))))
                << "lineSoundPath"
                << "labSoundPath" << code << QStringLiteral("Alarm/") + QLatin1String(CAlarmTypes::SoundKey(code));
    }
    void aTextTheFileCannotKeepIsRefusedAtItsField()
    {
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(int, sound);
        QFETCH(QString, key);
        // Four UTF-8 bytes make one character outside the Basic Multilingual Plane, held in the
        // QString as two UTF-16 units.
        const QString emoji = QString::fromUtf8("\xf0\x9f\x93\xb9");
        const QByteArray before = ReadAll(Config());
        CAppContext *c = CAppContext::GetInstance();
        // Every text the running program holds, all sounds included, so the final check shows that
        // the refused Apply changed none of them.
        const auto running = [c] {
            QStringList texts{c->m_strPicturePath,      c->m_strHandleRecordPath, c->m_strRemoteRecordPath,
                              c->m_strBackupRecordPath, c->m_strDevicePort,       c->m_strDeviceUser,
                              c->m_strDevicePassword};
            for (const QString &sound : c->m_strAlarmSound)
                texts << sound;
            return texts;
        };
        const QStringList runningBefore = running();
        CSystemConfig dialog;
        dialog.show();
        // The window must be active for the clicks and typing below to give the field focus.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        CDialogSeam::Scope seam;
        auto *line = Child<QLineEdit>(&dialog, qPrintable(field));
        QString name = Child<QLabel>(&dialog, qPrintable(label))->text();
        // Strips a trailing colon and the spaces around it from the label, since the message names
        // the field without them.
        name.remove(QRegularExpression(QStringLiteral("\\s*:\\s*$")));
        // Folder and sound fields are filled through their browse buttons; the device fields are
        // typed into.
        if (auto *path = qobject_cast<CFileLineEdit *>(line)) {
            // The folder or sound chosen in the file dialog.
            QString chosen = m_data + QStringLiteral("/rec-") + emoji + QStringLiteral("-yard");
            if (sound >= 0) {
                auto *types = Child<QComboBox>(&dialog, "cmbAlarmType");
                types->setCurrentIndex(types->findData(sound));
                // A sound is named by its label followed by its alarm type's text in parentheses,
                // since one field serves every type.
                name = QStringLiteral("%1 (%2)").arg(name, CAlarmTypes::SettingsText(sound));
                chosen += QStringLiteral(".wav");
                // Creates the chosen sound file, so the path the seam returns names a file that
                // exists.
                QFile wav(chosen);
                QVERIFY(wav.open(QIODevice::WriteOnly));
            }
            CDialogSeam::answerPath(chosen);
            QTest::mouseClick(path->browseButton(), Qt::LeftButton);
            QCOMPARE(line->text(), chosen);
        } else {
            // Typed: the device defaults take typing once their box is ticked.
            QTest::mouseClick(Child<QCheckBox>(&dialog, "ckbAutoFill"), Qt::LeftButton);
            QVERIFY(line->isEnabled());
            QTest::mouseClick(line, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), line);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cam"));
            // The character goes in as one key event that carries the whole text.
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, emoji, Qt::NoModifier);
            QCOMPARE(line->text(), QStringLiteral("cam") + emoji);
        }
        CDialogSeam::answerResult(1);
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnApple"), Qt::LeftButton);

        QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config could not be saved."));
        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        // Browsed fields show the file dialog and then the box; typed fields show only the box.
        QCOMPARE(shown.size(), qobject_cast<CFileLineEdit *>(line) ? 2 : 1); // the file dialog, then the box
        QCOMPARE(shown.last().className, QString("CInformation"));
        QCOMPARE(
            shown.last().text,
            Tr("Main.%1 holds characters that the settings file cannot keep (emoji, for example); nothing was saved.")
                .arg(name));
        QVERIFY(dialog.isVisible());
        // The refusal moves focus to the field that holds the character.
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(line));
        QCOMPARE(ReadAll(Config()), before);
        QCOMPARE(running(), runningBefore);
        // A backup of the same would not be restored as it is: it is refused too.
        const QString backup = m_data + QStringLiteral("/backup.ini");
        // WriteBackup refuses the same text and reports its key through the Result, and no backup
        // file is created.
        ConfigWrite::Result refused;
        QVERIFY(!dialog.WriteBackup(backup, &refused));
        QCOMPARE(refused.key, key);
        QVERIFY(!QFileInfo::exists(backup));
    }

    // No temporary folder can be made: the file the save would write cannot be judged beforehand,
    // and the save is refused, not waved through.
    void aSaveThatCannotBeJudgedIsRefused()
    {
        const QByteArray before = ReadAll(Config());
        CSystemConfig dialog;
        dialog.show();
        Child<QLineEdit>(&dialog, "linePort")->setText(QStringLiteral("1234"));
        // A regular file is named as the temporary folder, so no temporary folder can be created
        // under it.
        const QString notAFolder = m_data + QStringLiteral("/not-a-folder");
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The old TMPDIR is kept, and put back before any check runs, because a failing QCOMPARE
        // returns at once and would otherwise leave TMPDIR pointing at the file.
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", notAFolder.toUtf8());
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(1);
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnApple"), Qt::LeftButton);
        if (tmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmp);

        QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config could not be saved."));
        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(QStringLiteral("Config.ini could not be checked before it was written")),
                 qPrintable(shown[0].text));
        QCOMPARE(ReadAll(Config()), before);
        // Unlike a failed write, a save that cannot be checked does not reach the running program
        // either.
        QVERIFY(CAppContext::GetInstance()->m_strDevicePort.isEmpty());
    }

    void applyAndSaveShowTheSuccessToast()
    {
        CSystemConfig dialog;
        dialog.show();
        // Apply saves and keeps the dialog open; Save on the next lines saves and closes it.
        Child<QPushButton>(&dialog, "btnApple")->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config is saved successfully."));
        Child<QPushButton>(&dialog, "btnSave")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config is saved successfully."));
    }

    void backupRestoredIntoAFreshInstallation()
    {
        // The backup is put in m_dir, not in the data folder, so it is still there after init()
        // moves to a new folder.
        const QString backup = m_dir.filePath(QStringLiteral("SystemConfig.ini"));
        QMap<QString, QString> saved;
        {
            CSystemConfig dialog;
            ChangeEverything(dialog, QStringLiteral("/pictures"));
            CDialogSeam::Scope seam;
            CDialogSeam::answerPath(backup);
            Child<QPushButton>(&dialog, "btnBackup")->click();
            QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config is buckup successfully."));
            // The file dialog is opened at a directory named SystemConfig.
            QCOMPARE(CDialogSeam::shown().value(0).directory, QString("SystemConfig"));
            // The backup changed nothing of the running program or its file.
            QVERIFY(CAppContext::GetInstance()->m_strPicturePath.isEmpty());
            QVERIFY(Value(Config(), "Storage/PicturePath").isNull());
            QVERIFY(dialog.SaveConfig());
            // The values saved on disk, without the keys that belong to the installation rather
            // than to the dialog, are what the fresh install must match after the restore.
            saved = AllValues(
                Config(), {QStringLiteral("Login/First"), QStringLiteral("Login/User"), QStringLiteral("About/Name")});
        }
        QCOMPARE(Value(backup, "VMS/ConfigType").toString(), QString("SystemConfig"));

        // A fresh installation: nothing set.
        init();
        QVERIFY(UseDataDir(m_data));
        CSystemConfig fresh;
        fresh.show();
        CDialogSeam::Scope seam;
        CDialogSeam::answerPath(backup);
        Child<QPushButton>(&fresh, "btnRestore")->click();
        // A successful restore saves and closes the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(!fresh.isVisible(), 30000);
        QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config is restore successfully."));
        QCOMPARE(AllValues(Config(), {QStringLiteral("Login/First")}), saved);
        QCOMPARE(CAppContext::GetInstance()->m_strPicturePath, QString("/pictures"));
    }

    // Each refusal says why, not only that the restore failed.
    void damagedOrForeignBackupsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The reason expected after the file's path in the box; an empty reason means only the
        // toast is shown.
        QTest::addColumn<QString>("told"); // after the file's name; empty: nothing but the toast
        QTest::newRow("no marker") << QByteArray("[Storage]\nPicturePath=/evil\n")
                                   << "is no backup of the system configuration";
        QTest::newRow("marker of another case")
            << QByteArray("[VMS]\nConfigType=systemconfig\n[Storage]\nPicturePath=/evil\n")
            << "is no backup of the system configuration";
        // The length is given as 31 because the literal holds NUL bytes, and a QByteArray built
        // from a char pointer alone would stop at the first one.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\x13[VMS\nConfigType\x00=SystemConfig\n", 31)
                                        << "is damaged: it cannot be read as a settings file";
        // A lone 0xE9 byte is not valid UTF-8.
        QTest::newRow("not UTF-8") << QByteArray("[VMS]\nConfigType=SystemConfig\n[Storage]\nPicturePath=/caf\xe9\n")
                                   << "is damaged: it cannot be read as a settings file";
        // Empty content is the row's cue to make the path a folder.
        QTest::newRow("a folder") << QByteArray() << "is not a regular file";
        // Far larger than any backup: refused before it is read, the marker at its start included.
        const QByteArray large = QByteArray("[VMS]\nConfigType=SystemConfig\n[Storage]\nPicturePath=/evil\n")
            + QByteArray("; padding\n").repeated(110000);
        QTest::newRow("over 1 MiB") << large
                                    << QStringLiteral(
                                           "is %1 bytes long, more than the %2 bytes a settings file may have")
                                           .arg(large.size())
                                           .arg(AppStartup::kMaxConfigBytes);
        // With "cancel", no file is written and the file dialog answers an empty path, as if the
        // operator had closed it.
        QTest::newRow("cancelled") << QByteArray("cancel") << QString();
    }
    void damagedOrForeignBackupsAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, told);
        const QString file = m_data + QStringLiteral("/foreign.ini");
        // Sets up the path: a folder for empty content, nothing at all for the cancel row, and a
        // written file for every other row.
        if (content.isEmpty()) {
            QVERIFY(QDir().mkpath(file));
        } else if (content != "cancel") {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        const QMap<QString, QString> before = AllValues(Config());
        CSystemConfig dialog;
        dialog.show();
        Child<QLineEdit>(&dialog, "linePicturePath")->setText(QStringLiteral("/mine"));
        CDialogSeam::Scope seam;
        CDialogSeam::answerPath(content == "cancel" ? QString() : file);
        Child<QPushButton>(&dialog, "btnRestore")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsRestoring(), 30000);
        QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config is restore failed."));
        QStringList boxes;
        // Only modal entries count as boxes; the file dialog's entry is left out.
        for (const CDialogSeam::Shown &shown : CDialogSeam::shown()) {
            if (shown.kind == CDialogSeam::Modal)
                boxes << shown.text;
        }
        if (told.isEmpty())
            QCOMPARE(boxes, QStringList());
        else
            QCOMPARE(boxes,
                     QStringList() << Tr("Main.The system config could not be restored:") + QLatin1Char('\n')
                             + QDir::toNativeSeparators(file) + QLatin1Char(' ') + told + QLatin1Char('.'));
        QVERIFY(dialog.isVisible());
        // A refused restore leaves the operator's typing in the field.
        QCOMPARE(Child<QLineEdit>(&dialog, "linePicturePath")->text(), QString("/mine"));
        QCOMPARE(AllValues(Config()), before);
        QVERIFY(CAppContext::GetInstance()->m_strPicturePath.isEmpty());
    }

    // The file is read off the GUI thread: the click returns at once, the dialog stays open and
    // answering with its busy sign, and the backup is applied only once it is read.
    void aRestoreIsReadWhileTheDialogAnswers()
    {
        const QString file = WriteLargeBackup();
        CSystemConfig dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const QMap<QString, QString> before = AllValues(Config());
        CDialogSeam::Scope seam;
        CDialogSeam::answerPath(file);
        Child<QPushButton>(&dialog, "btnRestore")->click();

        // Straight after the click the read is still running: the dialog is open, shows its busy
        // sign and cannot start a second restore.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.IsRestoring());
        QVERIFY(Child<QWidget>(&dialog, "restoreBusy")->isVisible());
        QVERIFY(!Child<QPushButton>(&dialog, "btnRestore")->isEnabled());
        // The operator can go on typing while the file is read; nothing is applied or saved yet.
        auto *pictures = Child<QLineEdit>(&dialog, "linePicturePath");
        // Typing is possible while the file is read, and nothing reaches the file during that
        // time.
        pictures->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("/mine"));
        QCOMPARE(pictures->text(), QString("/mine"));
        QCOMPARE(AllValues(Config()), before);

        // Once the read ends the backup is applied and saved, and the dialog closes. The restore
        // replaces the text typed meanwhile with "/restored".
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 60000);
        QVERIFY(!dialog.IsRestoring());
        QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config is restore successfully."));
        QCOMPARE(pictures->text(), QString("/restored"));
        QCOMPARE(Value(Config(), "Storage/PicturePath").toString(), QString("/restored"));
    }

    // Closed or gone before its file is read, the dialog restores nothing and nothing is left
    // to reach it.
    void aDialogClosedDuringARestoreRestoresNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "close";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("deleted") << "deleted";
    }
    void aDialogClosedDuringARestoreRestoresNothing()
    {
        QFETCH(QString, how);
        const QString file = WriteLargeBackup();
        const QMap<QString, QString> before = AllValues(Config());
        // Held in a unique_ptr so the "deleted" row can destroy the dialog while its read is still
        // running.
        std::unique_ptr<CSystemConfig> dialog(new CSystemConfig);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        CDialogSeam::Scope seam;
        CDialogSeam::answerPath(file);
        Child<QPushButton>(dialog.get(), "btnRestore")->click();
        QVERIFY(dialog->IsRestoring());
        if (how == QLatin1String("deleted")) {
            dialog.reset();
        } else if (how == QLatin1String("escape")) {
            Child<QLineEdit>(dialog.get(), "linePicturePath")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(Child<QToolButton>(dialog.get(), "close"), Qt::LeftButton);
        }
        // Closing by button or Escape ends the restore at once: the busy sign goes away and the
        // restore button is enabled again.
        if (dialog) {
            QVERIFY(!dialog->isVisible());
            QVERIFY(!dialog->IsRestoring());
            QVERIFY(!Child<QWidget>(dialog.get(), "restoreBusy")->isVisible());
            QVERIFY(Child<QPushButton>(dialog.get(), "btnRestore")->isEnabled());
        }
        // The read ends on its own; what it found reaches nobody.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(TakeToasts(), QStringList());
        QCOMPARE(AllValues(Config()), before);
        QVERIFY(CAppContext::GetInstance()->m_strPicturePath.isEmpty());
        if (dialog) {
            QVERIFY(!dialog->isVisible());
            // The restore's "/restored" never reaches the field of a dialog that was closed.
            QCOMPARE(Child<QLineEdit>(dialog.get(), "linePicturePath")->text(), QString());
        }
    }

    void outOfRangeValuesOfARestoreKeepTheOldOnes()
    {
        const QString file = m_data + QStringLiteral("/odd.ini");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Each value lies outside what its control offers.
        out.write("[VMS]\nConfigType=SystemConfig\n[Basic]\nInit=7\n[System]\nCheckDate=9\nLanguage=Klingon\n"
                  "CheckTime=25:99\n[Storage]\nPicture=2\nRecord=-1\nMiniLimitSpace=500\n");
        out.close();
        CSystemConfig dialog;
        // Known values are set first, so each one kept can be seen in the file after the save.
        Child<QComboBox>(&dialog, "cmbInit")->setCurrentIndex(1);
        Child<QComboBox>(&dialog, "cmbCheckTime")->setCurrentIndex(3);
        Child<QTimeEdit>(&dialog, "timeeditCheckTime")->setTime(QTime(6, 30));
        Child<QRadioButton>(&dialog, "rdbBMP")->setChecked(true);
        Child<QRadioButton>(&dialog, "rdbAVi")->setChecked(true);
        Child<QSpinBox>(&dialog, "spbMinLimitSpace")->setValue(12);
        QVERIFY(dialog.ApplyBackup(file));
        QVERIFY(dialog.SaveConfig());
        QCOMPARE(Value(Config(), "Basic/Init").toString(), QString("1"));
        QCOMPARE(Value(Config(), "System/CheckDate").toString(), QString("3"));
        // The rejected time 25:99 leaves the 06:30 set above.
        QCOMPARE(Value(Config(), "System/CheckTime").toString(), QString("06:30"));
        QCOMPARE(Value(Config(), "System/Language").toString(), QString("English"));
        QCOMPARE(Value(Config(), "Storage/Picture").toString(), QString("1"));
        // Record -1 is rejected, and AVI is written as 1.
        QCOMPARE(Value(Config(), "Storage/Record").toString(), QString("1"));
        QCOMPARE(Value(Config(), "Storage/MiniLimitSpace").toString(), QString("12"));
        // No placeholder -1 is written for any key; unset log retentions are not written at all.
        for (const QString &value : AllValues(Config()))
            QVERIFY2(value != QStringLiteral("-1"), qPrintable(value));
    }

    // A value that does not read whole or lies outside its control's range is not applied: the
    // setting keeps what it was, the operator is told which, and the rest of the backup is restored.
    void unreadableValuesOfARestoreAreKeptAndTold_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // as the file holds it
        QTest::addColumn<QString>("kept");     // what "Config.ini" holds after the restore
        // Each kept value is the one ChangeEverything sets for that key before the restore.
        QTest::newRow("retention with a unit") << "Logs/AlarmLogSaveTime" << QByteArray("60 days") << "30";
        // The literal is split so the hex escape ends after 01; otherwise "\x010" would read as
        // one byte, 0x10.
        QTest::newRow("retention with a control character") << "Logs/AlarmLogSaveTime"
                                                            << QByteArray("6\x01"
                                                                          "0")
                                                            << "30";
        QTest::newRow("empty retention") << "Logs/AlarmLogSaveTime" << QByteArray() << "30";
        QTest::newRow("retention past its range") << "Logs/SystemLogSaveTime" << QByteArray("100") << "7";
        QTest::newRow("negative retention") << "Logs/SystemLogSaveTime" << QByteArray("-1") << "7";
        QTest::newRow("space past its range") << "Storage/MiniLimitSpace" << QByteArray("500") << "12";
        QTest::newRow("a fraction") << "Storage/HandlePackInterval" << QByteArray("4.5") << "45";
        QTest::newRow("hexadecimal") << "Storage/TimePackInterval" << QByteArray("0x10") << "60";
        QTest::newRow("no such page") << "Basic/Init" << QByteArray("7") << "2";
        QTest::newRow("replay time in words") << "Basic/ReplayTime" << QByteArray("ten") << "15";
        QTest::newRow("no such day") << "System/CheckDate" << QByteArray("9") << "7";
        QTest::newRow("no such time") << "System/CheckTime" << QByteArray("25:99") << "09:05";
        QTest::newRow("no such picture type") << "Storage/Picture" << QByteArray("2") << "1";
        QTest::newRow("no such record type") << "Storage/Record" << QByteArray("-1") << "2";
    }
    void unreadableValuesOfARestoreAreKeptAndTold()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, kept);
        const QString file = m_data + QStringLiteral("/bad value.ini");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const QStringList parts = key.split(QLatin1Char('/'));
        // The marker, one valid PicturePath, and the single bad key in its own group.
        out.write("[VMS]\nConfigType=SystemConfig\n[Storage]\nPicturePath=/restored\n[" + parts[0].toLatin1() + "]\n"
                  + parts[1].toLatin1() + "=" + value + "\n");
        out.close();

        CSystemConfig dialog;
        dialog.show();
        ChangeEverything(dialog, QStringLiteral("/mine"));
        CDialogSeam::Scope seam;
        CDialogSeam::answerPath(file);
        CDialogSeam::answerResult(1);
        Child<QPushButton>(&dialog, "btnRestore")->click();
        // One unreadable value does not stop the rest: the restore succeeds and the dialog closes.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 30000);
        QCOMPARE(TakeToasts(), QStringList() << Tr("Main.System config is restore successfully."));
        QCOMPARE(Value(Config(), qPrintable(key)).toString(), kept);
        QCOMPARE(Value(Config(), "Storage/PicturePath").toString(), QString("/restored"));
        // The next purge keeps what the operator had set.
        QCOMPARE(CAppContext::GetInstance()->m_nAlarmLogSaveTime.load(), 30);
        QCOMPARE(CAppContext::GetInstance()->m_nSystemLogSaveTime.load(), 7);

        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].className, QString("CInformation"));
        QString printed = QString::fromUtf8(value);
        // The control character shows as U+FFFD in the box.
        printed.replace(QChar(1), QChar::ReplacementCharacter);
        QCOMPARE(shown[1].text,
                 Tr("Main.These values of the backup could not be read and were kept as they were:")
                     + QStringLiteral("\n%1 = \"%2\"").arg(key, printed));
    }

    void aBackupOfOnlyTheMarkerClearsTheSettings()
    {
        const QString file = m_data + QStringLiteral("/marker.ini");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[VMS]\nConfigType=SystemConfig\n");
        out.close();
        CSystemConfig dialog;
        ChangeEverything(dialog, QStringLiteral("/p"));
        // The marker alone is a valid backup, and every setting missing from it falls back to its
        // empty or zero value.
        QVERIFY(dialog.ApplyBackup(file));
        const SystemConfigValues v = dialog.CurrentValues();
        QVERIFY(!v.autoLogin && !v.timeCheck && !v.overwrite && !v.fullScreen && !v.deviceAutoFill);
        QCOMPARE(v.initPage, 0);
        // The first replay entry stands for 1 minute.
        QCOMPARE(v.replayMinutes, 1);
        QCOMPARE(v.pictureFormat, 0);
        QCOMPARE(v.recordFormat, 0);
        // The check time keeps the 09:05 set before the restore, while the other values are
        // cleared.
        QCOMPARE(v.timeCheckTime, QString("09:05"));
        QVERIFY(v.picturePath.isEmpty() && v.devicePort.isEmpty() && v.alarmSound[5].isEmpty());
        QCOMPARE(v.minFreeSpace, 0);
    }

    void unsetLogRetentionsStayUnset()
    {
        CAppContext *c = CAppContext::GetInstance();
        // Init's file has no Logs group, so the retention is -1, which means unset.
        QCOMPARE(c->m_nAlarmLogSaveTime.load(), -1); // no such key in the file
        {
            CSystemConfig dialog;
            // An unset retention shows as 0 in its spin box.
            QCOMPARE(Child<QSpinBox>(&dialog, "spbAlarmLogSV")->value(), 0);
            QVERIFY(dialog.SaveConfig());
        }
        // An untouched dialog does not turn "keep every row" into "keep none".
        QVERIFY(Value(Config(), "Logs/AlarmLogSaveTime").isNull());
        QVERIFY(Value(Config(), "Logs/SystemLogSaveTime").isNull());
        QCOMPARE(c->m_nAlarmLogSaveTime.load(), -1);
        QCOMPARE(c->m_nSystemLogSaveTime.load(), -1);
        // A restore without them leaves them unset; one with them sets them, 0 included.
        const QString file = m_data + QStringLiteral("/logs.ini");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Only the system retention is given, and it is 0.
        out.write("[VMS]\nConfigType=SystemConfig\n[Logs]\nSystemLogSaveTime=0\n");
        out.close();
        CSystemConfig dialog;
        QVERIFY(dialog.ApplyBackup(file));
        QVERIFY(dialog.SaveConfig());
        QVERIFY(Value(Config(), "Logs/AlarmLogSaveTime").isNull());
        // A 0 from a backup is written and held, unlike the 0 an untouched spin box shows.
        QCOMPARE(Value(Config(), "Logs/SystemLogSaveTime").toString(), QString("0"));
        QCOMPARE(c->m_nSystemLogSaveTime.load(), 0);
        // The operator's own choice is written.
        Child<QSpinBox>(&dialog, "spbAlarmLogSV")->setValue(14);
        QVERIFY(dialog.SaveConfig());
        QCOMPARE(Value(Config(), "Logs/AlarmLogSaveTime").toString(), QString("14"));
    }

    void aBackupOverAnIniFileKeepsItsOtherSections()
    {
        const QString file = m_data + QStringLiteral("/shared.ini");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // A group that is not the dialog's, already in the file the backup is written into.
        out.write("[Other]\nKeep=yes\n");
        out.close();
        CSystemConfig dialog;
        QVERIFY(dialog.WriteBackup(file));
        QCOMPARE(Value(file, "Other/Keep").toString(), QString("yes"));
        QCOMPARE(Value(file, "VMS/ConfigType").toString(), QString("SystemConfig"));
    }

    void aNewLanguageIsOnDiskBeforeTheRestartIsAsked()
    {
        // The running language is made different from the one the dialog saves, so the save counts
        // as a change of language.
        CAppContext::GetInstance()->m_strLanguage = QStringLiteral("Deutsch");
        CSystemConfig dialog;
        QString onDisk;
        int asked = 0;
        // The slot reads the file at the moment the restart is asked for, which is what a new
        // process would see.
        connect(&dialog, &CSystemConfig::sig_RestartApplication, this, [&] {
            ++asked;
            // What a new process would read now.
            onDisk = Value(Config(), "System/Language").toString();
        });
        QVERIFY(dialog.SaveConfig());
        QCOMPARE(asked, 1);
        QCOMPARE(onDisk, QString("English"));
        // The language is held now: a second save asks nothing.
        QVERIFY(dialog.SaveConfig());
        // After the first save the running language matches the saved one, so no restart is asked
        // again.
        QCOMPARE(asked, 1);
    }
};

// QTEST_MAIN provides main() with the application object these widget tests need.
QTEST_MAIN(TestSystemConfig)
#include "TestSystemConfig.moc"

/*
 * Carries out the first-run set-up without a screen. It offers the question lists, the answer
 * checks a set-up screen can run first, and the alarm sound paths for a language. Apply first
 * keeps copies of any non-empty role, user and device store, and stops if a copy fails. It then
 * creates fresh role, user, view and device stores holding the administrator, and only when all of
 * them succeed does it write every "Config.ini" key in a single write. Complete is meant to follow
 * a successful Apply: it rereads the configuration and, with automatic login, admits the
 * administrator.
 */
#include "pages/users/FirstRunSetup.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/ConfigWrite.h"
#include "app/StoreDamageReport.h"
#include "model/RoleInfoRecord.h"
#include "model/StoreResult.h"
#include "model/UserInfoRecord.h"
#include "model/UserRights.h"
#include "model/XMLDeviceInfo.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLUserInfo.h"
#include "model/XMLViewInfo.h"
#include "pages/users/LoginSettings.h"
#include "pages/users/UserLogin.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSettings>

namespace {
// Each row pairs an "Alarm/..." settings key with the file name, leading slash included, used for
// a language with its own sounds; this order is the order AlarmSounds returns and Apply writes.
const char *const kAlarmKeys[10][2] = {
    {"Alarm/Alarm_Motion", "/motion detect.wav"}, {"Alarm/Alarm_Shelter", "/video shelter.wav"},
    {"Alarm/Alarm_Lost", "/video lost.wav"},      {"Alarm/Alarm_Analyze", "/analyze.wav"},
    {"Alarm/Alarm_VideoFace", "/face.wav"},       {"Alarm/Alarm_VideoHuman", "/human.wav"},
    {"Alarm/Alarm_Alarm", "/alarm sensor.wav"},   {"Alarm/Alarm_DiskFul", "/diskfull.wav"},
    {"Alarm/Alarm_DiskError", "/disk error.wav"}, {"Alarm/Alarm_Disconnect", "/disconnect.wav"},
};

// Only these two languages get a separate file for each alarm; any other gets "alarm sensor.wav"
// for all ten keys.
bool hasOwnSounds(const QString &language)
{
    return language == QLatin1String("Chinese") || language == QLatin1String("English");
}

// Answers are stored enciphered with the shared answer suffix and area, the same call
// PasswordRecovery::CheckAnswers makes on typed answers, so the two must stay in step.
QString answerText(const QString &answer)
{
    return UserRights::Encipher(answer, QString::fromLatin1(UserRights::kAnswerSuffix), UserRights::kAnswerArea);
}
} // namespace

QStringList FirstRunSetup::QuestionKeys(int list)
{
    static const char *const kLists[3][6] = {
        {"Login.What is your favorite children's book?", "Login.What was you dream job when you were young?",
         "Login.What was the color of your first car?", "Login.What was your nickname?",
         "Login.What is your favorite siger or band?", "Login.What is the name of your favorite film?"},
        {"Login.What was the first boss?", "Login.When is your father's birthday?",
         "Login.What was the name of your first pet?", "Login.What was the brand of your first cellphone?",
         "Login.When was the name of your first wlwmentary school?",
         "Login.What was the first thing you learned to cook?"},
        {"Login.What is the name of your favorite film?", "Login.Where did you go the first time you flew on a plane?",
         "Login.Where is your hometown?", "Login.What was your major in college?",
         "Login.When was your first time to go to work?", "Login.What is the name of your faxor favorite sports team?"},
    };
    QStringList keys;
    // Lists are numbered from 1; any other number, 0 included, gives an empty list rather than an
    // out-of-range read.
    if (list >= 1 && list <= 3) {
        for (const char *key : kLists[list - 1])
            keys << QString::fromLatin1(key);
    }
    return keys;
}

int FirstRunSetup::FirstEmptyAnswer(const Input &input)
{
    // Answers are checked in order, so with the first and third both empty the result is 0.
    for (int i = 0; i < 3; ++i) {
        if (input.answers[i].isEmpty())
            return i;
    }
    return -1;
}

int FirstRunSetup::FirstLongAnswer(const Input &input)
{
    for (int i = 0; i < 3; ++i) {
        // FitsStored is given the same answer suffix that answerText later enciphers with, so this
        // check matches what is written.
        if (!UserRights::FitsStored(input.answers[i], QString::fromLatin1(UserRights::kAnswerSuffix)))
            return i;
    }
    return -1;
}

QString FirstRunSetup::AnswerTooLongMessage()
{
    return CInitLanguage::GetInstance()->translate(QStringLiteral("Login.The answer is too long!"));
}

QString FirstRunSetup::SoundFolder(const QString &programDir, const QString &language)
{
    // Any language other than Chinese and English falls back to "else". The path is relative to
    // the program's folder: "/opt/app/bin" with English gives "/opt/app/sound/en".
    QString relative = QStringLiteral("../sound/else/");
    if (language == QLatin1String("Chinese"))
        relative = QStringLiteral("../sound/zh_cn/");
    else if (language == QLatin1String("English"))
        relative = QStringLiteral("../sound/en/");
    QDir dir(programDir);
    // QDir::cd fails when the folder does not exist; each alarm value in AlarmSounds is then just
    // the file name with its leading slash.
    return dir.cd(relative) ? dir.absolutePath() : QString();
}

QList<QPair<QString, QString>> FirstRunSetup::AlarmSounds(const QString &programDir, const QString &language)
{
    const QString folder = SoundFolder(programDir, language);
    const bool ownFiles = hasOwnSounds(language);
    QList<QPair<QString, QString>> sounds;
    for (const auto &entry : kAlarmKeys) {
        // For example, French with Alarm_Motion gives the folder followed by "/alarm sensor.wav".
        const QString file = QString::fromLatin1(ownFiles ? entry[1] : "/alarm sensor.wav");
        sounds.append({QString::fromLatin1(entry[0]), folder + file});
    }
    return sounds;
}

QStringList FirstRunSetup::Apply(const Input &input, const QString &programDir, QString *why)
{
    QStringList failed;
    // The administrator's right and enciphered password are derived once and reused for the role,
    // the user and, with automatic login, "Login/PW".
    const QString admin = UserRights::AdminName();
    const QString right = UserRights::StoredMenuMask(UserRights::kAllMenuRights, admin);
    const QString password = UserRights::Encipher(input.password, admin);

    // A set-up run again over a folder in use (Login/First set back to "true") starts the stores
    // afresh: what they held is kept beside them first, and refused if it cannot be.
    const QString dataDir = CAppContext::GetInstance()->m_strDataDir;
    // Without a data folder there is no device store to keep, and "data.xml" is reported failed
    // further down.
    const QString dataFile = dataDir.isEmpty() ? QString() : dataDir + QStringLiteral("/data.xml");
    for (const QString &file : {XMLRoleInfo::FilePath(), XMLUserInfo::FilePath(), dataFile}) {
        // A missing file has size 0 here, so only stores that hold data are copied.
        if (file.isEmpty() || QFileInfo(file).size() == 0)
            continue;
        const QString copy = StoreDamageReport::KeepCopy(file, QStringLiteral(".before-setup"));
        StoreDamageReport::Note(file, copy, false);
        if (copy.isEmpty())
            failed << QFileInfo(file).fileName();
    }
    // Returning before any store is recreated leaves the old stores untouched when a copy could
    // not be made.
    if (!failed.isEmpty())
        return failed;

    const RoleInfoRecord role{admin, right, admin + QStringLiteral(" role"), {}};
    // Role and user failures are collected rather than returned at once, so the caller learns
    // every failed store in one list.
    if (XMLRoleInfo::CreateDefaultFile() != STORE_OK || XMLRoleInfo::AddRole(role) != STORE_OK)
        failed << QStringLiteral("roleinfo.xml");

    // The role store is new, so the role got id 1.
    const UserInfoRecord user{admin, password, 1, right, admin + QStringLiteral(" user"), {}};
    // An empty enciphered password marks the user store failed without the store being created.
    if (password.isEmpty() || XMLUserInfo::CreateDefaultFile() != STORE_OK || XMLUserInfo::AddUser(user) != STORE_OK)
        failed << QStringLiteral("userinfo.xml");

    // The view store reports no failed write: the first group read back tells.
    const QString viewGroup = CInitLanguage::GetInstance()->translate(QStringLiteral("ViewGroud"));
    XMLViewInfo::CreateDefaultFile();
    XMLViewInfo::AddGroup(viewGroup);
    QMap<QString, QString> viewGroups;
    XMLViewInfo::GetGroupList(viewGroups);
    // The group list must hold exactly one entry, key "0" with the translated group name; anything
    // else counts as a failed view store.
    if (viewGroups != QMap<QString, QString>{{QStringLiteral("0"), viewGroup}})
        failed << QStringLiteral("viewinfo.xml");

    // The device store reports through its own OK value rather than STORE_OK.
    if (dataDir.isEmpty() || XMLDeviceInfo::CreateDefaultFile(dataDir) != XMLDeviceInfo::OK)
        failed << QStringLiteral("data.xml");
    // Any store failure returns before "Config.ini" is touched, so "Login/First" keeps its old
    // value and the set-up runs again.
    if (!failed.isEmpty())
        return failed;

    // One write of the whole file: either every key below lands, "Login/First" = "false" with
    // them, or the file stays as it was.
    QString language;
    {
        // The language is read in its own scope, so this QSettings object is gone before
        // ConfigWrite writes the same file.
        QSettings ini(LoginSettings::ConfigPath(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        language = ini.value(QStringLiteral("System/Language")).toString();
    }
    ConfigWrite::Changes keys{ConfigWrite::Set(QStringLiteral("Login/First"), QStringLiteral("false"))};
    // Question i+1 and answer i+1 go to keys numbered 1 to 3; questions are stored as the text
    // given, answers only in enciphered form.
    for (int i = 0; i < 3; ++i)
        keys << ConfigWrite::Set(QStringLiteral("Login/Question%1").arg(i + 1), input.questions[i]);
    for (int i = 0; i < 3; ++i)
        keys << ConfigWrite::Set(QStringLiteral("Login/Answer%1").arg(i + 1), answerText(input.answers[i]));
    // The storage folders hang off the data folder: "/data" gives "/data/Picture",
    // "/data/HandleRecord" and so on.
    keys << ConfigWrite::Set(QStringLiteral("Storage/PicturePath"), dataDir + QStringLiteral("/Picture"))
         << ConfigWrite::Set(QStringLiteral("Storage/HandleRecordPath"), dataDir + QStringLiteral("/HandleRecord"))
         << ConfigWrite::Set(QStringLiteral("Storage/RemoteRecordPath"), dataDir + QStringLiteral("/RemoteRecord"))
         << ConfigWrite::Set(QStringLiteral("Storage/BackupRecordPath"), dataDir + QStringLiteral("/BackupRecordPath"));
    for (const auto &sound : AlarmSounds(programDir, language))
        keys << ConfigWrite::Set(sound.first, sound.second);
    if (input.autoLogin) {
        keys << ConfigWrite::Set(QStringLiteral("Login/User"), admin)
             << ConfigWrite::Set(QStringLiteral("Login/PW"), password)
             << ConfigWrite::Set(QStringLiteral("Login/RemeberPW"), QStringLiteral("true"))
             << ConfigWrite::Set(QStringLiteral("Login/AutoLogin"), QStringLiteral("true"));
    }
    const ConfigWrite::Result written = ConfigWrite::Write(LoginSettings::ConfigPath(), keys);
    // Only the "Config.ini" failure comes with a reason; store failures are returned as file names
    // alone.
    if (!written.Written()) {
        failed << QStringLiteral("Config.ini");
        if (why)
            *why = ConfigWrite::Reason(written);
    }
    return failed;
}

QString FirstRunSetup::FailureMessage(const QStringList &files, const QString &why)
{
    const QString message =
        CInitLanguage::GetInstance()
            ->translate(QStringLiteral("Login.The set-up could not be saved: %1 could not be written."))
            .arg(files.join(QStringLiteral(", ")));
    // The reason, when there is one, goes on a line of its own below the translated message.
    return why.isEmpty() ? message : message + QLatin1Char('\n') + why;
}

void FirstRunSetup::Complete(bool autoLogin, StoresReadInPart *readInPart)
{
    CAppContext *context = CAppContext::GetInstance();
    // The configuration is read again so the context sees what Apply just wrote.
    context->ReadConfig();
    // The flag is true exactly when no automatic login is made here.
    context->m_bFirstRunLogin = !autoLogin;
    if (autoLogin) {
        const QString admin = UserRights::AdminName();
        UserLogin::Admit(admin, UserRights::kAllMenuRights, UserRights::AdminChannelMap(), true, readInPart);
    }
}

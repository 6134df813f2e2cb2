// Makes the data folder of a runnable tree ready for the demo: the first-run set-up done with the
// given administrator password (when it has not been done), the settings the demo relies on (see
// ArmDemoSettings), then every unlocked device of the simulator's catalogue listed, so that after
// the login its live video is one double-click away and its alarms reach the event page.
//   demo_datadir <catalogue.xml> <administrator password>
// It lives in the tree's bin/ and works on the data folder beside it, as the program does.
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <cstdio>
#include <tinyxml.h>

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/ConfigWrite.h"
#include "model/CDataCenter.h"
#include "model/UserRights.h"
#include "model/XmlFileReader.h"
#include "pages/users/FirstRunSetup.h"
#include "pages/users/PasswordRules.h"

namespace {
// The adapter id of each device family, from the tree's adapter list.
QMap<QString, int> FamilyAdapters(const QString &programDir)
{
    QMap<QString, int> facs;
    TiXmlDocument doc;
    if (XmlFileReader::Load(programDir + QStringLiteral("/SDK/SDKInfo.xml"), &doc) != XmlFileReader::LOADED)
        return facs;
    TiXmlElement *net = doc.FirstChildElement("NetSDK");
    TiXmlElement *total = net ? net->FirstChildElement("Total") : nullptr;
    for (TiXmlElement *e = total ? total->FirstChildElement("NetSDKName") : nullptr; e;
         e = e->NextSiblingElement("NetSDKName")) {
        int fac = 0;
        if (e->Attribute("Info") && e->QueryIntAttribute("fac", &fac) == TIXML_SUCCESS)
            facs[QString::fromUtf8(e->Attribute("Info"))] = fac;
    }
    return facs;
}

// The administrator's password as the first-run screen takes it: its characters, then its rules.
// Why it is refused, empty when it is taken.
QString Refusal(const QString &password)
{
    const QRegularExpression characters(QRegularExpression::anchoredPattern(PasswordRules::CharacterPattern()));
    if (!characters.match(password).hasMatch())
        return QStringLiteral("it holds a character the first-run set-up does not take (a space, a backslash, "
                              "a bracket or a letter beyond ASCII)");
    const QString owner = UserRights::AdminName();
    const int rule = PasswordRules::Check(password, password, owner);
    return rule == PasswordRules::PASS ? QString() : PasswordRules::Message(rule, QStringLiteral("Login."), owner);
}

bool SetUp(const QString &password, const QString &programDir)
{
    const QString refused = Refusal(password);
    if (!refused.isEmpty()) {
        fprintf(stderr, "demo: the administrator password is refused: %s\n", qPrintable(refused));
        return false;
    }
    const CInitLanguage *language = CInitLanguage::GetInstance();
    FirstRunSetup::Input input;
    input.password = password;
    for (int i = 0; i < 3; ++i) {
        input.questions[i] = language->translate(FirstRunSetup::QuestionKeys(i + 1).first());
        input.answers[i] = QStringLiteral("demo");
    }
    QString why;
    const QStringList failed = FirstRunSetup::Apply(input, programDir, &why);
    for (const QString &file : failed)
        fprintf(stderr, "demo: %s could not be written\n", qPrintable(file));
    if (!why.isEmpty())
        fprintf(stderr, "demo: %s\n", qPrintable(why));
    return failed.isEmpty();
}
// What the demo shows needs settings a fresh installation leaves off:
// - alarms: a fresh installation neither accepts alarms without a linkage nor has a linkage, so no
//   alarm would reach the operator; the demo ticks "Accept undeployed alarm" of the settings and
//   shows the alarm pop-up with its count. A choice the operator made already is kept.
// - the cloud account of the demo's catalogue is reached on the device list's Vennel tab, which only
//   a bit of "P2P/p2p" shows; no part of the program writes that mask, so the bit is always added.
// - at the set-up (`fresh`), the initial page is "Resume last page": the pages open at the end come
//   back at the next start. The operator changes it in the settings afterwards.
bool ArmDemoSettings(const QString &dataDir, bool fresh)
{
    const int vennelTab = 0x10;
    const QString path = dataDir + QStringLiteral("/Config.ini");
    ConfigWrite::Changes changes;
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        for (const QString &key : {QStringLiteral("Alarm/AcceptAll"), QStringLiteral("Alarm/EventDialog")})
            if (!ini.contains(key))
                changes << ConfigWrite::Set(key, QStringLiteral("true"));
        const QString p2p = QStringLiteral("P2P/p2p");
        const int mask = ini.value(p2p).toInt();
        if (!(mask & vennelTab))
            changes << ConfigWrite::Set(p2p, mask | vennelTab);
    }
    if (fresh)
        changes << ConfigWrite::Set(QStringLiteral("Basic/Init"), 2);
    const ConfigWrite::Result written = ConfigWrite::Write(path, changes);
    if (!written.Written())
        fprintf(stderr, "demo: %s\n", qPrintable(ConfigWrite::Reason(written)));
    return written.Written();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: demo_datadir <catalogue.xml> <administrator password>\n");
        return 2;
    }
    const QString programDir = QCoreApplication::applicationDirPath();
    CInitLanguage *language = CInitLanguage::GetInstance();
    language->refreshLists(programDir);
    language->init(programDir + QStringLiteral("/../Organization/Config.ini"));
    CAppContext *context = CAppContext::GetInstance();
    const bool fresh = AppStartup::IsFirstRun(context->m_strDataDir);
    if (fresh) {
        if (!SetUp(QString::fromLocal8Bit(argv[2]), programDir))
            return 1;
        printf("demo: first-run set-up done, administrator \"%s\"\n", qPrintable(UserRights::AdminName()));
    }
    if (!ArmDemoSettings(context->m_strDataDir, fresh)) {
        fprintf(stderr, "demo: %s/Config.ini could not be written\n", qPrintable(context->m_strDataDir));
        return 1;
    }

    TiXmlDocument catalogue;
    if (XmlFileReader::Load(QString::fromLocal8Bit(argv[1]), &catalogue) != XmlFileReader::LOADED
        || !catalogue.FirstChildElement("devsim")) {
        fprintf(stderr, "demo: cannot read %s\n", argv[1]);
        return 1;
    }
    const QMap<QString, int> facs = FamilyAdapters(programDir);
    CDataCenter *center = CDataCenter::GetInstance();
    center->m_strCurrentUser = UserRights::AdminName();
    center->LoadAll();
    int listed = 0;
    for (TiXmlElement *e = catalogue.FirstChildElement("devsim")->FirstChildElement("device"); e;
         e = e->NextSiblingElement("device")) {
        const char *family = e->Attribute("family");
        int locked = 0, port = 0, channels = 1, alarms = 0;
        e->QueryIntAttribute("locked", &locked);
        if (locked || !family || !facs.contains(QString::fromUtf8(family))
            || e->QueryIntAttribute("port", &port) != TIXML_SUCCESS)
            continue;
        e->QueryIntAttribute("channels", &channels);
        e->QueryIntAttribute("alarmIn", &alarms);
        DEVICE_INFO d;
        d.Clear();
        qstrncpy(d.DevName, e->Attribute("name") ? e->Attribute("name") : "", sizeof d.DevName);
        qstrncpy(d.Adress, e->Attribute("address") ? e->Attribute("address") : "127.0.0.1", sizeof d.Adress);
        qstrncpy(d.UserName, e->Attribute("user") ? e->Attribute("user") : "admin", sizeof d.UserName);
        qstrncpy(d.PassWord, e->Attribute("password") ? e->Attribute("password") : "", sizeof d.PassWord);
        d.Port = port;
        d.DevFac = facs.value(QString::fromUtf8(family));
        d.TotalChannel = channels;
        d.AlarmChannel = alarms;
        d.DevType = e->Attribute("kind") && QByteArray(e->Attribute("kind")) == "IPC" ? 2 : 0;
        // 0: listed already.
        if (center->AddDevice(&d, 0) > 0)
            ++listed;
    }
    center->SaveDevicesNow();
    CDataCenter::ReleaseInstance();
    printf("demo: %d device(s) of the catalogue added to %s/data.xml\n", listed, qPrintable(context->m_strDataDir));
    return 0;
}

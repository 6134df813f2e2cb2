#include "pages/users/LoginSettings.h"

#include "app/CAppContext.h"
#include "core/ToolFunctions.h"
#include "model/UserRights.h"

#include <QSettings>

namespace {
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
}

QString LoginSettings::ConfigPath()
{
    return CAppContext::GetInstance()->m_strDataDir + QStringLiteral("/Config.ini");
}

LoginSettings LoginSettings::Read(const QString &configPath)
{
    QSettings ini(configPath, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    LoginSettings s;
    s.user = ini.value(QStringLiteral("Login/User")).toString();
    s.remember = ini.value(QStringLiteral("Login/RemeberPW")).toString() == kTrue;
    s.autoLogin = ini.value(QStringLiteral("Login/AutoLogin")).toString() == kTrue;
    if (s.remember && !UserRights::Decipher(ini.value(QStringLiteral("Login/PW")).toString(), s.user, &s.password))
        s.password.clear();
    return s;
}

bool LoginSettings::WriteAfterLogin(const QString &configPath) const
{
    // Owner-only before the write too: the file that replaces it takes its mode.
    KeepOwnerOnly(configPath);
    QSettings ini(configPath, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.setValue(QStringLiteral("Login/User"), user);
    if (remember || autoLogin)
        ini.setValue(QStringLiteral("Login/PW"), UserRights::Encipher(password, user));
    else
        ini.remove(QStringLiteral("Login/PW"));
    ini.setValue(QStringLiteral("Login/RemeberPW"), remember ? kTrue : kFalse);
    ini.setValue(QStringLiteral("Login/AutoLogin"), autoLogin ? kTrue : kFalse);
    ini.sync();
    return ini.status() == QSettings::NoError && KeepOwnerOnly(configPath);
}

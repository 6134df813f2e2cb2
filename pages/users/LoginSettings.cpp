/*
 * Reads and writes the remembered login keys of "Config.ini". Read counts a flag as set only when
 * its text is exactly "true", and deciphers the password with the user name as suffix.
 * WriteAfterLogin sends all four keys in one ConfigWrite call, storing the enciphered password
 * only when it is remembered or used for automatic login.
 */
#include "pages/users/LoginSettings.h"

#include "app/CAppContext.h"
#include "app/ConfigWrite.h"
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
    // Without "RemeberPW" the password is not read at all, even when automatic login is on; a
    // password that does not decipher is cleared rather than left partly filled.
    if (s.remember && !UserRights::Decipher(ini.value(QStringLiteral("Login/PW")).toString(), s.user, &s.password))
        s.password.clear();
    return s;
}

bool LoginSettings::WriteAfterLogin(const QString &configPath, QString *refusal) const
{
    ConfigWrite::Changes changes{ConfigWrite::Set(QStringLiteral("Login/User"), user)};
    if (remember || autoLogin)
        changes << ConfigWrite::Set(QStringLiteral("Login/PW"), UserRights::Encipher(password, user));
    else
        changes << ConfigWrite::Remove(QStringLiteral("Login/PW"));
    changes << ConfigWrite::Set(QStringLiteral("Login/RemeberPW"), remember ? kTrue : kFalse)
            << ConfigWrite::Set(QStringLiteral("Login/AutoLogin"), autoLogin ? kTrue : kFalse);
    const ConfigWrite::Result written = ConfigWrite::Write(configPath, changes);
    // The reason is handed back whether or not the write succeeded.
    if (refusal)
        *refusal = ConfigWrite::Reason(written);
    return written.Written();
}

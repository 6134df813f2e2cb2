#pragma once

#include "app/CAppContext.h"
#include "model/CDataCenter.h"
#include "model/UserRights.h"
#include "model/UserStoreFixture.h"
#include "model/XMLUserInfo.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QWidget>

// A data folder with its "Config.ini" for the login screens, a fresh data center on it, and no
// logged-in user in the context.
class LoginFixture
{
public:
    LoginFixture()
    {
        CDataCenter::ReleaseInstance();
        CDataCenter::GetInstance()->SetOrgDir(data.dir.path());
        CAppContext *context = CAppContext::GetInstance();
        context->m_strUserName.clear();
        context->m_nMenuRights = 0;
        context->m_mapChannelRights.clear();
        context->m_bAutoLogin = false;
        context->m_bFirstRunLogin = false;
    }
    ~LoginFixture() { CDataCenter::ReleaseInstance(); }

    QString configPath() const { return data.path(QStringLiteral("Config.ini")); }
    bool writeConfig(const QByteArray &text) const { return data.write(QStringLiteral("Config.ini"), text); }
    QByteArray config() const { return data.read(QStringLiteral("Config.ini")); }
    QString setting(const QString &key) const
    {
        QSettings ini(configPath(), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        return ini.value(key).toString();
    }
    bool hasSetting(const QString &key) const
    {
        QSettings ini(configPath(), QSettings::IniFormat);
        return ini.contains(key);
    }

    // A user as the users page stores one.
    static int addUser(const QString &name, const QString &password, int mask,
                       const QMap<QString, QString> &channels = {})
    {
        UserInfoRecord user;
        user.name = name;
        user.pwd = UserRights::Encipher(password, name);
        user.roleID = 1;
        user.right = UserRights::StoredMenuMask(mask, name);
        user.channelRights = channels;
        return XMLUserInfo::AddUser(user);
    }

    UserDataDir data;
};

// Widgets of a dialog by object name, as a test reaches them.
template <typename T>
T *part(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

/*
 * Decides whether a name and password may log in against the user store, and gives the operator's
 * message for each outcome. It also records an admitted user in the application context and the
 * data center before the stores load. Check's result feeds Message, and Admit or AdmitStored
 * follow an ADMITTED result.
 */
#include "pages/users/UserLogin.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "model/CDataCenter.h"
#include "model/StoreResult.h"
#include "model/UserRights.h"
#include "model/XMLUserInfo.h"

#include <QDir>

int UserLogin::Check(const QString &name, const QString &password, QString *keptAs)
{
    QString copy;
    const int users = XMLUserInfo::Check(&copy);
    // A damaged store is USERS_DAMAGED only when a copy was kept; without a copy it falls to
    // USERS_MISSING below.
    if (users == STORE_DAMAGED && !copy.isEmpty()) {
        if (keptAs)
            *keptAs = copy;
        return USERS_DAMAGED;
    }
    // No user can be admitted, and "wrong password" would send the operator looking in the wrong place.
    if (users == STORE_DAMAGED || users == STORE_NOT_LOADED)
        return USERS_MISSING;
    // Checked before the name is looked up, so an overlong entry gets the length message whether
    // or not the name exists.
    if (!UserRights::FitsReadable(password, name))
        return TOO_LONG;
    if (!XMLUserInfo::UserExists(name))
        return REFUSED;
    // A stored password that is missing or does not decipher admits nobody, not the empty password.
    QString stored;
    if (!UserRights::Decipher(XMLUserInfo::GetUserPassword(name), name, &stored) || stored.isEmpty())
        return REFUSED;
    // An exact, case-sensitive comparison with the deciphered stored password.
    return password == stored ? ADMITTED : REFUSED;
}

QString UserLogin::Message(int result, const QString &keptAs)
{
    const CInitLanguage *language = CInitLanguage::GetInstance();
    switch (result) {
    case TOO_LONG: return language->translate(QStringLiteral("Login.User name and password together are too long!"));
    case USERS_DAMAGED:
        // The kept copy's path is shown with the platform's separators.
        return language->translate(QStringLiteral("Login.The user file cannot be read. It was kept as %1."))
            .arg(QDir::toNativeSeparators(keptAs));
    case USERS_MISSING: return language->translate(QStringLiteral("Login.The user file is missing or damaged!"));
    case REFUSED: return language->translate(QStringLiteral("Login.Login failed-invalid user name or password!"));
    // ADMITTED and unknown results have no message.
    default: return QString();
    }
}

void UserLogin::Admit(const QString &name, int menuRights, const QMap<QString, QString> &channelRights, bool autoLogin,
                      StoresReadInPart *readInPart)
{
    CAppContext *context = CAppContext::GetInstance();
    // The context and the current user are filled in before LoadAll runs, so they are already set
    // while the stores load.
    context->m_bAutoLogin = autoLogin;
    context->m_strUserName = name;
    context->m_nMenuRights = menuRights;
    context->m_mapChannelRights = channelRights;
    CDataCenter *dataCenter = CDataCenter::GetInstance();
    dataCenter->m_strCurrentUser = name;
    dataCenter->LoadAll(readInPart);
}

void UserLogin::AdmitStored(const QString &name, bool autoLogin, StoresReadInPart *readInPart)
{
    // Starts with no menu rights and no channel rights; this is what Admit receives for anything
    // the store does not fill in.
    int menuRights = 0;
    QMap<QString, QString> channelRights;
    CDataCenter::GetUserRights(name, &menuRights, &channelRights);
    Admit(name, menuRights, channelRights, autoLogin, readInPart);
}

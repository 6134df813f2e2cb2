/*
 * Checks typed security answers against the enciphered ones in "Config.ini" and resets the
 * administrator's password. CheckAnswers tests in a fixed order, any empty answer first, then any
 * too long, then the stored comparison, so an empty answer is reported before a long one. Reset
 * writes the enciphered password through the user store, and the two message functions turn each
 * result into translated text.
 */
#include "pages/users/PasswordRecovery.h"

#include "app/CInitLanguage.h"
#include "model/StoreResult.h"
#include "model/UserRights.h"
#include "model/XMLUserInfo.h"

#include <QSettings>

namespace {
const QString kSuffix = QString::fromLatin1(UserRights::kAnswerSuffix);
} // namespace

int PasswordRecovery::CheckAnswers(const QString &configPath, const QString typed[3])
{
    for (int i = 0; i < 3; ++i) {
        if (typed[i].isEmpty())
            return EMPTY;
    }
    for (int i = 0; i < 3; ++i) {
        if (!UserRights::FitsStored(typed[i], kSuffix))
            return TOO_LONG;
    }
    QSettings ini(configPath, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    for (int i = 0; i < 3; ++i) {
        // Each typed answer is enciphered the way FirstRunSetup stored it and compared as text, so
        // case and spaces count.
        const QString stored = ini.value(QStringLiteral("Login/Answer%1").arg(i + 1)).toString();
        // No stored answer matches nothing, not even an answer that enciphers to nothing.
        if (stored.isEmpty() || UserRights::Encipher(typed[i], kSuffix, UserRights::kAnswerArea) != stored)
            return WRONG;
    }
    return RIGHT;
}

QString PasswordRecovery::AnswersMessage(int result)
{
    const CInitLanguage *language = CInitLanguage::GetInstance();
    switch (result) {
    case EMPTY: return language->translate(QStringLiteral("Login.please fill in answer!"));
    case WRONG:
        return language->translate(
            QStringLiteral("Login.The answer you entered is incorrect,please re-enter the answer!"));
    case TOO_LONG: return language->translate(QStringLiteral("Login.The answer is too long!"));
    // RIGHT and any unknown value give empty text.
    default: return QString();
    }
}

int PasswordRecovery::Reset(const QString &password)
{
    const QString admin = UserRights::AdminName();
    const QString stored = UserRights::Encipher(password, admin);
    // An empty enciphered form is reported as a write failure, and the store is not touched.
    if (stored.isEmpty())
        return STORE_WRITE_FAILED;
    return XMLUserInfo::SetUserPassword(admin, stored);
}

QString PasswordRecovery::ResetFailureMessage(int storeResult)
{
    const CInitLanguage *language = CInitLanguage::GetInstance();
    switch (storeResult) {
    case STORE_NOT_FOUND:
        return language->translate(
            QStringLiteral("Login.The administrator account was not found; the password was not changed!"));
    case STORE_DAMAGED:
    case STORE_NOT_LOADED:
        return language->translate(QStringLiteral("Login.The user file cannot be read; the password was not changed!"));
    // Any other result, STORE_WRITE_FAILED included, gets the general message.
    default: return language->translate(QStringLiteral("Login.The new password could not be saved!"));
    }
}

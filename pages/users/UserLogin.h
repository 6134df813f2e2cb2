#pragma once

#include <QMap>
#include <QString>

class StoresReadInPart;

// The login's decisions, without a screen: whether a name and password are admitted, what the
// operator is told otherwise, and what an admitted user leaves in the context and the data center.
class UserLogin
{
public:
    enum Result {
        ADMITTED = 0,
        REFUSED = 1,       // unknown user, wrong password, or a stored one that cannot be read
        TOO_LONG = 2,      // name and password together could never have been stored readable
        USERS_DAMAGED = 3, // "userinfo.xml" is not well-formed (a copy was kept aside)
        USERS_MISSING = 4, // "userinfo.xml" is missing or empty, or no copy of a damaged one could be kept
    };

    // `keptAs` receives the copy of a damaged user store.
    static int Check(const QString &name, const QString &password, QString *keptAs = nullptr);
    static QString Message(int result, const QString &keptAs = QString());

    // The current user of the context (name, menu mask, channel rights, auto-login flag) and of
    // the data center, which then loads its stores; those it reads in part register with
    // `readInPart`, the start's registry (CDataCenter::LoadAll).
    static void Admit(const QString &name, int menuRights, const QMap<QString, QString> &channelRights, bool autoLogin,
                      StoresReadInPart *readInPart = nullptr);
    // Admit with the rights the user store holds for that name.
    static void AdmitStored(const QString &name, bool autoLogin, StoresReadInPart *readInPart = nullptr);
};

#pragma once
// The simulated cloud-account services: accounts and their device lists, sign-up and password
// codes, device add, delete, rename and share, the online states the program reports and the
// address of a device by its cloud id. Runs on the simulator's thread.
#include "platform/devsim/DevsimCloudAccount.h"
#include "platform/devsim/client/DevsimFields.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <functional>

class DevsimCloudService
{
public:
    // Where a device with that cloud id listens; false when no simulated device has it or it is offline.
    using Locate = std::function<bool(const QString &id, QString *address, int *port)>;

    // The service's own result codes (0 success), as its clients show them.
    enum Result {
        Ok = 0,
        PasswordTooShort = 1100,
        UserNotExist = 1002,
        WrongPassword = 1004,
        WrongCode = 2150,
        AlreadyRegistered = 2152,
        DeviceNotExist = 5001,
        AlreadyAdded = 5006,
        AlreadyShared = 5010,
        ServerBusy = 5100, // a list the service could not give now ("cloudlist failafter=")
    };

    DevsimCloudService(const QVector<DevsimCloudAccount> &accounts, Locate locate);

    // One request of the service port; the reply carries "result" and the op's data.
    int handle(const devsim::DevsimFields &in, devsim::DevsimFields *out);
    // Control verbs "cloudcode", "cloudstate" and "cloudreport"; false for any other verb.
    bool control(const QString &verb, const QHash<QString, QString> &args, QString *text, int *status);

private:
    DevsimCloudAccount *account(const QString &service, const QString &user);
    // The account when the password matches; otherwise the failure code in `result`.
    DevsimCloudAccount *authorised(const devsim::DevsimFields &in, int *result);
    int listEntries(const devsim::DevsimFields &in, devsim::DevsimFields *out);
    int issueCode(const QString &service, const QString &account, bool mustExist, devsim::DevsimFields *out);
    int useCode(const devsim::DevsimFields &in, bool registering);
    int changeDevices(const QString &op, const devsim::DevsimFields &in);
    int reportStates(const devsim::DevsimFields &in, devsim::DevsimFields *out);
    bool online(const QString &id) const;

    QVector<DevsimCloudAccount> m_accounts;
    Locate m_locate;
    QMap<QString, QString> m_codes;     // "service/account" -> the last code sent there
    QHash<QString, bool> m_cloudOnline; // cloud ids switched by "cloudstate"
    int m_nextCode = 314159;
    int m_stateQueries = 0;
    QStringList m_lastReport; // "id:state" as the program last reported them
    // Set by "cloudlist": per service, the most entries one list answer carries (0 every one)
    // and the list answers still given before they fail (-1 never).
    QHash<QString, int> m_listMax;
    QHash<QString, int> m_listFailAfter;
};

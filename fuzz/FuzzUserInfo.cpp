// "userinfo.xml": checked at start, then read as the login and the user pages read it.
#include "fuzz/FuzzInputFile.h"
#include "model/XMLUserInfo.h"

#include <QMap>

// Entry point for the fuzzer, and for the replay runner, which feeds it each kept file once; Feed
// places the bytes under the name "userinfo.xml".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("userinfo.xml"), data, size, [](const FuzzInputFile &input) {
        // Called before Check and every lookup, so that all of them run against the fed bytes.
        input.UseAsDataFolder();
        XMLUserInfo::Check();
        // One fixed name is queried by every getter; the same map then takes the channel rights
        // and the users of role "1".
        const QString name = QStringLiteral("admin");
        XMLUserInfo::UserExists(name);
        XMLUserInfo::GetUserPassword(name);
        XMLUserInfo::GetUserRoleId(name);
        XMLUserInfo::GetUserId(name);
        XMLUserInfo::GetUserRight(name);
        XMLUserInfo::GetUserDesc(name);
        QMap<QString, QString> map;
        XMLUserInfo::GetUserChannelRights(map, name);
        XMLUserInfo::GetUsersOfRole(map, QStringLiteral("1"));
    });
}

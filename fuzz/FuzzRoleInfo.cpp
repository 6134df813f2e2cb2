// "roleinfo.xml": checked at start, then read as the role pages read it.
#include "fuzz/FuzzInputFile.h"
#include "model/XMLRoleInfo.h"

#include <QMap>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("roleinfo.xml"), data, size, [](const FuzzInputFile &input) {
        // The role functions are static and reach roleinfo.xml through the data folder's role
        // path, so that path must point at this input first.
        input.UseAsDataFolder();
        XMLRoleInfo::Check();
        QMap<QString, QString> roles;
        XMLRoleInfo::GetRoleList(roles);
        for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
            // Each name in the list, key and value alike, is tried as a role name in every lookup,
            // so both sides of the map are exercised.
            for (const QString &name : {it.key(), it.value()}) {
                XMLRoleInfo::GetRoleId(name);
                XMLRoleInfo::GetRoleRight(name);
                XMLRoleInfo::GetRoleDesc(name);
                QMap<QString, QString> channels;
                XMLRoleInfo::GetRoleChannelRights(channels, name);
            }
            // The key is also passed to the lookup by id.
            XMLRoleInfo::GetRoleNameById(it.key());
        }
    });
}

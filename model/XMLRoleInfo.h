#pragma once

#include "model/RoleInfoRecord.h"
#include "model/SaveTroubleNotice.h"

#include <QMap>
#include <QString>
#include <functional>

class TiXmlElement;
class TiXmlNode;

// The role store "roleinfo.xml" at the context's roleinfo path; it works like the user store
// (XMLUserInfo): each call loads the file, a change writes it whole, a damaged file is kept
// aside and never written over. Deleting a role and changing its menu mask change its users
// first ("userinfo.xml" is written before "roleinfo.xml"); a change whose user part fails is
// not made to the role either. Roles are renumbered on load as users are; the users of a role
// whose unique id was renumbered follow it (for an id held twice, they stay with the first role).
// No lock: GUI-thread callers, one call at a time.
class XMLRoleInfo
{
public:
    XMLRoleInfo();
    virtual ~XMLRoleInfo();

    int Status() const { return m_status; }
    const QString &KeptAs() const { return m_keptAs; }

    static QString FilePath();
    // Told once when its writes start failing (SaveTroubleNotice::NOT_WRITTEN, or TOO_LARGE when
    // the file would be larger than the start reads) and once when one is written again.
    static void SetSaveListener(SaveTroubleNotice::Listener listener);
    static int Check(QString *keptAs = nullptr);

    static int CreateDefaultFile();
    static QString GetRoleNameById(const QString &id);
    static QString GetRoleId(const QString &name);
    static QString GetRoleRight(const QString &name);
    static QString GetRoleDesc(const QString &name);
    static void GetRoleChannelRights(QMap<QString, QString> &map, const QString &name);
    static bool GetRoleList(QMap<QString, QString> &map);
    static int AddRole(const RoleInfoRecord &record);
    static int DeleteRole(const QString &name);
    // With `narrowUserChannels` the role's users keep only the channel rights the role now has
    // (the built-in administrator role grants every channel and narrows none).
    static int UpdateRole(const QString &id, const QString &name, const QString &desc, const QString &right,
                          const QMap<QString, QString> &channelRights, bool narrowUserChannels = false);

    // Every role's channel rights of the devices `gone` names go (the devices were deleted).
    static int RemoveDeviceChannels(const std::function<bool(int)> &gone);

    static TiXmlElement *FindNode(TiXmlNode *start, const char *element, const char *attr, const char *value);

private:
    int m_status = 0;
    QString m_keptAs;
};

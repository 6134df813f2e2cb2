#pragma once

#include "model/SaveTroubleNotice.h"
#include "model/UserInfoRecord.h"

#include <QMap>
#include <QString>
#include <functional>

class TiXmlElement;
class TiXmlNode;

// The user store "userinfo.xml" at the context's userinfo path. Every operation loads the file
// afresh and an editing operation writes it whole before it returns; nothing is kept between
// calls. Passwords and menu masks come and go enciphered by the callers, except in
// IntersectRoleUsersRights, which deciphers and enciphers the masks itself.
//
// Editing operations return a StoreResult. A file that is not well-formed is never written
// over: it is kept aside (KeptAs) and every change is refused with STORE_DAMAGED. A user whose id
// is not one the counter gives out, or is held by an earlier user, is renumbered on load, after
// the file is kept aside (XmlRecordFile::RenumberOnLoad); an addition never takes an id in use
// and, once every id up to INT_MAX is taken, is refused with STORE_FULL.
// No lock: GUI-thread callers, one call at a time.
class XMLUserInfo
{
public:
    // Makes sure the file exists: creates a new one when there is none; a damaged one is left
    // in place and kept aside, and Status() says so.
    XMLUserInfo();
    virtual ~XMLUserInfo();

    int Status() const { return m_status; }
    const QString &KeptAs() const { return m_keptAs; }

    static QString FilePath();
    // Told once when its writes start failing (SaveTroubleNotice::NOT_WRITTEN, or TOO_LARGE when
    // the file would be larger than the start reads) and once when one is written again.
    static void SetSaveListener(SaveTroubleNotice::Listener listener);
    // STORE_OK when the file loads; STORE_DAMAGED with `keptAs` set; STORE_NOT_LOADED.
    static int Check(QString *keptAs = nullptr);

    static int CreateDefaultFile();
    static bool UserExists(const QString &name);
    static QString GetUserPassword(const QString &name);
    static QString GetUserRoleId(const QString &name);
    static QString GetUserId(const QString &name);
    static QString GetUserRight(const QString &name);
    static QString GetUserDesc(const QString &name);
    static void GetUserChannelRights(QMap<QString, QString> &map, const QString &name);
    static bool GetUsersOfRole(QMap<QString, QString> &map, const QString &roleId);
    static int AddUser(const UserInfoRecord &record);
    static int UpdateUser(const QString &id, const QString &name, int roleID, const QString &desc, const QString &right,
                          const QMap<QString, QString> &channelRights);
    static int UpdateUserWithPassword(const QString &id, const QString &name, int roleID, const QString &pwd,
                                      const QString &desc, const QString &right,
                                      const QMap<QString, QString> &channelRights);
    static int SetUserPassword(const QString &name, const QString &pwd);
    static int DeleteUser(const QString &name);
    static int DeleteUsersOfRole(const QString &roleId);
    // Users of a role whose id the role store renumbered (old id -> new id) take the new one.
    static int FollowRenumberedRoles(const QMap<QString, QString> &moved);
    // Narrows the menu mask of every user of the role to `roleMask`, and, when `roleChannels` is
    // given, each user's channel rights to the role's (IntersectChannelRights).
    static int IntersectRoleUsersRights(const QString &roleId, int roleMask,
                                        const QMap<QString, QString> *roleChannels = nullptr);
    // Every user's channel rights of the devices `gone` names go (the devices were deleted).
    static int RemoveDeviceChannels(const std::function<bool(int)> &gone);

    static TiXmlElement *FindNode(TiXmlNode *start, const char *element, const char *attr, const char *value);
    static QString GetAttribute(const TiXmlElement *element, const char *name);

private:
    static QString attributeOf(const QString &name, const char *attr);
    static int update(const QString &id, const QString &name, int roleID, const QString *pwd, const QString &desc,
                      const QString &right, const QMap<QString, QString> &channelRights);

    int m_status = 0;
    QString m_keptAs;
};

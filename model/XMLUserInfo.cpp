/*
 * Builds the user store on XmlRecordFile: every static call makes its own UserFile, loads it,
 * reads or edits records, and saves. Users belong to a role through their roleID text.
 * forUsersOfRole picks them out of ScanById, and changeUsersOfRole applies one edit to each and
 * saves once. The role store uses these to delete a role's users and narrow their rights, and it
 * calls FollowRenumberedRoles to move roleIDs after a role renumbering. Every UserFile reports its
 * saves to one SaveTroubleNotice, whose listener SetSaveListener sets.
 */
#include "model/XMLUserInfo.h"

#include "app/CAppContext.h"
#include "model/StoreResult.h"
#include "model/UserRights.h"
#include "model/XmlRecordFile.h"

namespace {
SaveTroubleNotice g_userSaveTrouble(false);

struct UserFile : XmlRecordFile
{
    UserFile() : XmlRecordFile(XMLUserInfo::FilePath(), "UserInfo", "Users", "User")
    {
        ReportSavesTo(&g_userSaveTrouble);
        // Given no callback, unlike RoleFile, so nothing else is changed when users are
        // renumbered.
        RenumberOnLoad();
    }
};

// The users of a role as a scan by id finds them.
template <typename Visit>
void forUsersOfRole(const XmlRecordFile &file, const QString &roleId, Visit visit)
{
    for (const auto &entry : file.ScanById()) {
        const char *role = entry.second->Attribute("roleID");
        // Users without a roleID never match. The comparison is exact text, so "07" does not match
        // "7".
        if (role && QString::fromUtf8(role) == roleId)
            visit(entry.first, entry.second);
    }
}

// Changes every user of a role and writes the file.
template <typename Change>
int changeUsersOfRole(const QString &roleId, Change change)
{
    UserFile file;
    const int loaded = file.LoadForEdit();
    if (loaded != STORE_OK)
        return loaded;
    // Save runs even when no user matched.
    forUsersOfRole(file, roleId, [&](int, TiXmlElement *user) { change(file, user); });
    return file.Save();
}
} // namespace

XMLUserInfo::XMLUserInfo()
{
    UserFile file;
    // Ensure's result becomes Status(), and KeptAs is read from the same file object afterwards.
    m_status = file.Ensure();
    m_keptAs = file.KeptAs();
}

XMLUserInfo::~XMLUserInfo() = default;

void XMLUserInfo::SetSaveListener(SaveTroubleNotice::Listener listener)
{
    g_userSaveTrouble.SetListener(std::move(listener));
}

QString XMLUserInfo::FilePath()
{
    return XmlRecordFile::InDataFolder(CAppContext::GetInstance()->m_strUserInfoPath);
}

int XMLUserInfo::Check(QString *keptAs)
{
    return UserFile().Check(keptAs);
}

int XMLUserInfo::CreateDefaultFile()
{
    return UserFile().WriteDefault();
}

QString XMLUserInfo::attributeOf(const QString &name, const char *attr)
{
    // Each getter loads the file anew; one call reads one attribute.
    return UserFile().AttributeOf("name", name, attr);
}

bool XMLUserInfo::UserExists(const QString &name)
{
    UserFile file;
    // A failed load reads as no such user.
    return file.Load() == STORE_OK && file.Find("name", name);
}

QString XMLUserInfo::GetUserPassword(const QString &name)
{
    return attributeOf(name, "pwd");
}

QString XMLUserInfo::GetUserRoleId(const QString &name)
{
    return attributeOf(name, "roleID");
}

QString XMLUserInfo::GetUserId(const QString &name)
{
    return attributeOf(name, "id");
}

QString XMLUserInfo::GetUserRight(const QString &name)
{
    return attributeOf(name, "right");
}

QString XMLUserInfo::GetUserDesc(const QString &name)
{
    return attributeOf(name, "desc");
}

void XMLUserInfo::GetUserChannelRights(QMap<QString, QString> &map, const QString &name)
{
    UserFile file;
    if (file.Load() == STORE_OK)
        XmlRecordFile::ReadChannels(file.Find("name", name), &map);
}

bool XMLUserInfo::GetUsersOfRole(QMap<QString, QString> &map, const QString &roleId)
{
    UserFile file;
    if (file.Load() != STORE_OK)
        return false;
    // Keys are the decimal ids from the scan. Entries already in the map stay, and a repeated key
    // is overwritten.
    forUsersOfRole(file, roleId, [&map](int id, TiXmlElement *user) {
        map.insert(QString::number(id), XmlRecordFile::Attribute(user, "name"));
    });
    return true;
}

int XMLUserInfo::AddUser(const UserInfoRecord &record)
{
    UserFile file;
    const int loaded = file.LoadForAppend();
    if (loaded != STORE_OK)
        return loaded;
    // Checked before appending, so a full file returns STORE_FULL without a write.
    if (file.IdsExhausted())
        return STORE_FULL;
    QString id;
    if (TiXmlElement *user = file.AppendRecord(&id)) {
        XmlRecordFile::SetAttribute(user, "name", record.name);
        XmlRecordFile::SetAttribute(user, "pwd", record.pwd);
        // The role id is stored as decimal text, the form forUsersOfRole compares against.
        XmlRecordFile::SetAttribute(user, "roleID", QString::number(record.roleID));
        XmlRecordFile::SetAttribute(user, "right", record.right);
        XmlRecordFile::SetAttribute(user, "desc", record.desc);
        XmlRecordFile::AppendChannels(user, record.channelRights);
    }
    return file.Save();
}

int XMLUserInfo::update(const QString &id, const QString &name, int roleID, const QString *pwd, const QString &desc,
                        const QString &right, const QMap<QString, QString> &channelRights)
{
    UserFile file;
    const int loaded = file.LoadForEdit();
    if (loaded != STORE_OK)
        return loaded;
    if (TiXmlElement *user = file.Find("id", id)) {
        // Only attributes that are there are rewritten; none is added.
        for (TiXmlAttribute *a = user->FirstAttribute(); a; a = a->Next()) {
            const QByteArray attr(a->Name());
            if (attr == "name")
                a->SetValue(name.toUtf8().constData());
            else if (attr == "roleID")
                a->SetValue(QByteArray::number(roleID).constData());
            else if (attr == "desc")
                a->SetValue(desc.toUtf8().constData());
            else if (attr == "right")
                a->SetValue(right.toUtf8().constData());
            else if (attr == "pwd" && pwd)
                a->SetValue(pwd->toUtf8().constData());
        }
        // The channel rights are replaced whole, only for a user that was found.
        XmlRecordFile::ReplaceChannels(user, channelRights);
    }
    // An unknown id gives no STORE_NOT_FOUND: the file is saved unchanged and Save's result
    // returned.
    return file.Save();
}

int XMLUserInfo::UpdateUser(const QString &id, const QString &name, int roleID, const QString &desc,
                            const QString &right, const QMap<QString, QString> &channelRights)
{
    return update(id, name, roleID, nullptr, desc, right, channelRights);
}

int XMLUserInfo::UpdateUserWithPassword(const QString &id, const QString &name, int roleID, const QString &pwd,
                                        const QString &desc, const QString &right,
                                        const QMap<QString, QString> &channelRights)
{
    return update(id, name, roleID, &pwd, desc, right, channelRights);
}

int XMLUserInfo::SetUserPassword(const QString &name, const QString &pwd)
{
    UserFile file;
    const int loaded = file.LoadForEdit();
    if (loaded != STORE_OK)
        return loaded;
    TiXmlElement *user = file.Find("name", name);
    // A user without a pwd attribute counts as not found, so a password is never added to a record
    // that lacks one.
    if (!user || !user->Attribute("pwd"))
        return STORE_NOT_FOUND;
    XmlRecordFile::SetAttribute(user, "pwd", pwd);
    return file.Save();
}

int XMLUserInfo::DeleteUser(const QString &name)
{
    UserFile file;
    const int loaded = file.LoadForEdit();
    if (loaded != STORE_OK)
        return loaded;
    TiXmlElement *user = file.Find("name", name);
    if (!user)
        return STORE_NOT_FOUND;
    file.Remove(user);
    return file.Save();
}

int XMLUserInfo::FollowRenumberedRoles(const QMap<QString, QString> &moved)
{
    UserFile file;
    const int loaded = file.LoadForEdit();
    if (loaded != STORE_OK)
        return loaded;
    bool changed = false;
    for (TiXmlElement *user : file.Records()) {
        const char *role = user->Attribute("roleID");
        // The stored roleID text is the lookup key; users without one are skipped.
        const auto to = role ? moved.constFind(QString::fromUtf8(role)) : moved.constEnd();
        if (to != moved.constEnd()) {
            XmlRecordFile::SetAttribute(user, "roleID", *to);
            changed = true;
        }
    }
    // Saved only when some roleID moved, so a renumbering that touches no user writes nothing and
    // returns STORE_OK.
    return changed ? file.Save() : STORE_OK;
}

int XMLUserInfo::DeleteUsersOfRole(const QString &roleId)
{
    // Every user whose roleID equals roleId is removed, and the file is saved once.
    return changeUsersOfRole(roleId, [](XmlRecordFile &file, TiXmlElement *user) { file.Remove(user); });
}

int XMLUserInfo::IntersectRoleUsersRights(const QString &roleId, int roleMask,
                                          const QMap<QString, QString> *roleChannels)
{
    return changeUsersOfRole(roleId, [roleMask, roleChannels](XmlRecordFile &, TiXmlElement *user) {
        const QString name = XmlRecordFile::Attribute(user, "name");
        // The user's mask is ANDed with the role's mask and stored back; for example 0b1011 with
        // 0b0110 keeps 0b0010.
        const int mask = UserRights::MenuMaskFromStored(XmlRecordFile::Attribute(user, "right"), name);
        XmlRecordFile::SetAttribute(user, "right", UserRights::StoredMenuMask(mask & roleMask, name));
        // A null map leaves the channel rights alone; UpdateRole passes null when it is not
        // narrowing channels or the role is the administrator's.
        if (roleChannels) {
            QMap<QString, QString> channels;
            XmlRecordFile::ReadChannels(user, &channels);
            // The user's channels are read into a map and intersected with the role's, and that
            // map replaces the stored ones.
            UserRights::IntersectChannelRights(*roleChannels, channels);
            XmlRecordFile::ReplaceChannels(user, channels);
        }
    });
}

int XMLUserInfo::RemoveDeviceChannels(const std::function<bool(int)> &gone)
{
    return UserFile().RemoveDeviceChannels(gone);
}

TiXmlElement *XMLUserInfo::FindNode(TiXmlNode *start, const char *element, const char *attr, const char *value)
{
    return XmlRecordFile::FindNode(start, element, attr, value);
}

QString XMLUserInfo::GetAttribute(const TiXmlElement *element, const char *name)
{
    return XmlRecordFile::Attribute(element, name);
}

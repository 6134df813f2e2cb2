/*
 * Builds the role store on XmlRecordFile: each static call makes a fresh RoleFile, loads it, reads
 * or edits, and saves. DeleteRole and UpdateRole first snapshot the user file through UsersBefore,
 * then change the users through XMLUserInfo, then save the roles and pass that result to Settle.
 * Settle writes the users' old text back when the role save failed. Every RoleFile reports its
 * saves to one SaveTroubleNotice, whose listener SetSaveListener sets.
 */
#include "model/XMLRoleInfo.h"

#include "app/CAppContext.h"
#include "model/StoreResult.h"
#include "model/UserRights.h"
#include "model/XMLUserInfo.h"
#include "model/XmlFileWriter.h"
#include "model/XmlRecordFile.h"

#include <QFile>

namespace {
// A failed user change stops the role change; a user store that is simply not there does not.
bool usersChanged(int result)
{
    // STORE_NOT_LOADED counts as success, so a missing user store never blocks a role change.
    return result == STORE_OK || result == STORE_NOT_LOADED;
}

SaveTroubleNotice g_roleSaveTrouble(false);

struct RoleFile : XmlRecordFile
{
    RoleFile() : XmlRecordFile(XMLRoleInfo::FilePath(), "RoleInfo", "Roles", "Role")
    {
        ReportSavesTo(&g_roleSaveTrouble);
        // The users of a renumbered role keep it, written before the roles.
        RenumberOnLoad([](const QMap<QString, QString> &moved) {
            return usersChanged(XMLUserInfo::FollowRenumberedRoles(moved));
        });
    }
};

// The user store as it was before a role change touched it: when the role itself cannot be
// written, the users are put back, so that neither half of the change is kept.
class UsersBefore
{
public:
    UsersBefore() : m_path(XMLUserInfo::FilePath())
    {
        QFile file(m_path);
        // With an empty path or a file that cannot be opened, m_had stays false and Settle writes
        // nothing back.
        m_had = !m_path.isEmpty() && file.open(QIODevice::ReadOnly);
        if (m_had)
            m_text = file.readAll();
    }
    // The role's result; after a failed role write the users' old text goes back.
    int Settle(int roleResult) const
    {
        if (roleResult == STORE_OK || !m_had)
            return roleResult;
        // The restore's own outcome is not reported; the caller sees only the failed role result.
        XmlFileWriter::Write(m_path, m_text);
        return roleResult;
    }

private:
    QString m_path;
    QByteArray m_text;
    bool m_had = false;
};
} // namespace

XMLRoleInfo::XMLRoleInfo()
{
    RoleFile file;
    // Ensure's result becomes Status(), and KeptAs is read from the same file object afterwards.
    m_status = file.Ensure();
    m_keptAs = file.KeptAs();
}

XMLRoleInfo::~XMLRoleInfo() = default;

void XMLRoleInfo::SetSaveListener(SaveTroubleNotice::Listener listener)
{
    g_roleSaveTrouble.SetListener(std::move(listener));
}

QString XMLRoleInfo::FilePath()
{
    return XmlRecordFile::InDataFolder(CAppContext::GetInstance()->m_strRoleInfoPath);
}

int XMLRoleInfo::Check(QString *keptAs)
{
    return RoleFile().Check(keptAs);
}

int XMLRoleInfo::CreateDefaultFile()
{
    return RoleFile().WriteDefault();
}

QString XMLRoleInfo::GetRoleNameById(const QString &id)
{
    return RoleFile().AttributeOf("id", id, "name");
}

QString XMLRoleInfo::GetRoleId(const QString &name)
{
    return RoleFile().AttributeOf("name", name, "id");
}

QString XMLRoleInfo::GetRoleRight(const QString &name)
{
    return RoleFile().AttributeOf("name", name, "right");
}

QString XMLRoleInfo::GetRoleDesc(const QString &name)
{
    return RoleFile().AttributeOf("name", name, "desc");
}

void XMLRoleInfo::GetRoleChannelRights(QMap<QString, QString> &map, const QString &name)
{
    RoleFile file;
    // On a failed load the map is left untouched.
    if (file.Load() == STORE_OK)
        XmlRecordFile::ReadChannels(file.Find("name", name), &map);
}

bool XMLRoleInfo::GetRoleList(QMap<QString, QString> &map)
{
    RoleFile file;
    if (file.Load() != STORE_OK)
        return false;
    // Keys are the decimal ids from ScanById. Entries already in the map stay, and a repeated key
    // is overwritten.
    for (const auto &entry : file.ScanById())
        map.insert(QString::number(entry.first), XmlRecordFile::Attribute(entry.second, "name"));
    return true;
}

int XMLRoleInfo::AddRole(const RoleInfoRecord &record)
{
    RoleFile file;
    const int loaded = file.LoadForAppend();
    if (loaded != STORE_OK)
        return loaded;
    // Checked before appending, so a full file returns STORE_FULL without a write.
    if (file.IdsExhausted())
        return STORE_FULL;
    QString id;
    // Attributes are set only when AppendRecord yields an element; Save runs in either case.
    if (TiXmlElement *role = file.AppendRecord(&id)) {
        XmlRecordFile::SetAttribute(role, "name", record.name);
        XmlRecordFile::SetAttribute(role, "right", record.right);
        XmlRecordFile::SetAttribute(role, "desc", record.desc);
        XmlRecordFile::AppendChannels(role, record.channelRights);
    }
    return file.Save();
}

int XMLRoleInfo::DeleteRole(const QString &name)
{
    RoleFile file;
    const int loaded = file.LoadForEdit();
    if (loaded != STORE_OK)
        return loaded;
    TiXmlElement *role = file.Find("name", name);
    if (!role)
        return STORE_NOT_FOUND;
    // The snapshot is taken after the role is found and before its users are deleted, so a restore
    // brings back the users as they were.
    const UsersBefore before;
    const int users = XMLUserInfo::DeleteUsersOfRole(XmlRecordFile::Attribute(role, "id"));
    // A failed user deletion returns before the role is removed or the file saved.
    if (!usersChanged(users))
        return users;
    file.Remove(role);
    return before.Settle(file.Save());
}

int XMLRoleInfo::UpdateRole(const QString &id, const QString &name, const QString &desc, const QString &right,
                            const QMap<QString, QString> &channelRights, bool narrowUserChannels)
{
    RoleFile file;
    const int loaded = file.LoadForEdit();
    if (loaded != STORE_OK)
        return loaded;
    const UsersBefore before;
    // The admin test uses the new name being written, not the stored one.
    const bool narrowChannels = narrowUserChannels && !UserRights::IsAdmin(name);
    if (TiXmlElement *role = file.Find("id", id)) {
        for (TiXmlAttribute *a = role->FirstAttribute(); a; a = a->Next()) {
            const QByteArray attr(a->Name());
            if (attr == "name") {
                a->SetValue(name.toUtf8().constData());
            } else if (attr == "desc") {
                a->SetValue(desc.toUtf8().constData());
            } else if (attr == "right") {
                a->SetValue(right.toUtf8().constData());
            } else if (attr == "id") {
                // The role's users keep only the menu rights the role now has.
                const int mask = UserRights::MenuMaskFromStored(right, name);
                const int users = XMLUserInfo::IntersectRoleUsersRights(QString::fromUtf8(a->Value()), mask,
                                                                        narrowChannels ? &channelRights : nullptr);
                if (!usersChanged(users))
                    return users;
            }
        }
        // The role's channel rights are replaced whole by the given map.
        XmlRecordFile::ReplaceChannels(role, channelRights);
    }
    // An unknown id changes nothing, but the file is still saved and that result returned.
    return before.Settle(file.Save());
}

int XMLRoleInfo::RemoveDeviceChannels(const std::function<bool(int)> &gone)
{
    return RoleFile().RemoveDeviceChannels(gone);
}

TiXmlElement *XMLRoleInfo::FindNode(TiXmlNode *start, const char *element, const char *attr, const char *value)
{
    return XmlRecordFile::FindNode(start, element, attr, value);
}

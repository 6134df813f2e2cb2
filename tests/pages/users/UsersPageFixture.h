/*
 * Builds the stores that the users page tests run against, and offers helpers that drive the page
 * the way an operator would. Fixture writes the data center XML and a login config, then creates
 * the default role and user files. It then optionally seeds roles and users, and loads the data
 * center last, so the files are complete before LoadAll reads them. The other helpers find tree
 * items by text and level, tick channels in a device tree, and read or set the menu boxes by their
 * shown text. They also read stored masks and channel maps back, and run the real login dialog
 * through a seam that fills it in and submits it.
 */
#pragma once
// The users page's tests: the stores of LoginFixture with the built-in administrator (role and
// user "qirnu", password "Admin#123"), a role "ops" (0xE1FB; channels 7:0 = 3, 7:1 = 1, 5:2 = 2)
// with its user "ann" ("annpass12", 0xC000, channel 7:0 = 3), and a data center with a camera
// "Cam" (7, two channels) in the root group and a recorder "NVR" (5, three channels) in "Site".

#include "LoginFixture.h"
#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "model/GroupOrgRecord.h"
#include "model/RoleInfoRecord.h"
#include "model/XMLRoleInfo.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "pages/users/CLogin.h"
#include "pages/users/CUserDeviceTree.h"
#include "pages/users/CUsersWidget.h"
#include "pages/users/LoginText.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CUsertreewidget.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace UsersPage {

inline QByteArray DeviceXml(int id, const char *name, int group, int total)
{
    return QStringLiteral(
               "<Device ID=\"%1\" bIp=\"0\" DevName=\"%2\" Adress=\"10.0.0.%1\" Port=\"1\" TotalChannel=\"%4\" "
               "DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"1\" DevType=\"4\" OrgID=\"%3\" />")
        .arg(id)
        .arg(QLatin1String(name))
        .arg(group)
        .arg(total)
        .toUtf8();
}

// A device put into the data center (as the main window's services do) while trees are open.
inline int AddDevice(int id, const char *name, int group, int total, int type = 4)
{
    DEVICE_INFO device;
    // Clear resets every field first, so fields not set below keep their cleared values instead of
    // leftovers.
    device.Clear();
    device.ID = id;
    // qstrncpy truncates to the buffer and always terminates it, so a long name cannot overrun
    // DevName.
    qstrncpy(device.DevName, name, sizeof device.DevName);
    // Added devices get addresses in 10.0.1.x, which keeps them apart from the 10.0.0.x devices in
    // ModelXml.
    qstrncpy(device.Adress, QByteArray("10.0.1." + QByteArray::number(id)).constData(), sizeof device.Adress);
    device.Port = 1;
    device.TotalChannel = total;
    device.DevFac = 1;
    device.DevType = type;
    device.OrgID = group;
    return CDataCenter::GetInstance()->AddDevice(&device, 0);
}

inline int AddGroup(int id, const char *name, int parent)
{
    GroupOrgRecord group;
    group.nId = id;
    group.nParentId = parent;
    qstrncpy(group.szName, name, sizeof group.szName);
    return CDataCenter::GetInstance()->AddGroupOrg(&group);
}

inline QByteArray ModelXml()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><GlobalID ID=\"100\" /><OrgInfo>"
           "<Org ID=\"0\" OrgName=\"Root\" OrgID=\"0\" OrgType=\"0\">"
           "<Org ID=\"2\" OrgName=\"Site\" OrgID=\"0\" OrgType=\"0\" /></Org></OrgInfo><DeviceInfo>"
        + DeviceXml(7, "Cam", 0, 2) + DeviceXml(5, "NVR", 2, 3) + "</DeviceInfo>";
}

inline int AddRole(const QString &name, int mask, const QMap<QString, QString> &channels = {}, const QString &desc = {})
{
    RoleInfoRecord role;
    role.name = name;
    // The stored right is derived from both the mask and the role name, so it can only be read
    // back with the same name, as StoredRoleMask does.
    role.right = UserRights::StoredMenuMask(mask, name);
    role.desc = desc;
    role.channelRights = channels;
    return XMLRoleInfo::AddRole(role);
}

inline int AddUser(const QString &name, const QString &password, int roleId, int mask,
                   const QMap<QString, QString> &channels = {})
{
    UserInfoRecord user;
    user.name = name;
    // The password is enciphered with the user name, so the same password stored under another
    // name gives a different stored value.
    user.pwd = UserRights::Encipher(password, name);
    user.roleID = roleId;
    user.right = UserRights::StoredMenuMask(mask, name);
    user.channelRights = channels;
    return XMLUserInfo::AddUser(user);
}

class Fixture : public LoginFixture
{
public:
    // With seed false, the role and user stores hold only what CreateDefaultFile writes.
    explicit Fixture(bool seed = true)
    {
        data.write(QStringLiteral("data.xml"), ModelXml());
        // First=false in the Login section is written before any page or dialog reads the config.
        writeConfig("[Login]\nFirst=false\n");
        XMLRoleInfo::CreateDefaultFile();
        XMLUserInfo::CreateDefaultFile();
        if (seed) {
            AddRole("qirnu", 0xFFFF);
            // The role id 1 pairs the user with the role added just above it, and the id 2 below
            // pairs ann with ops.
            AddUser("qirnu", "Admin#123", 1, 0xFFFF);
            AddRole("ops", 0xE1FB, {{"7:0", "3"}, {"7:1", "1"}, {"5:2", "2"}});
            AddUser("ann", "annpass12", 2, 0xC000, {{"7:0", "3"}});
        }
        // LoadAll comes after data.xml and both stores are written, so the data center reads the
        // seeded state.
        CDataCenter::GetInstance()->LoadAll();
    }
};

inline QTreeWidgetItem *TreeItem(CUsersWidget &page, const QString &name, bool role)
{
    // Role items are top level and users are their children, so the role flag tells a role from a
    // user with the same name, such as "qirnu". The first match in tree order wins, and nullptr
    // means no match.
    for (QTreeWidgetItemIterator it(page.Tree()); *it; ++it)
        if ((*it)->text(0) == name && ((*it)->parent() == nullptr) == role)
            return *it;
    return nullptr;
}

// The operator picks an item, then looks at it or presses its edit button.
inline bool Open(CUsersWidget &page, const QString &name, bool role, bool edit)
{
    QTreeWidgetItem *item = TreeItem(page, name, role);
    if (!item)
        return false;
    // The item is made current before the handler runs, as a click would do; edit picks the edit
    // button's path over the plain look.
    page.Tree()->setCurrentItem(item);
    if (edit)
        page.Updatewidgetedit();
    else
        page.Updatewidget();
    return true;
}

inline QTreeWidgetItem *ChannelItem(CUserDeviceTree *tree, int device, int channel)
{
    // A channel is found by three item data roles (item type, device id and channel id), so
    // ChannelItem(tree, 5, 2) finds the third channel of NVR; nullptr means no match.
    for (QTreeWidgetItemIterator it(tree->treeWidget()); *it; ++it)
        if ((*it)->data(0, CPlaybackDeviceTree::TreeTypeRole).toInt() == CPlaybackDeviceTree::Channel
            && (*it)->data(0, CPlaybackDeviceTree::TreeDeviceRole).toInt() == device
            && (*it)->data(0, CPlaybackDeviceTree::TreeIdRole).toInt() == channel)
            return *it;
    return nullptr;
}

inline bool Tick(CUserDeviceTree *tree, int device, int channel, bool on)
{
    QTreeWidgetItem *item = ChannelItem(tree, device, channel);
    if (!item)
        return false;
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    // The tree's check handler is called directly with column 0, so the tree reacts to the new
    // state as it would after a click.
    tree->onTreeItemCheckChange(item, 0);
    return true;
}

// A box's text as the operator reads it (its "&&" shows one "&").
inline QString BoxText(const QCheckBox *box)
{
    // Each "&&" becomes "&", so "A && B" reads "A & B"; a single "&" is left as it stands.
    return box->text().replace(QLatin1String("&&"), QLatin1String("&"));
}

inline QStringList BoxTexts(const CUsersWidget &page, bool tickedOnly = false)
{
    QStringList texts;
    // Texts keep the order of MenuBoxes; with tickedOnly, unchecked boxes are skipped.
    for (const QCheckBox *box : page.MenuBoxes())
        if (!tickedOnly || box->isChecked())
            texts << BoxText(box);
    return texts;
}

inline void TickBoxes(CUsersWidget &page, const QStringList &ticked)
{
    // Every box is set, checked if its shown text is listed and cleared otherwise, so the list is
    // the whole wanted state; listed texts that match no box are ignored.
    for (QCheckBox *box : page.MenuBoxes())
        box->setChecked(ticked.contains(BoxText(box)));
}

inline int StoredUserMask(const QString &name)
{
    // The same name used when storing is needed to turn the stored right back into a menu mask.
    return UserRights::MenuMaskFromStored(XMLUserInfo::GetUserRight(name), name);
}

inline int StoredRoleMask(const QString &name)
{
    return UserRights::MenuMaskFromStored(XMLRoleInfo::GetRoleRight(name), name);
}

inline QMap<QString, QString> UserMap(const QString &name)
{
    // Keys are "device:channel" texts as written by AddUser, for example "7:0" mapped to "3" for
    // ann.
    QMap<QString, QString> map;
    XMLUserInfo::GetUserChannelRights(map, name);
    return map;
}

inline QMap<QString, QString> RoleMap(const QString &name)
{
    QMap<QString, QString> map;
    XMLRoleInfo::GetRoleChannelRights(map, name);
    return map;
}

// The real login dialog, answered as the operator would; true when it admitted the user. A failure
// box, unanswered, is only recorded.
inline bool LogInAs(const QString &name, const QString &password)
{
    // The seam stays in scope until exec returns, so its answer applies to this dialog.
    CDialogSeam::Scope seam;
    // The lambda captures by value, fills both fields found by object name, clicks login, and
    // returns whatever result the dialog then holds.
    CDialogSeam::answerWith([=](QDialog *d) {
        part<QLineEdit>(d, "lineUserName")->setText(name);
        part<QLineEdit>(d, "linePassword")->setText(password);
        part<QAbstractButton>(d, "butLogin")->click();
        return d->result();
    });
    CLogin login;
    // A result of 1 is QDialog::Accepted.
    return login.exec() == 1;
}

} // namespace UsersPage

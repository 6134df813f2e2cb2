#pragma once

#include <QMap>
#include <QString>

// One role handed to XMLRoleInfo::AddRole. `right` arrives enciphered with the role's name as
// suffix; the channel rights map channel keys to right texts.
struct RoleInfoRecord
{
    QString name;
    QString right;
    QString desc;
    QMap<QString, QString> channelRights;
};

#pragma once

#include <QMap>
#include <QString>

// One account handed to XMLUserInfo::AddUser. `pwd` and `right` arrive enciphered with the
// user's name as suffix; the channel rights map channel keys to right texts.
struct UserInfoRecord
{
    QString name;
    QString pwd;
    int roleID = 0;
    QString right;
    QString desc;
    QMap<QString, QString> channelRights;
};

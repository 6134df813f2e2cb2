#pragma once
// The P2P server settings handed to every adapter when it is bound ("vveye" group of Config.ini).
// The application sets them before the adapters are loaded.

#include <QByteArray>

struct P2PServerSettings
{
    QByteArray serverIp; // UTF-8
    int serverPort = 0;
    QByteArray loginName; // UTF-8
    QByteArray loginPwd;  // UTF-8
    int type = 0;
};

#pragma once
// The main window's side of the live-view controller: keeps what the pages post.
#include <QList>

#include "msg/InnerMsg.h"
#include "video/CLiveViewHost.h"

class RecordingHost : public CLiveViewHost
{
public:
    QList<Inner_Msg_t> posted;
    int PostLogicMsg(Inner_Msg_t *msg) override
    {
        posted << *msg;
        return 0;
    }
};

#pragma once

#include "msg/InnerMsg.h"

class QObject;

// What a live-view page needs of the main window: the window whose broadcasts it follows (the page
// connects to its signals by name, so that this library does not link the main window's), its
// message entry and the reload of the view trees. The main window sets one before it makes pages.
class CLivePageHost
{
public:
    virtual ~CLivePageHost() = default;

    virtual QObject *MainWindow() = 0;
    virtual int PostLogicMsg(Inner_Msg_t *msg) = 0;
    virtual void updateView() = 0;
};

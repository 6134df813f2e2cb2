#pragma once
// What the GUI side needs of the logic layer's router. The router lives in the engine, a library
// built on this one, so the context holds it through this interface and the program tells the
// context how to create it.

#include "msg/InnerMsg.h"

// Called on the router thread for every reply and notification addressed to the GUI; the envelope
// is valid only during the call. The result is ignored.
typedef int (*GuiMsgCallback)(const Inner_Msg_Envelope_t *envelope, void *user);

class ILogicRouter
{
public:
    // Stops the router and its modules, waiting for them.
    virtual ~ILogicRouter() = default;
    virtual void SetGuiCallback(GuiMsgCallback callback, void *user) = 0;
    // The GUI's entry: any thread; the message is copied.
    virtual void PostGuiMessage(const Inner_Msg_t *message) = 0;
};

#pragma once
// The logic message exchanged between pages, controllers and worker modules.
// In-process only: parameters are pointer-sized because some carry pointers or window handles.

#include <QMetaType>
#include <cstdint>
#include <cstring>
#include <type_traits>

enum Inner_Msg_Kind {
    MSG_KIND_REQUEST = 0,
    MSG_KIND_REPLY = 1,
    MSG_KIND_NOTIFY = 2,
};

enum ModuleId {
    MODULE_ROUTER = 0,
    MODULE_REALPLAY = 1,
    MODULE_TALK = 2,
    MODULE_PLAYBACK = 3,
    MODULE_CONFIGURE = 4,
    MODULE_UNUSED = 5,
    MODULE_GUI = 6,
    MODULE_LOGIN_DEVICE = 7,
};

enum { INNER_MSG_PARAM_COUNT = 11, INNER_MSG_TEXT_COUNT = 3, INNER_MSG_TEXT_LEN = 256 };

struct Inner_Msg_t
{
    int32_t msgId;
    int32_t kind;
    int32_t seq;
    int32_t result;
    intptr_t param[INNER_MSG_PARAM_COUNT]; // param[0] channel or sub-id, param[6] device id
    char text[INNER_MSG_TEXT_COUNT][INNER_MSG_TEXT_LEN];
    int32_t parkKey;

    Inner_Msg_t() { std::memset(this, 0, sizeof(*this)); }
};
static_assert(std::is_trivially_copyable<Inner_Msg_t>::value, "copied byte for byte");

struct Inner_Msg_Envelope_t
{
    Inner_Msg_t msg;
    int32_t srcModule = MODULE_ROUTER;
    int32_t dstModule = MODULE_ROUTER;
};

Q_DECLARE_METATYPE(Inner_Msg_t)

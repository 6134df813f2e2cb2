#pragma once

#include <cstdint>

// One account of the account user list: a NUL-terminated UTF-8 name and the id it is kept under.
struct UserListEntry
{
    char UserName[256] = {};
    int32_t UserID = 0;
};
static_assert(sizeof(UserListEntry) == 260, "UserListEntry keeps its layout");

/*
 * Bump counts each pass of the login worker for one device, and IsDue says whether that pass tries
 * the login.
 */
#include "engine/LoginRetryItem.h"

LoginRetryItem::LoginRetryItem(int device, int triesMade, int passCounter)
    : deviceId(device), tries(triesMade), counter(passCounter)
{
}

void LoginRetryItem::Bump()
{
    if (tries < MAX_TRIES)
        ++tries;
    ++counter;
    // Example: a counter at 5 is bumped to 6 and wraps to 1, so after the first three tries the
    // device is due every fifth pass.
    if (counter > COUNTER_CYCLE)
        counter = 1;
}

bool LoginRetryItem::IsDue() const
{
    return tries < MAX_TRIES || counter % COUNTER_CYCLE == 0;
}

#pragma once

// A device waiting to be logged in again by the login worker. Items compare by device.
class LoginRetryItem
{
public:
    enum { MAX_TRIES = 3, COUNTER_CYCLE = 5 };

    LoginRetryItem(int device = 0, int triesMade = 0, int passCounter = 0);

    // Counts one more pass: tries stop at 3, the counter runs 1..5 round.
    void Bump();
    // Attempted on the first three passes, then on every fifth one.
    bool IsDue() const;

    bool operator==(const LoginRetryItem &other) const { return deviceId == other.deviceId; }

    int deviceId;
    int tries;
    int counter;
};

/*
 * The watchdog side of the detector: each Check compares the data count with the one the previous
 * check saw and reports every change of state once.
 */
#include "engine/CStallDetector.h"

void CStallDetector::Reset()
{
    count = 0;
    lastCount = 0;
    stalled = false;
}

int CStallDetector::Check()
{
    const int counted = count;
    int result = 0;
    if (!stalled) {
        // Thanks to the short circuit, the grace flag is spent only by a check that finds no new
        // data.
        if (counted == lastCount && !grace.exchange(false)) {
            stalled = true;
            result = 1;
        }
    } else if (counted != lastCount) {
        stalled = false;
        result = 2;
    }
    lastCount = counted;
    return result;
}

/*
 * Asks the decode channel for its picture time as six ints (year, month, day, hour, minute,
 * second) and turns them into seconds since 1970, read as local time.
 */
#include "engine/PictureTime.h"

#include <QDateTime>

#include "decode/CDecodeChannel.h"

namespace {
enum { QueryTime = 1 };
}

bool ReadPictureTime(CDecodeChannel *decode, int32_t *out)
{
    int32_t v[6] = {};
    int length = 0;
    if (!decode || !out || !decode->QueryInfo(0, QueryTime, reinterpret_cast<char *>(v), int(sizeof v), &length))
        return false;
    // A year up to 1970 or a zero month or day counts as no stamp; an impossible date is caught by
    // isValid below.
    if (v[0] <= 1970 || v[1] == 0 || v[2] == 0)
        return false;
    const QDateTime t(QDate(v[0], v[1], v[2]), QTime(v[3], v[4], v[5]), Qt::LocalTime);
    if (!t.isValid())
        return false;
    *out = int32_t(t.toSecsSinceEpoch());
    return true;
}

/*
 * Derives a spot's store key from its id, channel type and channel.
 */
#include "pages/emap/MapSpot.h"

#include "pages/emap/CMapStore.h"

qint64 MapSpot::Key() const
{
    return CMapStore::SpotKey(id, channelType, channel);
}

/*
 * Saves a copy of the last frame stored for a window handle as PNG; false without a target, frame
 * or successful write.
 */
#include "platform/ddraw/FrameSnapshot.h"

#include <QImage>

#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindowTable.h"

bool SaveFramePng(intptr_t handle, const QString &path)
{
    const auto target = FrameWindowTable::Find(handle);
    if (!target)
        return false;
    const QImage frame = target->Frame();
    return !frame.isNull() && frame.save(path, "PNG");
}

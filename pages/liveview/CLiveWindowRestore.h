#pragma once

#include "model/ViewWndRecord.h"

#include <QList>
#include <QString>

// Puts saved windows back into the records of a live page, for the reconnect timer to open once
// their devices are logged in: a saved view, and the preview of the last run. A window of a channel
// without the Preview right is refused by the channel gate and says why; the walk goes on to the
// windows after it. Entries that are incomplete, not playing, of a device that is gone or of a
// window outside the page are skipped.
class CLiveWindowRestore
{
public:
    // `limit`: at most this many entries are walked (-1: all). `message`: the text each restored
    // window shows until it opens. True when at least one window was restored.
    static bool Restore(int page, const QList<ViewWndRecord> &windows, int limit, const QString &message);
};

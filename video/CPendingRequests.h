#pragma once

#include "msg/InnerMsg.h"

#include <QMap>
#include <functional>
#include <mutex>

// The requests posted to the logic layer and not answered yet, by sequence number: a reply finds the
// request it answers here. Any thread.
class CPendingRequests
{
public:
    // `nextSequence` draws the numbers; the program's is the context's counter, which the playback
    // controls draw from too, so no number they use is ever pending.
    explicit CPendingRequests(std::function<int()> nextSequence);

    // Under the lock: writes the next number into `msg` (over whatever it held) and keeps a copy.
    void Add(Inner_Msg_t *msg);
    // Copies the request numbered `seq` into `out` and forgets it: 0, or -1 when there is none.
    int Take(int seq, Inner_Msg_t *out);

private:
    std::function<int()> m_nextSequence;
    std::mutex m_mutex;
    QMap<int, Inner_Msg_t> m_requests;
};

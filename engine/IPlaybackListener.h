#pragma once

class CPlaybackSession;

// Receives what a playback session reports: event 3 a position or the end (value 10000), event 7 a
// failed download. Called on adapter threads and on the session's progress thread.
class IPlaybackListener
{
public:
    virtual ~IPlaybackListener() = default;
    virtual void OnPlaybackEvent(int event, CPlaybackSession *session, int value) = 0;
};

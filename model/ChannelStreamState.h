#pragma once

// Live-stream state of one channel key.
struct ChannelStreamState
{
    int isOpen = 0;
    int streamType = 0;  // 1 main, 2 sub, 0 closed
    int windowKinds = 0; // bit k-1 for window kind k; writers of the closed state leave it 0
    int openIdle = 1;
    int autoStream = 0;
    int switchIdle = 1;
};

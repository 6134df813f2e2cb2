/*
 * Keeps posted requests by sequence number under one mutex: Add numbers a request and stores a
 * copy, Take copies one out and removes it.
 */
#include "video/CPendingRequests.h"

#include "core/TakeUnderLock.h"

#include <utility>

CPendingRequests::CPendingRequests(std::function<int()> nextSequence) : m_nextSequence(std::move(nextSequence))
{
}

void CPendingRequests::Add(Inner_Msg_t *msg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    msg->seq = m_nextSequence();
    m_requests.insert(msg->seq, *msg);
}

int CPendingRequests::Take(int seq, Inner_Msg_t *out)
{
    return TakeUnderLock(m_mutex, m_requests, seq, out);
}

#pragma once

#include <QHash>
#include <QThread>

// Per-thread walk positions: each thread's GetFirst/GetNext walk keeps the key it returned
// last, so walks on different threads never move each other and erasing a record never
// leaves a dangling position. The owner guards it with the mutex of its table.
template <typename Key>
class CWalkCursor
{
public:
    void Set(const Key &key) { m_positions.insert(QThread::currentThreadId(), key); }
    bool Get(Key *key) const
    {
        auto it = m_positions.constFind(QThread::currentThreadId());
        if (it == m_positions.constEnd())
            return false;
        *key = it.value();
        return true;
    }
    void End() { m_positions.remove(QThread::currentThreadId()); }

private:
    QHash<Qt::HANDLE, Key> m_positions;
};

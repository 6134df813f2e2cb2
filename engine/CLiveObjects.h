#pragma once

#include <mutex>
#include <set>

// The objects of a kind that are alive, for callbacks that may arrive after their object has gone:
// the callback runs only while its object is alive, and the object's removal waits for it.
template <class T>
class CLiveObjects
{
public:
    void Add(T *object)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_objects.insert(object);
    }
    void Remove(T *object)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_objects.erase(object);
    }
    template <class Fn>
    void IfAlive(T *object, Fn fn)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_objects.count(object))
            fn(object);
    }

private:
    std::mutex m_mutex;
    std::set<T *> m_objects;
};

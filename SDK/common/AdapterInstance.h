#pragma once
// The one state object of an adapter plug-in: made by the first export that runs, destroyed
// by Quvo_UnInitSDK (the next export makes a fresh one).
#include <mutex>

template <typename T>
class AdapterInstance
{
public:
    static T *Get()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!s_instance)
            s_instance = new T;
        return s_instance;
    }

    static void Destroy()
    {
        T *instance = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            instance = s_instance;
            s_instance = nullptr;
        }
        delete instance;
    }

private:
    static std::mutex s_mutex;
    static T *s_instance;
};

template <typename T>
std::mutex AdapterInstance<T>::s_mutex;
template <typename T>
T *AdapterInstance<T>::s_instance = nullptr;

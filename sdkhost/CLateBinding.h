#pragma once
// Calls a function of a loaded library looked up by name at the moment of the call.
// A missing library or name gives the zero value of the result and calls nothing.

#include <type_traits>
#include <utility>

#include "platform/os/OsLibrary.h"

class CLateBinding
{
public:
    explicit CLateBinding(void *module) : m_module(module) {}

    void *Module() const { return m_module; }

    void *Resolve(const char *name) const { return OsLibrary::Symbol(m_module, name); }

    template <typename Fn, typename... Args>
    auto Call(const char *name, Args... args) const
    {
        using R = std::invoke_result_t<Fn, Args...>;
        Fn fn = reinterpret_cast<Fn>(Resolve(name));
        if constexpr (std::is_void_v<R>) {
            if (fn)
                fn(args...);
        } else {
            R result{};
            if (fn)
                result = fn(args...);
            return result;
        }
    }

private:
    void *m_module;
};

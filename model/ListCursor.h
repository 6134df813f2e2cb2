#pragma once

#include <QList>

// The one cursor of a model list, for its GetFirst…/GetNext… walk: a position, or the end.
// A walk is valid while its list is unchanged; after a removal Fit puts a position that
// fell off the list at the end, so a stale walk ends instead of reading past it.
class ListCursor
{
public:
    template <typename T>
    T *First(const QList<T *> &list)
    {
        m_position = list.isEmpty() ? -1 : 0;
        return list.value(m_position, nullptr);
    }
    template <typename T>
    T *Next(const QList<T *> &list)
    {
        if (m_position < 0)
            return nullptr;
        if (++m_position >= list.size())
            m_position = -1;
        return list.value(m_position, nullptr);
    }
    void End() { m_position = -1; }
    void Fit(int size)
    {
        if (m_position >= size)
            m_position = -1;
    }
    bool AtEnd() const { return m_position < 0; }

private:
    int m_position = -1;
};

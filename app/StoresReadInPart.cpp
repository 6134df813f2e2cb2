/*
 * Tracks stores that read their file only in part, in a State that the registry owns through a
 * shared_ptr and that each Registration watches through a weak_ptr. RegisterIfKept asks
 * StoreDamageReport whether the load noted a copy that has not been told yet, and then appends a
 * Store under a fresh id. TakeUntold takes the report's untold entries and, under the mutex,
 * removes the stores they name. It then runs their rewrite callbacks with the lock released and
 * writes the outcome into the entries. A Registration that ends after the registry is gone, or
 * after TakeUntold removed its store, finds nothing to remove.
 */
#include "app/StoresReadInPart.h"

#include <algorithm>
#include <mutex>

struct StoresReadInPart::State
{
    struct Store
    {
        // Starts at 1; 0 marks an empty registration.
        quint64 id;
        QString file;
        int kept;
        std::function<bool()> rewrite;
    };
    std::mutex mutex;
    QList<Store> stores; // in the order they registered
    quint64 lastId = 0;
};

StoresReadInPart::Registration::~Registration()
{
    end();
}

StoresReadInPart::Registration::Registration(Registration &&other) noexcept
    : m_state(std::move(other.m_state)), m_id(other.m_id)
{
    // With id 0 the moved-from object's end() does nothing.
    other.m_id = 0;
}

StoresReadInPart::Registration &StoresReadInPart::Registration::operator=(Registration &&other) noexcept
{
    if (this != &other) {
        // This registration's own store is removed before another one's is taken over.
        end();
        m_state = std::move(other.m_state);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

void StoresReadInPart::Registration::end()
{
    // An expired weak_ptr means the registry is gone, and there is nothing to remove.
    const std::shared_ptr<State> state = m_state.lock();
    m_state.reset();
    if (!state || m_id == 0)
        return;
    std::lock_guard<std::mutex> lock(state->mutex);
    // There may be no match if TakeUntold already removed the store.
    for (int i = 0; i < state->stores.size(); ++i) {
        if (state->stores.at(i).id == m_id) {
            state->stores.removeAt(i);
            break;
        }
    }
    m_id = 0;
}

StoresReadInPart::StoresReadInPart() : m_state(std::make_shared<State>())
{
}

StoresReadInPart::~StoresReadInPart() = default;

int StoresReadInPart::LoadBegins()
{
    // The note count at the start of a load; notes numbered above it belong to that load.
    return StoreDamageReport::Notes();
}

StoresReadInPart::Registration StoresReadInPart::RegisterIfKept(StoresReadInPart *registry, int begun,
                                                                const QString &file, int kept,
                                                                std::function<bool()> rewrite)
{
    Registration registration;
    if (!registry || file.isEmpty() || StoreDamageReport::CopyNotedSince(begun, file).isEmpty()
        || StoreDamageReport::ToldOf(file))
        return registration;
    State &state = *registry->m_state;
    std::lock_guard<std::mutex> lock(state.mutex);
    registration.m_state = registry->m_state;
    // Pre-increment, so the first id is 1 and never 0.
    registration.m_id = ++state.lastId;
    state.stores.append({registration.m_id, file, kept, std::move(rewrite)});
    return registration;
}

QList<StoreDamageReport::Entry> StoresReadInPart::TakeUntold()
{
    // The report marks these entries told at once, so the MarkNotRewritten calls below reach them.
    QList<StoreDamageReport::Entry> untold = StoreDamageReport::TakeUntold();
    QList<State::Store> due;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        for (int i = 0; i < m_state->stores.size();) {
            const State::Store &store = m_state->stores.at(i);
            const bool told = std::any_of(untold.cbegin(), untold.cend(),
                                          [&store](const StoreDamageReport::Entry &e) { return e.file == store.file; });
            if (!told) {
                ++i;
                continue;
            }
            // Two loads of one file (two owners of the map store) read the same: one writes it.
            const bool twice =
                std::any_of(due.cbegin(), due.cend(), [&store](const State::Store &d) { return d.file == store.file; });
            if (!twice)
                due.append(store);
            // A duplicate is removed without being written, so its registration later finds
            // nothing.
            m_state->stores.removeAt(i);
        }
    }
    // The rewrites run after the mutex is released.
    for (const State::Store &store : qAsConst(due)) {
        const bool written = store.rewrite();
        if (!written)
            StoreDamageReport::MarkNotRewritten(store.file);
        for (StoreDamageReport::Entry &entry : untold) {
            // An entry with no copy gets no kept count.
            if (entry.file != store.file || entry.copy.isEmpty())
                continue;
            entry.kept = store.kept;
            // The local list was taken before MarkNotRewritten ran, so the flag is set here as
            // well.
            entry.notRewritten = entry.notRewritten || !written;
        }
    }
    return untold;
}

/*
 * Hands out port objects from one process-wide table, creating each port under the table's mutex
 * the first time its number is asked for.
 */
#include "platform/playsdk/CPortTable.h"

#include "platform/playsdk/CPlayPort.h"
#include "platform/playsdk/PlayApi.h"

static_assert(PLAYAPI_MAX_PORT == 128, "port table size");

CPortTable &CPortTable::Instance()
{
    static CPortTable table;
    return table;
}

CPlayPort *CPortTable::Port(int port)
{
    if (port < 0 || port >= PLAYAPI_MAX_PORT)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_ports[port])
        m_ports[port] = std::make_unique<CPlayPort>(port);
    return m_ports[port].get();
}

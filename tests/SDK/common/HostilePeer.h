#pragma once
// A device on 127.0.0.1 that speaks the simulator's framed protocol to a vendor stand-in and lies at
// one chosen step: it answers everything honestly until the request it is told to lie at (or the
// frames that follow one), then tells its lie. It serves the service port's LAN search too, so one
// peer is the device and the search answer of a family.
#include "SDK/common/LoopbackPeer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace hostile {

enum class Lie {
    Honest,        // no lie at all
    Close,         // the connection is closed instead of the answer
    Garbage,       // bytes without the frame's magic
    OverLength,    // a header claiming more than the protocol allows
    Truncated,     // a header claiming more than follows, then a close
    StalledLength, // a header claiming more than follows, then silence
    Nonsense,      // a well-formed answer whose values lie (sizes, counts, ids, names)
};

// Every lie but the honest answer, with its name for a table's rows.
const std::vector<std::pair<Lie, const char *>> &AllLies();

class HostilePeer : public LoopbackPeer
{
public:
    // `familyOk` is the family's own "done" code put in `code` of family replies.
    HostilePeer(std::string family, int familyOk);
    ~HostilePeer() override;

    // Lie at requests of these types; with `inMedia` at the frames that follow the answer instead.
    void lieAt(std::vector<uint16_t> types, bool inMedia, Lie lie);
    // How often the lie was told, and whether a request of `type` came at all.
    int liesTold() const { return m_lies; }
    bool asked(uint16_t type) const;

protected:
    void serve(int fd) override;

private:
    void answer(int fd, uint16_t type, uint32_t seq, const std::string &request);
    std::string honestReply(uint16_t type, const std::string &request);
    std::string nonsenseReply(uint16_t type);
    // The frames of a stream, playback or download just opened; `lie` tells where they go wrong.
    void sendMedia(int fd, uint16_t type, int32_t stream, Lie lie);
    bool liesAt(uint16_t type) const;
    void tell(int fd, uint16_t type, uint32_t seq, Lie lie, const std::string &honestPayload);

    const std::string m_family;
    const int m_familyOk;
    std::vector<uint16_t> m_lieTypes;
    bool m_lieInMedia = false;
    Lie m_lie = Lie::Honest;
    std::atomic<int> m_lies{0};
    std::atomic<int32_t> m_nextStream{100};

    mutable std::mutex m_mutex; // guards m_asked
    std::vector<uint16_t> m_asked;
};

} // namespace hostile

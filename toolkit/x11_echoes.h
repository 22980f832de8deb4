#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

namespace pemmo {

// The last few requests of ours whose events the X server sends back to us: an event bears
// the number of the request the server was carrying out when it made it, so one that bears
// one of theirs came of it. `Asked` is what a request asked for, where an event must match it.
template<typename Asked = std::monostate>
class X11Echoes {
public:
    // `sequence`: the request's number, as the connection gave it.
    void sent(unsigned int sequence, const Asked& asked = {})
    {
        m_sent[m_count++ % m_sent.size()]
            = Sent { .sequence = static_cast<std::uint16_t>(sequence), .asked = asked, .at = Clock::now() };
    }

    // Whether an event numbered `sequence`, telling of `asked`, came of one of them.
    [[nodiscard]] bool cameOf(std::uint16_t sequence, const Asked& asked = {}) const
    {
        return cameOfMatching(sequence, [&](const Asked& sent) { return sent == asked; });
    }

    // Whether an event numbered `sequence` came of one of them whose `asked` `matches`.
    template<typename Matches>
    [[nodiscard]] bool cameOfMatching(std::uint16_t sequence, Matches&& matches) const
    {
        if (m_count == 0)
            return false;
        // The server answers within moments; the numbers wrap only after tens of thousands
        // of requests, so one seen again long after is another's.
        constexpr auto answeredWithin = std::chrono::seconds(2);
        const auto now = Clock::now();
        return std::ranges::any_of(m_sent, [&](const std::optional<Sent>& sent) {
            return sent && sent->sequence == sequence && matches(sent->asked) && now - sent->at < answeredWithin;
        });
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Sent {
        std::uint16_t sequence = 0;
        Asked asked {};
        Clock::time_point at;
    };
    // One or two requests a frame; a few frames may be on their way.
    std::array<std::optional<Sent>, 8> m_sent {};
    std::size_t m_count = 0;
};

}

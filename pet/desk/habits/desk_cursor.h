#pragma once

#include "pet/desk/life/habits.h"
#include "pet/host_link/host_protocol.h"

#include <cstdint>

namespace pemmo {

class DeskWander;
struct DeskLife;

// The desk pet's answer to the cursor the host reports: it feeds the heat map, the mind's
// closeness and cursor play, steps toward or away from the cursor as its feelings lean,
// and answers invitations to play.
class DeskCursor {
public:
    // A cursor sample this long after the one before comes back fresh, ms.
    static constexpr std::int64_t freshAfterMs = 1201;
    // Invitations are answered at most once in this long, ms.
    static constexpr std::int64_t inviteGapMs = 240'000;

    DeskCursor(DeskLife& life, DeskWander& wander);

    // Whether a sample at `nowMs` comes back fresh after the one at `lastMs`.
    [[nodiscard]] static bool isFresh(std::int64_t nowMs, std::int64_t lastMs) { return nowMs - lastMs >= freshAfterMs; }

    // A cursor sample from the host, desk points.
    void see(double x, double y);
    // Per frame while a cursor is known: a cursor resting near the pet may invite it.
    void tick();
    // Whether the pet may step toward or away from the cursor now.
    [[nodiscard]] bool nearAllowed() const;

    [[nodiscard]] const CursorPlay& play() const { return m_play; }
    [[nodiscard]] std::int64_t inviteMs() const { return m_inviteMs; }

private:
    void heatSee(double x, double y);
    void onPointer(double x, double y);
    void answerInvite(Invite invite);
    [[nodiscard]] bool mayPlay() const;

    DeskLife& m_life;
    DeskWander& m_wander;
    CursorPlay m_play;
    std::int64_t m_cursorMs = 0;
    std::int64_t m_heatMs = 0;
    std::int64_t m_inviteMs = 0;
};

}

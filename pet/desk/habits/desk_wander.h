#pragma once

#include "pet/desk/habits/flourishes.h"
#include "pet/desk/motion/moves.h"
#include "pet/desk/motion/roam.h"
#include "pet/mind/closeness.h"
#include "pet/mind/tricks.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pemmo {

struct DeskLife;
struct Temper;

// The scripted sequences of travel legs.
enum class Seq : std::uint8_t { pace, pounce, hopAcross, nap, peek, sulk, settle };

// The legs of a sequence from where the roam stands, the first included; none when the
// sequence has no room. Draws from `random` (hop runs) and the roam's own source (the
// pounce's spot); `home` is the place the pet naps at, when it has one on a screen.
[[nodiscard]] std::vector<RoamLeg> sequenceLegs(Seq seq, Roam& roam, double size, RandomSource& random,
    std::optional<DeskPoint> home);

// What the wander asks of the behaviours that stand beside it; each may be left empty,
// which declines.
struct WanderHooks {
    // A leash behaviour took the turn.
    std::function<bool()> leashTurn;
    // The day's festival hello was said.
    std::function<bool()> festivalHello;
    // An errand may start now, and its start (true when the pet set off).
    std::function<bool()> errandAllowed;
    std::function<bool()> startErrand;
    // The pet went to look at a find again.
    std::function<bool()> revisitFind;
};

// The pet's life between the user's touches: the wander timer and its decision (a solo
// turn, a sequence, a scripted move, a small act in place or a trip), the flourishes and
// the tricks, and the small travels other behaviours use (near a point, to the user, an
// act at the next rest). Tricks live in desk_tricks.cpp.
class DeskWander {
public:
    // How many scripted moves are remembered as played lately.
    static constexpr std::size_t recentMoveCount = 4;

    explicit DeskWander(DeskLife& life);

    WanderHooks hooks;

    // ---- The wander timer ----
    // (Re)arms it: at the stay time when one is ahead, else after the roam's pause.
    void scheduleWander();
    void cancelWander();
    [[nodiscard]] bool isWanderArmed() const { return m_wanderArmed; }
    [[nodiscard]] std::int64_t wanderDueMs() const { return m_wanderDueMs; }
    // Before this time a decision only re-arms the timer.
    void stayUntil(std::int64_t ms) { m_soloAfterMs = ms; }
    [[nodiscard]] std::int64_t stayUntilMs() const { return m_soloAfterMs; }
    // The user is at work: pauses grow longer.
    void setAtWork(bool atWork) { m_atWork = atWork; }
    // The pet moved or acted at this time.
    void noteActive(std::int64_t ms) { m_activeMs = ms; }
    [[nodiscard]] std::int64_t activeMs() const { return m_activeMs; }

    // ---- The act at the next rest ----
    void setAfterRest(std::function<void()> act) { m_afterRest = std::move(act); }
    [[nodiscard]] bool hasAfterRest() const { return static_cast<bool>(m_afterRest); }
    // Hands the pending act over, clearing it.
    [[nodiscard]] std::function<void()> takeAfterRest();
    // Drops the pending act as it is; the desk's drop ends an errand under way first.
    void dropAfterRest();

    // ---- Sequences and moves ----
    // A sequence with its closing act (nap, peek and sulk have one).
    bool solo(Seq seq);
    bool startSequence(Seq seq);
    [[nodiscard]] Seq pickSequence(const Temper& temper);
    [[nodiscard]] static double wakeOf(const Temper& temper);
    [[nodiscard]] static double seqChanceFor(const Temper& temper);
    [[nodiscard]] static double moveChanceFor(const Temper& temper);
    [[nodiscard]] bool movesAllowed() const;
    [[nodiscard]] std::optional<MoveContext> moveContext() const;
    bool startMoveFor();
    bool startMove(Move move);
    // A move picked from the menu ("" lets the pet choose).
    void moveNow(const std::string& key);
    // Whether the move has room to start where the pet stands (room above it to climb,
    // below it to slide, beside it to run).
    [[nodiscard]] bool canStart(Move move) const;
    [[nodiscard]] const std::vector<Move>& recentMoves() const { return m_recentMoves; }

    // ---- Small acts and travels ----
    bool punctuate();
    void wanderTrip();
    // The cursor came to the end of a trip of the wander's own under way: the pet makes for
    // a spot clear of it instead, or stops where it stands when none comes up.
    void steerClearOfCursor();
    void goNear(Route route, double px, double py, double k, bool slow = false);
    bool runToYou();
    void hopInPlace();
    [[nodiscard]] Lean lean() const;
    [[nodiscard]] DeskPoint useCentre() const;
    [[nodiscard]] double wanderScale() const;
    [[nodiscard]] double tripTempo() const;

    // ---- Flourishes and tricks ----
    void stepFlourish(double dt);
    [[nodiscard]] Flourishes& flourishes() { return m_flourishes; }
    [[nodiscard]] const Flourishes& flourishes() const { return m_flourishes; }
    // The pet's tricks, read once per pet; none without a mind.
    [[nodiscard]] Tricks* tricksFor();
    void saveTricks();
    bool trickTurn();
    void doTrick(std::string_view name);
    // A touch as praise for a trick just offered.
    void praiseTrick();

private:
    void decide();
    bool soloTurn();
    [[nodiscard]] bool unwelcome(double x, double y) const;
    // The pet's square at (x, y) would stand under the cursor, which rests or is pressed
    // over another window there: a click meant for that window would land on the pet.
    [[nodiscard]] bool underCursor(double x, double y) const;
    // A spot to wander to, within a few tries clear of unwelcome places; none when it stood
    // under the cursor.
    [[nodiscard]] std::optional<DeskPoint> clearSpot(const Lean& leaning, DeskPoint use);
    // Where the travel under way ends, its further legs and doorways included.
    [[nodiscard]] static DeskPoint tripEndOf(const Roam& roam);

    DeskLife& m_life;
    Flourishes m_flourishes;
    std::function<void()> m_afterRest;
    // Where the trip or sequence the wander last set off on ends, while it may be under way.
    std::optional<DeskPoint> m_tripEnd;
    std::uint64_t m_wanderSerial = 0;
    bool m_wanderArmed = false;
    std::int64_t m_wanderDueMs = 0;
    std::int64_t m_soloAfterMs = 0;
    std::int64_t m_activeMs = 0;
    bool m_atWork = false;
    std::vector<Move> m_recentMoves;
    std::optional<Tricks> m_tricks;
    std::string m_tricksPet;
};

}

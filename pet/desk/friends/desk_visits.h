#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/desk/friends/meet.h"
#include "pet/desk/friends/note_painter.h"
#include "pet/host_link/host_protocol.h"
#include "pet/settings/eye_config.h"
#include "toolkit/random.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemmo {

class Clock;
class EyesModel;
class Potatoes;
class Roam;
struct KeptHabits;

// What a friend's visit needs of the desk; the desk pet answers it.
class VisitDesk {
public:
    virtual ~VisitDesk() = default;
    [[nodiscard]] virtual bool isHeld() const = 0;
    [[nodiscard]] virtual bool onErrand() const = 0;
    [[nodiscard]] virtual bool leashOn() const = 0;
    // The screen that holds the pet.
    [[nodiscard]] virtual DeskRect petScreen() const = 0;
    // The pet creeps toward a spot and pounces on it.
    virtual void pounce() = 0;
    // A delayed act that is dropped while the user holds the pet.
    virtual void later(std::int64_t ms, std::function<void()> act) = 0;
    // A delayed act that runs while the desk pet lives.
    virtual void after(std::int64_t ms, std::function<void()> act) = 0;
    virtual void sound(std::string_view name) = 0;
    // A gift lies on the desk at this point.
    virtual void showFind(const std::string& find, DeskPoint at) = 0;
    // Stores the habits.
    virtual void keep() = 0;
    virtual void repace() = 0;
};

// The state of a friend's visit.
enum class Meet : std::uint8_t { none, arrive, greet, play, part };

// A note a friend sent, as the desk receives it: its kind, the sender's shown name,
// their pet's style id and a find for gifts ("" for other kinds).
struct SentNote {
    std::string kind;
    std::string name;
    std::string pet;
    std::string find;

    bool operator==(const SentNote&) const = default;
};

namespace visit_cards {

// "🏆 ✊ vs ✌️ Ann · 2–1": how it went for me, my move, theirs, who, and the tally when
// there is one.
[[nodiscard]] std::string rps(const std::string& name, const std::string& mine, const std::string& theirs, int result,
    const std::string& tally);
// A potato's warning: "🥔 12 min · pass it on".
[[nodiscard]] std::string potatoLeft(std::int64_t minutes);
// A potato that popped here after `passes` passes.
[[nodiscard]] std::string potatoPopped(std::int64_t passes);
// The card of a note shown without a visit: the note's line and who sent it ("popped"
// names nobody).
[[nodiscard]] std::string note(const SentNote& note);
// The gesture a visiting friend greets with when it carries a note of this kind.
[[nodiscard]] EyeGesture greeting(std::string_view kind);

}

// Friends' pets visiting the desk and what friends send: a visitor walks in from the far
// edge of the screen, the two pets greet and play short beats together and the visitor
// leaves again; notes arrive as cards (carried by the friend's pet when its style is
// shown here), gifts are laid beside the pet, and games' results and the hot potato's
// clock show as cards too. Notes that come while the pet sleeps wait, ten at most.
class DeskVisits {
public:
    static constexpr std::size_t maxQueued = 10;

    DeskVisits(EyesModel& model, Roam& roam, KeptHabits& habits, RandomSource& random, const Clock& clock, VisitDesk& desk,
        std::optional<std::uint64_t> seed = std::nullopt);
    ~DeskVisits();
    DeskVisits(const DeskVisits&) = delete;
    DeskVisits& operator=(const DeskVisits&) = delete;

    // One frame of dt seconds, after the face has advanced.
    void step(double dt);
    // A friend's pet comes, carrying a note or not.
    void startMeeting(const EyeConfig& config, std::optional<SentNote> note = std::nullopt);
    // A note from a friend: a visit, a card, or a wait while the pet sleeps.
    void onNote(const SentNote& note);
    // A game of rock-paper-scissors ended (1 won, 0 draw, -1 lost).
    void rpsShow(const std::string& name, const std::string& mine, const std::string& theirs, int result,
        const std::string& tally);
    // The hot potato's minute: its clock runs on unless the pet sleeps or the user is not
    // to be disturbed (a minute that began or ended so counts as paused).
    void potatoTick(Potatoes& potatoes);
    // Shows a card over the pet for the usual time.
    void showCard(std::string text);
    // Drops the card and the flying note once they are over.
    void dropExpired();

    [[nodiscard]] Meet meet() const { return m_meet; }
    [[nodiscard]] bool isRunning() const { return m_meet != Meet::none; }
    [[nodiscard]] const meet::Friend* visitor() const { return m_visitor.get(); }
    [[nodiscard]] const std::optional<NoteCard>& noteCard() const { return m_noteCard; }
    [[nodiscard]] const std::optional<FriendSay>& friendSay() const { return m_friendSay; }
    [[nodiscard]] const std::deque<SentNote>& queued() const { return m_noteQueue; }
    [[nodiscard]] int lastBeat() const { return m_lastBeat; }
    [[nodiscard]] double gap() const { return m_meetGap; }
    [[nodiscard]] double side() const { return m_meetSide; }
    [[nodiscard]] bool isHiding() const { return m_hiding; }
    [[nodiscard]] std::int64_t nextAtMs() const { return m_meetNextAt; }
    [[nodiscard]] std::int64_t endAtMs() const { return m_meetEndAt; }

private:
    void stepAlone();
    void takeAnnouncement();
    [[nodiscard]] DeskPoint friendTarget() const;
    void act(std::int64_t now);
    void greet(std::int64_t now);
    void greetWithNote(const SentNote& note, std::int64_t now);
    int playTogether(std::int64_t now);
    void actOut(int beat);
    void part();
    void finish(std::int64_t now);
    void takeGift(const std::string& kind, const std::string& find, double side);
    // Runs the act later if this visit still runs then.
    void whileVisiting(std::int64_t ms, bool droppedWhileHeld, std::function<void()> act);
    [[nodiscard]] bool sleepy() const;
    [[nodiscard]] double size() const;
    [[nodiscard]] DeskPoint petCentre() const;
    [[nodiscard]] int randomBelow(int n);

    EyesModel& m_model;
    Roam& m_roam;
    KeptHabits& m_habits;
    RandomSource& m_random;
    const Clock& m_clock;
    VisitDesk& m_desk;
    Random m_friendSeeds;

    Meet m_meet = Meet::none;
    std::unique_ptr<meet::Friend> m_visitor;
    std::string m_friendId;
    // Bumped by every visit, so a delayed act knows its own.
    std::uint64_t m_visit = 0;
    double m_meetSide = 1;
    double m_meetGap = 0.85;
    std::int64_t m_meetNextAt = 0;
    std::int64_t m_meetStartAt = 0;
    std::int64_t m_meetEndAt = 0;
    int m_lastBeat = -1;
    int m_beatRun = 0;
    bool m_hiding = false;
    std::int64_t m_pastVisits = 0;
    bool m_rival = false;
    // Beat and how often it was played, in the order first played.
    std::vector<std::pair<int, int>> m_beatCounts;
    std::optional<SentNote> m_meetNote;
    std::deque<SentNote> m_noteQueue;
    std::optional<NoteCard> m_noteCard;
    std::optional<FriendSay> m_friendSay;
    std::int64_t m_potatoAtMs = 0;
    bool m_potatoPaused = false;
};

}

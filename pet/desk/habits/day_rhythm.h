#pragma once

#include "pet/desk/life/lived_clock.h"
#include "pet/desk/life/welcome.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace pemmo {

class DeskWander;
struct DeskLife;

// The pet follows the user's day: it greets them after an absence (a sulk it forgives
// among the greetings), invites a stretch in a long stretch of work, suggests a break at
// the usual hour, waits for the user at the hour they usually touch it, celebrates its
// milestones and festivals, and learns when the user's day starts and ends.
class DayRhythm {
public:
    // Touches are counted into the hour histogram at most once in ten minutes.
    static constexpr std::int64_t touchHourGapMs = 600'000;

    // What the greeting asks of behaviours that stand beside it; empty declines.
    struct Hooks {
        // Lays out what the pet found, `days` days' worth, after an absence of `gapMs`.
        std::function<void(int days, std::int64_t gapMs)> layOutFinds;
    };

    DayRhythm(DeskLife& life, DeskWander& wander);

    Hooks hooks;

    // A gap of `gapMs` between two of the user's inputs; `woken` when the pet was woken to greet.
    void welcomeBack(std::int64_t gapMs, bool woken = false);
    // A sulk ends: by a touch, or when its time ran out.
    void forgive(bool byTouch);
    // The user touched the pet: forgiveness, the touch hours, the last touch.
    void touched();
    // The poll's day acts; each returns at once when it is not its time.
    bool stretchBreak();
    void breakTime();
    void waitForYou();
    // Celebrates the milestone of the age the pet can vouch for; once the clock has held
    // steady, first takes back what a clock that was ahead wrote.
    void milestone();
    bool festivalHello();
    // Learns the user's day from an input after a gap.
    void learnRhythm(std::int64_t inputMs, std::int64_t gapMs);
    // Hands the learned wake and bed minutes to the pet's sense of time.
    void applyRhythm();

    // The local minute of the day, 0..1439.
    [[nodiscard]] static double minuteOf(std::int64_t ms);

    // The learned minutes of the day the user starts and ends the day.
    struct DayMinutes {
        std::optional<double> wake;
        std::optional<double> bed;
        bool operator==(const DayMinutes&) const = default;
    };
    // A return at minute `back` after a last input at minute `left` a night before moves each
    // learned minute a quarter of the way (a bed time after midnight counts as the evening's
    // continuation); none when the times are no night's.
    [[nodiscard]] static std::optional<DayMinutes> afterNight(DayMinutes learned, double back, double left);
    // What the pet says at the milestone of `days` days.
    [[nodiscard]] static std::string milestoneLine(std::int64_t days);

    struct Sulk {
        Welcome welcome;
        std::int64_t gapMs = 0;
    };
    [[nodiscard]] const std::optional<Sulk>& sulk() const { return m_sulk; }
    [[nodiscard]] std::int64_t touchedMs() const { return m_touchedMs; }

private:
    void overjoyed(const Welcome& welcome, std::int64_t gapMs, bool said);
    void startSulk(const Welcome& welcome, std::int64_t gapMs);
    void askForFavourite();
    void layOutFinds(int days, std::int64_t gapMs);
    // Says one of the lines, picked by one draw, with interrupt.
    void sayOneOf(std::span<const std::string_view> lines);

    DeskLife& m_life;
    DeskWander& m_wander;
    int m_welcomes = 0;
    std::optional<Sulk> m_sulk;
    std::int64_t m_waitedDay = 0;
    // The age milestones may be marked up to, whatever the wall clock says.
    LivedClock m_lived;
    std::int64_t m_breakDay = 0;
    std::int64_t m_touchedMs = 0;
    std::int64_t m_touchHourMs = 0;
    // The local day of the last festival hello per pet; -1 while it is being read.
    std::map<std::string, std::int64_t, std::less<>> m_festivalSaid;
};

}

/*
 * Stands in for the desk that behaviours talk to. Questions are mostly answered from public fields
 * the test sets, while requests land in lists and counters it reads afterwards. run() moves the
 * clock, the timers and the roam together, which fires delayed acts and brings the roam to its
 * rests. An act given to setAfterRest() waits in pendingAct until the roam's rest hook takes it.
 */
#pragma once

#include "pet/desk/life/behaviour_desk.h"
#include "pet/desk/life/desk_keeper.h"
#include "pet/desk/motion/roam.h"
#include "tests/support/clock_timers.h"
#include "tests/support/fake_clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pemmo::test {

// A desk for the pet's own behaviours: a real roam on a 1600 x 1000 desk, timers on a fake
// clock, a scripted random source, and a record of everything the behaviours asked for.
// The roam's rest runs the pending act the way the desk pet does.
class FakeBehaviourDesk final : public BehaviourDesk {
public:
    // Must stay equal to the 10 ms of frameMs in run(), or the roam and the timers drift apart.
    static constexpr double frameS = 0.01;

    // The roam draws from its own fixed seed, so its moves neither use up `script` nor count in
    // `draws`.
    explicit FakeBehaviourDesk(std::int64_t startMs = 1'700'000'000'000, PrefsStore* prefs = nullptr)
        : clock(startMs)
        , timers(clock)
        , m_roam(Random(5))
        , m_keeper(prefs, "googly")
    {
        m_roam.room.size = 100;
        m_roam.room.deskW = 1600;
        m_roam.room.deskH = 1000;
        // The hook keeps `this`, so the desk must stay where it was built.
        m_roam.hooks.onRest = [this] {
            ++rests;
            if (pendingAct) {
                std::function<void()> act = std::move(pendingAct);
                // The slot is emptied before the act runs, so an act that calls setAfterRest()
                // keeps its new entry for the next rest.
                pendingAct = nullptr;
                act();
            } else {
                ++wanders;
            }
        };
        m_keeper.markRestored();
    }

    // Runs the desk for ms: the roam moves frame by frame while the clock and timers follow.
    void run(std::int64_t ms)
    {
        constexpr std::int64_t frameMs = 10;
        // Time goes in whole frames: run(25) makes three and moves the clock 30 ms. Timers go
        // first, so the roam's step already sees what a due act changed.
        for (std::int64_t t = 0; t < ms; t += frameMs) {
            timers.advance(frameMs);
            m_roam.advance(frameS);
        }
    }

    // ---- BehaviourDesk ----
    std::int64_t nowMs() const override { return clock.nowMs(); }
    std::int64_t monotonicMs() const override { return clock.monotonicMs(); }
    double random() override
    {
        // Counts fallback draws too. With a script of 0.1 and 0.9, the third draw returns
        // `fallback` and `draws` is 3.
        ++draws;
        if (script.empty())
            return fallback;
        const double r = script.front();
        script.pop_front();
        return r;
    }
    Roam& roam() override { return m_roam; }
    bool held() const override { return isHeld; }
    bool inCall() const override { return isInCall; }
    bool quiet() const override { return isQuiet; }
    bool paused() const override { return isPaused; }
    bool onErrand() const override { return errandOn; }
    bool leashOn() const override { return isLeashOn; }
    std::int64_t leashQuietUntilMs() const override { return 0; }
    // An errand, a leash or a visiting friend does not enter here; a test that sets those flags
    // still gets true.
    bool mayDoOwnThing() const override { return !isHeld && !isQuiet && !isInCall && !isPaused; }
    bool friendVisiting() const override { return visiting; }
    double screenMidX() const override
    {
        // The middle of the first area, or of the whole desk when there are none: 800 on the bare
        // desk, 700 for an area at x 200 that is 1000 wide.
        return m_roam.room.areas.empty() ? m_roam.room.deskW / 2 : m_roam.room.areas.front().x + m_roam.room.areas.front().w / 2;
    }
    FindConditions findConditions() const override { return conditions; }
    KeptHabits& habits() override { return kept; }
    DeskKeeper& keeper() override { return m_keeper; }

    void trigger(EyeGesture gesture) override { gestures.push_back(gesture); }
    void say(Topic topic) override { topics.push_back(topic); }
    // Stamped with the fake wall clock, so tests can check when a line was said.
    void sayLine(const std::string& text, bool interrupt) override { lines.push_back({ text, interrupt, clock.nowMs() }); }
    void holdLook(std::int64_t ms, double x, double y) override { looks.push_back({ ms, x, y }); }
    bool flourishAllowed() override { return flourishes; }
    void sound(std::string_view name, double) override { sounds.emplace_back(name); }
    bool hush() override { return false; }
    void remember(Moment moment) override { moments.push_back(moment); }
    void keep() override { ++keeps; }
    void later(std::int64_t ms, std::function<void()> act) override
    {
        timers.after(ms, [this, act = std::move(act)] {
            // The hold is checked when the timer fires, not when it is set. An act that comes due
            // while the pet is held is dropped, not postponed.
            if (!isHeld)
                act();
        });
    }
    // Unlike later(), this runs the act even while the pet is held.
    void after(std::int64_t ms, std::function<void()> act) override { timers.after(ms, std::move(act)); }
    // There is one slot: a second act replaces the first, which then never runs.
    void setAfterRest(std::function<void()> act) override { pendingAct = std::move(act); }
    void dropAfterRest() override { pendingAct = nullptr; }
    bool hasAfterRest() const override { return static_cast<bool>(pendingAct); }
    void scheduleWander() override { ++wanders; }
    void cancelWander() override { ++wanderCancels; }
    void repace(Force) override { ++repaces; }
    void repaint() override { ++repaints; }
    void tellHostNow() override { ++hostTold; }
    void restartFrameClock() override { ++clockRestarts; }

    struct Line {
        std::string text;
        bool interrupt = false;
        std::int64_t atMs = 0;
    };
    struct Look {
        std::int64_t ms = 0;
        double x = 0;
        double y = 0;
    };

    FakeClock clock;
    // Built from `clock`, so it must stay declared after it.
    ClockTimers timers;
    std::deque<double> script;
    double fallback = 0.5;
    int draws = 0;
    bool isHeld = false;
    bool isInCall = false;
    bool isQuiet = false;
    bool isPaused = false;
    bool errandOn = false;
    bool isLeashOn = false;
    bool visiting = false;
    bool flourishes = true;
    // Set by hand, not worked out from the clock: the month stays 6 however far time moves.
    FindConditions conditions { .temperament = "playful", .month = 6 };
    KeptHabits kept;
    std::function<void()> pendingAct;
    std::vector<EyeGesture> gestures;
    std::vector<Topic> topics;
    std::vector<Line> lines;
    std::vector<Look> looks;
    std::vector<std::string> sounds;
    std::vector<Moment> moments;
    int keeps = 0;
    int rests = 0;
    // Counts scheduleWander() calls and also rests that found no pending act.
    int wanders = 0;
    int wanderCancels = 0;
    int repaces = 0;
    int repaints = 0;
    int hostTold = 0;
    int clockRestarts = 0;

private:
    Roam m_roam;
    DeskKeeper m_keeper;
};

}

/*
 * Runs a pet's visits frame by frame on a fake desk and checks what the pet, its friend, the note
 * card and the kept habits show at chosen moments. One fake clock drives the model, the desk's
 * delayed acts and the visits, so times can be stated to the millisecond. The helpers let due acts
 * run and then step the visit. Tests that go through several visits clear the habits they count
 * and let one visit end before the next starts.
 */
#include "pet/desk/friends/desk_visits.h"

#include "pet/cloud/note_words.h"
#include "pet/desk/life/desk_keeper.h"
#include "pet/desk/motion/roam.h"
#include "pet/face/eyes_model.h"
#include "pet/mind/growth.h"
#include "pet/style/eye_style.h"
#include "tests/support/clock_timers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pemmo {
namespace {

// The desk as a visit sees it, with its delayed acts run by hand.
class FakeVisitDesk final : public VisitDesk {
public:
    explicit FakeVisitDesk(test::FakeClock& clock)
        : timers(clock)
    {
    }

    bool isHeld() const override { return held; }
    bool onErrand() const override { return errand; }
    bool leashOn() const override { return leash; }
    DeskRect petScreen() const override { return screen; }
    void pounce() override { ++pounces; }
    void later(std::int64_t ms, std::function<void()> act) override
    {
        // Whether the pet is held is read when the act falls due, not when it is asked for: a pet
        // picked up by then loses the act for good.
        timers.after(ms, [this, act = std::move(act)] {
            if (!held)
                act();
        });
    }
    // Unlike later(), the act runs even while the pet is held.
    void after(std::int64_t ms, std::function<void()> act) override { timers.after(ms, std::move(act)); }
    void sound(std::string_view name) override { sounds.emplace_back(name); }
    void showFind(const std::string& find, DeskPoint at) override { shown = std::make_pair(find, at); }
    void keep() override { ++keeps; }
    void repace() override { }

    test::ClockTimers timers;
    bool held = false;
    bool errand = false;
    bool leash = false;
    DeskRect screen { 0, 0, 1280, 800 };
    int pounces = 0;
    int keeps = 0;
    std::vector<std::string> sounds;
    std::optional<std::pair<std::string, DeskPoint>> shown;

};

constexpr double petSize = 75;

// A visible style of another kind than the pet's: a rival or not.
std::string otherStyle(bool rival)
{
    // The first match in the order of visibleStyles() is taken. Googly is skipped because it is
    // the pet's own style here.
    for (const EyeStyle style : visibleStyles()) {
        const std::string id(styleId(style));
        if (style != EyeStyle::googly && style != EyeStyle::custom && growth::rivals("googly", id) == rival)
            return id;
    }
    return {};
}

EyeStyle styleNamed(const std::string& id)
{
    for (const EyeStyle style : visibleStyles()) {
        if (styleId(style) == id)
            return style;
    }
    return EyeStyle::googly;
}

class DeskVisitsTest : public testing::Test {
protected:
    void SetUp() override
    {
        model.config = EyeConfig {}.withStyle(EyeStyle::googly);
        model.size = QSizeF(petSize, petSize);
        model.advance(0);
        ASSERT_NE(model.mood(), EyeMood::asleep);
        roam.room.size = petSize;
        roam.room.deskW = 1280;
        roam.room.deskH = 800;
        roam.room.areas = { { 0, 0, 1280, 800 } };
        // The x put here is the pet's left edge. Its centre is at 337.5, so there is more room on
        // the right and friends come from there unless a test moves the pet.
        roam.put(300, 400);
    }

    // Frames of 20 ms for `ms`, with the delayed acts as they fall due.
    void run(std::int64_t ms)
    {
        // Due acts run before the step, so the step sees what they changed. Time passes in whole
        // frames: 2200 makes 110 of them, and 30 would be rounded up to 2.
        for (std::int64_t t = 0; t < ms; t += 20) {
            desk.timers.advance(20);
            visits.step(0.02);
        }
    }
    // Runs until the visit reaches `state` (or gives up after two minutes).
    void runUntil(Meet state)
    {
        // Giving up is silent, so a caller that depends on the state has to check it afterwards.
        for (int i = 0; i < 6000 && visits.meet() != state; ++i)
            run(20);
    }
    void visitedBefore(const std::string& id, int times, std::vector<std::pair<int, int>> beats = {})
    {
        for (int i = 0; i < times; ++i)
            habits.friends.visited(id, clock.nowMs(), beats);
    }

    // The order matters: the model, the desk and the visits are built with the clock, and the
    // visits with everything above them, so they come last and are destroyed first.
    test::FakeClock clock { 1'700'000'000'000 };
    EyesModel model { EyesModelSources { .clock = [this] { return clock.nowMs(); }, .seed = 5 } };
    Roam roam { Random(3) };
    KeptHabits habits;
    Random random { 9 };
    FakeVisitDesk desk { clock };
    DeskVisits visits { model, roam, habits, random, clock, desk, 1 };
};

TEST_F(DeskVisitsTest, TheFriendComesFromTheSideWithMoreRoomAtItsOwnPace)
{
    struct Case {
        double petX;
        int pastVisits;
        double side;
        double speed; // share of the way per second
    };
    // At 900 the pet has 900 px on its left and 305 on its right, so the friend comes from the
    // left; at 300 it has 905 on the right. A stranger comes at 0.6 times the speed of a friend
    // with two visits, a friend with three at 1.4 times.
    const Case cases[] = { { 900, 0, -1, 1.08 }, { 300, 2, 1, 1.8 }, { 300, 3, 1, 2.52 } };
    const std::string id = otherStyle(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.petX);
        habits.friends = {};
        visitedBefore(id, c.pastVisits);
        roam.put(c.petX, 400);
        visits.startMeeting(EyeConfig {}.withStyle(styleNamed(id)));
        // This refers to the visitor held by the visits, which is gone once the visit ends, so
        // nothing may use it after the runUntil() below.
        const meet::Friend& visitor = *visits.visitor();
        const double r = 0.41 * petSize;
        EXPECT_EQ(visits.side(), c.side);
        EXPECT_DOUBLE_EQ(visitor.x, c.side > 0 ? 1280 + r : -r);
        EXPECT_EQ(visitor.facing, -c.side) << "it faces the pet";
        EXPECT_DOUBLE_EQ(visitor.radius, r);

        // The friend's place is 0.85 of a pet size from the pet's centre. In the first case that
        // is 900 + 37.5 - 63.75 = 873.75, and it starts at -30.75, just off the desk.
        const double target = c.petX + petSize / 2 + c.side * 0.85 * petSize;
        const double before = visitor.x;
        clock.advance(50);
        visits.step(0.05);
        // A step covers a share of the way still left, so the friend slows as it nears: in the
        // first case 904.5 x 0.05 x 1.08 = 48.8 px. It closes in without quite arriving, hence the
        // wide margin in the later check.
        EXPECT_NEAR(visitor.x - before, (target - before) * 0.05 * c.speed, 1e-9);
        run(3880);
        EXPECT_NEAR(visitor.x, target, 0.25 * petSize) << "it has nearly arrived";
        EXPECT_EQ(visits.meet(), Meet::greet);
        runUntil(Meet::none);
    }
}

TEST_F(DeskVisitsTest, TheGreetingSuitsTheFriend)
{
    struct Case {
        const char* what;
        bool rival;
        int pastVisits;
        std::optional<SentNote> note;
        EyeGesture pet;
        EyeGesture visitor;
        std::int64_t firstBeatMs;
    };
    const Case cases[] = {
        { "first visit", false, 0, std::nullopt, EyeGesture::bashful, EyeGesture::peek, 2880 },
        { "a known friend", false, 2, std::nullopt, EyeGesture::sparkleExcited, EyeGesture::happy, 1800 },
        { "an old friend", false, 3, std::nullopt, EyeGesture::loveStruck, EyeGesture::happy, 1800 },
        { "a rival", true, 0, std::nullopt, EyeGesture::sideEye, EyeGesture::smug, 1800 },
        { "a note", true, 0, SentNote { "wave", "Ann", "", "" }, EyeGesture::sideEye, EyeGesture::wave, 3700 },
        { "a gift", false, 0, SentNote { "gift", "Ann", "", "cookie" }, notes::answer("gift", 0), EyeGesture::sparkleExcited, 1800 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = otherStyle(c.rival);
        habits = {};
        visitedBefore(id, c.pastVisits);
        desk.sounds.clear();
        model.trigger(EyeGesture::sideEye);
        visits.startMeeting(EyeConfig {}.withStyle(styleNamed(id)), c.note);
        run(2200);
        ASSERT_EQ(visits.meet(), Meet::greet);
        const std::int64_t greetedAt = clock.nowMs();
        if (!c.note || c.note->kind == "gift") {
            EXPECT_EQ(model.engine().current(), c.pet);
        }
        EXPECT_EQ(visits.visitor()->gestures().current(), c.visitor);
        // 2200 ms of the visit have passed here, so the first beat falls 4000 ms after the start
        // in most rows, 5080 on a first visit and 5900 with the wave.
        EXPECT_EQ(visits.nextAtMs() - greetedAt, c.firstBeatMs);
        if (c.note) {
            ASSERT_TRUE(visits.noteCard());
            EXPECT_EQ(visits.noteCard()->text, notes::says(c.note->kind, c.note->find) + " Ann");
            EXPECT_TRUE(visits.noteCard()->overFriend);
            EXPECT_EQ(visits.endAtMs() - greetedAt, 20'000 - 2200) << "a note's visit is short, and no rival's";
        }
        // The two checks fall 3100 and 4100 ms into the visit: the note is in the air at the
        // first, and its sound comes between them.
        if (c.note && c.note->kind == "wave") {
            run(900);
            ASSERT_TRUE(visits.friendSay()) << "the note flies over to the pet";
            EXPECT_EQ(visits.friendSay()->text, "👋");
            EXPECT_TRUE(desk.sounds.empty());
            run(1000);
            EXPECT_EQ(desk.sounds, std::vector<std::string> { "note" }) << "and lands";
        }
        if (c.note && c.note->kind == "gift") {
            ASSERT_TRUE(desk.shown);
            EXPECT_EQ(desk.shown->first, "cookie");
            const double centre = roam.centre().x;
            EXPECT_GT(desk.shown->second.x, centre) << "laid on the side the friend came from";
            EXPECT_EQ(desk.sounds, std::vector<std::string> { "gift" });
            EXPECT_EQ(habits.finds.tally().size(), 1u);
            EXPECT_EQ(habits.diary.entries().back().text, "gift:cookie");
        }
        if (!c.note) {
            ASSERT_TRUE(model.saying()) << "a greeting line as the friend arrives";
            run(900);
            ASSERT_TRUE(model.saying());
            EXPECT_EQ(model.saying()->text.starts_with("😤 "), c.rival);
        }
        runUntil(Meet::none);
    }
}

TEST_F(DeskVisitsTest, AVisitPlaysItsBeatsAndIsRememberedWhenItEnds)
{
    const std::string id = otherStyle(false);
    visitedBefore(id, 1, { { 5, 2 } });
    ASSERT_EQ(habits.friends.favouriteBeat(id), 5);
    visits.startMeeting(EyeConfig {}.withStyle(styleNamed(id)));
    const std::int64_t startedAt = clock.nowMs();

    std::vector<int> beats;
    while (visits.meet() != Meet::none && clock.nowMs() - startedAt < 200'000) {
        const int before = visits.lastBeat();
        const std::int64_t next = visits.nextAtMs();
        run(20);
        // The same beat can come twice running, so a new time for the next beat also marks a
        // start. Frames outside play are left out, because the greeting sets that time too.
        if (visits.meet() == Meet::play && (visits.lastBeat() != before || visits.nextAtMs() != next))
            beats.push_back(visits.lastBeat());
    }
    ASSERT_EQ(visits.meet(), Meet::none);
    ASSERT_FALSE(beats.empty());
    EXPECT_EQ(beats.front(), 5) << "an old friend's favourite opens the play";
    // This counter hides the fixture's run() until the end of the test. It restarts at each rest,
    // beat 6: the beats 5, 4, 7, 6 count 1, 2, 3, 0, where 4 is the hiding and 7 the finding.
    int run = 0;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        run = beats[i] == 6 ? 0 : run + 1;
        EXPECT_LE(run, 3) << "never more than two beats without a rest, a hide and its finding aside";
        if (beats[i] == 4) {
            ASSERT_LT(i + 1, beats.size()) << "a friend in hiding is always found";
            EXPECT_EQ(beats[i + 1], 7);
        }
    }
    EXPECT_EQ(habits.friends.visits(id), 2);
    EXPECT_EQ(habits.diary.entries().back().text, "friend:" + id);
    EXPECT_GE(desk.keeps, 1);
    EXPECT_FALSE(model.desk.meeting);
    EXPECT_FALSE(visits.visitor());
}

TEST_F(DeskVisitsTest, ASleepingPetKeepsTenNotesAndReadsThemOnWaking)
{
    model.desk.dozing = true;
    // Friends 0 to 9 fill the queue; once full it turns newcomers away, so the oldest notes are
    // kept and read first.
    for (int i = 0; i < 11; ++i)
        visits.onNote(SentNote { "poke", "Friend " + std::to_string(i), "", "" });
    EXPECT_EQ(visits.queued().size(), DeskVisits::maxQueued);
    EXPECT_EQ(visits.queued().back().name, "Friend 9") << "the eleventh is dropped";
    EXPECT_FALSE(visits.noteCard());

    model.desk.dozing = false;
    visits.step(0.02);
    EXPECT_EQ(visits.queued().size(), 9u) << "one note a frame";
    ASSERT_TRUE(visits.noteCard());
    EXPECT_EQ(visits.noteCard()->text, notes::says("poke", "") + " Friend 0");
    EXPECT_FALSE(visits.noteCard()->overFriend);
    EXPECT_EQ(visits.meet(), Meet::none) << "a pet style shown nowhere here brings no visit";
}

TEST_F(DeskVisitsTest, ANoteFromAShownPetVisitsUnlessTheLeashIsOn)
{
    const std::string id = otherStyle(false);
    desk.leash = true;
    // No frame is run in this test: the card, the gift, its sound and the arriving friend are
    // there as soon as onNote() returns.
    visits.onNote(SentNote { "gift", "Bo", id, "cookie" });
    EXPECT_EQ(visits.meet(), Meet::none);
    ASSERT_TRUE(visits.noteCard());
    EXPECT_EQ(visits.noteCard()->text, "🎁 🍪 Bo");
    ASSERT_TRUE(desk.shown);
    EXPECT_LT(desk.shown->second.x, roam.centre().x) << "a gift without a visitor lies on the pet's left";
    EXPECT_EQ(desk.sounds, std::vector<std::string> { "gift" });

    desk.leash = false;
    visits.onNote(SentNote { "heart", "Bo", id, "" });
    EXPECT_EQ(visits.meet(), Meet::arrive);
    EXPECT_EQ(styleId(visits.visitor()->config.style), id);
    visits.onNote(SentNote { "wave", "Cy", id, "" });
    EXPECT_EQ(visits.noteCard()->text, "👋 Cy") << "a note during a visit is a card";
}

TEST(VisitCards, Texts)
{
    // The result is seen from the first move: 1 won, 0 drew, -1 lost. The dot and the score appear
    // only when a score is given.
    EXPECT_EQ(visit_cards::rps("Ann", "rock", "scissors", 1, ""), "🏆 ✊ vs ✌️ Ann");
    EXPECT_EQ(visit_cards::rps("Ann", "paper", "paper", 0, "2–1"), "🤝 ✋ vs ✋ Ann · 2–1");
    EXPECT_EQ(visit_cards::rps("Bo", "scissors", "rock", -1, "0–3"), "😿 ✌️ vs ✊ Bo · 0–3");
    EXPECT_EQ(visit_cards::potatoLeft(5), "🥔 5 min · pass it on");
    EXPECT_EQ(visit_cards::potatoPopped(1), "🥔💥 after 1 pass");
    EXPECT_EQ(visit_cards::potatoPopped(7), "🥔💥 after 7 passes");
    EXPECT_EQ(visit_cards::note(SentNote { "popped", "Ann", "", "" }), notes::says("popped", ""));
    EXPECT_EQ(visit_cards::note(SentNote { "boo", "Ann", "", "" }), notes::says("boo", "") + " Ann");
}

TEST_F(DeskVisitsTest, AGameShowsItsEndOnACard)
{
    struct Case {
        int result;
        EyeGesture pet;
    };
    for (const Case& c : { Case { 1, EyeGesture::party }, Case { 0, EyeGesture::giggle }, Case { -1, EyeGesture::sadDroop } }) {
        visits.rpsShow("Ann", "rock", "scissors", c.result, "");
        EXPECT_EQ(model.engine().current(), c.pet);
        ASSERT_TRUE(visits.noteCard());
        // The clock stands still in this loop, so each card replaces the one before and all share
        // one end time. Later dropExpired() alone clears the last card, without a step.
        EXPECT_EQ(visits.noteCard()->untilMs, clock.nowMs() + 9000);
    }
    clock.advance(9001);
    visits.dropExpired();
    EXPECT_FALSE(visits.noteCard());
}

}
}

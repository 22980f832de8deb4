/*
 * Drives the sound player with a fake clock, fixed random seeds and timers run by hand, so that
 * what plays, when, how loud and at what rate can be checked. An event passes the gates and
 * cool-downs, and the parts of its recipe reach the output hooks at once or through a timer. The
 * fixture records those calls in one list, in order of arrival. A time given with an event does
 * not move the fake clock, which gestures and taps read instead.
 */
#include "pet/sound/sounds.h"

#include "pet/host_link/desk_channel.h"
#include "tests/support/event_loop.h"
#include "tests/support/mind_fixtures.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"
#include "toolkit/one_shot_timers.h"
#include "toolkit/random.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pemmo {
namespace {

constexpr std::int64_t T = 10'000'000;

// The number of takes per sample: pat has only pat_0.wav, while pop has two to choose from.
constexpr const char* index = R"({"pop": 2, "pat": 1, "mew": 3, "kit_purr": 1})";
// In a recipe s: plays a recorded take, v: a synthesised voice and b: a babble of takes, and +
// joins parts that follow each other. The kit voice has its own tap sound for the style cat_eye.
constexpr const char* recipes = R"({
  "events": {
    "tap": [["s:pop", 1]], "poke": [["s:pat", 1]], "stroke": [["s:mew", 1]], "nap": [["s:pat", 1]],
    "say": [["b:mew", 1]], "snore": [["s:pat", 1]], "one": [["s:pat", 1]], "two": [["s:pop", 1]],
    "combo": [["s:pat+v:boop+s:pop", 1]]
  },
  "gestures": {"wave": "tap", "snore": "snore"},
  "quietGestures": ["snore"],
  "voices": {"kit": {"styles": ["cat_eye"], "events": {"tap": [["s:kit_purr", 1]]}}}
})";

// Timers the test runs by hand, in order of their delay.
class FakeTimers final : public OneShotTimers {
public:
    void after(std::int64_t delayMs, std::function<void()> work) override
    {
        pending.push_back({ delayMs, std::move(work) });
    }

    // Runs the work queued so far and returns its delays in ascending order. Work with equal
    // delays keeps the order in which it was queued.
    std::vector<std::int64_t> runAll()
    {
        std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.delay < b.delay; });
        std::vector<std::int64_t> delays;
        // The list is taken out before the loop, since work that calls after would otherwise grow
        // the vector being walked. Such new work stays in pending for the next call.
        auto due = std::move(pending);
        pending.clear();
        for (auto& p : due) {
            delays.push_back(p.delay);
            p.work();
        }
        return delays;
    }

    struct Pending {
        std::int64_t delay;
        std::function<void()> work;
    };
    std::vector<Pending> pending;
};

struct Played {
    std::string file; // "pcm" for synthesised samples
    double volume;
    double rate;
};

class SoundsTest : public testing::Test {
protected:
    SoundsTest()
    {
        auto book = SoundBook::parse(index, recipes);
        EXPECT_TRUE(book.isOk());
        m_sounds.setBook(book.value());
        m_sounds.setSampleOut(
            [this](const std::string& file, double volume, double rate) { played.push_back({ file, volume, rate }); });
        m_sounds.setPcmOut([this](std::vector<float> samples, double volume) {
            EXPECT_FALSE(samples.empty());
            played.push_back({ "pcm", volume, 1 });
        });
    }

    // Sends an event at a chosen time with the two flags that let it through; GatesAndLoudness
    // flips each of them. A time already in options is overwritten.
    bool at(std::int64_t ms, std::string_view event, SoundEventOptions options = {})
    {
        options.nowMs = ms;
        return m_sounds.event(event, "chick", true, false, options);
    }

    // Sounds is built from the clock, the random source and the timers, so they have to stay
    // declared before it.
    test::FakeClock m_clock { T };
    Random m_random { 42 };
    FakeTimers m_timers;
    Sounds m_sounds { m_clock, m_random, m_timers };
    std::vector<Played> played;
};

TEST_F(SoundsTest, CoolDownsAndSpacing)
{
    struct Case {
        const char* first;
        const char* second;
        std::int64_t afterMs;
        bool plays;
    };
    // A wait equal to the limit passes: a stroke is refused after 3499 ms and plays after 3500.
    // Between different events the shared spacing decides, 700 ms for a stroke after a tap.
    const Case cases[] = {
        { "tap", "tap", 250, false }, // own cool-down 280
        { "tap", "tap", 750, true },
        { "tap", "stroke", 500, false }, // shared spacing 700
        { "tap", "stroke", 800, true },
        { "tap", "nap", 2000, false }, // 3000 for events the user did not cause
        { "tap", "nap", 3000, true },
        { "poke", "poke", 1100, false },
        { "stroke", "stroke", 3499, false },
        { "stroke", "stroke", 3500, true },
        { "snore", "snore", 6999, false },
        { "snore", "snore", 7000, true },
        { "one", "one", 2999, false }, // an event outside the table: 1500, then the 3000 spacing
    };
    for (const Case& c : cases) {
        test::FakeClock clock { T };
        FakeTimers timers;
        Random random { 7 };
        Sounds sounds { clock, random, timers };
        sounds.setBook(SoundBook::parse(index, recipes).value());
        // With no output hook event returns false, so the rows need one even though it drops the
        // sound.
        sounds.setSampleOut([](const std::string&, double, double) {});
        EXPECT_TRUE(sounds.event(c.first, "chick", true, false, { .nowMs = T }));
        EXPECT_EQ(sounds.event(c.second, "chick", true, false, { .nowMs = T + c.afterMs }), c.plays)
            << c.first << " then " << c.second << " after " << c.afterMs;
    }
}

TEST_F(SoundsTest, TapsTurnIntoPokes)
{
    struct Step {
        std::int64_t atMs;
        std::size_t playedAfter;
        const char* sample;
    };
    // A refused tap still counts towards the poke but does not restart the spacing. The poke at
    // 1000 comes 1000 ms after the tap that played, yet only 500 ms after the refused one, which
    // would be too soon.
    const Step steps[] = {
        { 0, 1, "pop_" }, // tap
        { 500, 1, "" }, // refused by the shared spacing
        { 1000, 2, "pat_" }, // the third tap in two seconds pokes
        { 2100, 2, "" }, // taps at 0.5, 1.0 and 2.1 s poke again, inside the poke's cool-down
    };
    for (const Step& step : steps) {
        m_clock.set(T + step.atMs);
        m_sounds.tap("chick", true, false);
        ASSERT_EQ(played.size(), step.playedAfter) << step.atMs;
        if (*step.sample) {
            EXPECT_TRUE(played.back().file.starts_with(step.sample)) << played.back().file;
        }
    }
}

TEST_F(SoundsTest, UnpromptedSoundsShareSixMinutes)
{
    EXPECT_TRUE(at(T, "say")); // no touch yet: unprompted
    EXPECT_FALSE(at(T + 30'000, "say"));
    m_sounds.touched(T + 40'000);
    EXPECT_TRUE(at(T + 43'000, "say")); // 3 s after a touch
    EXPECT_FALSE(at(T + 70'000, "say")); // 30 s after the touch: unprompted again

    // A gesture without a touch shares the clock of unprompted speech.
    m_clock.set(T + 100'000);
    const std::size_t before = played.size();
    m_sounds.gesture("wave", "chick", true, false);
    EXPECT_EQ(played.size(), before);
    // Exactly 360 s after the say at T. The say at T + 43 s followed a touch and left the
    // six-minute clock alone, or the wait would last until T + 403 s.
    m_clock.set(T + 360'000);
    m_sounds.gesture("wave", "chick", true, false);
    EXPECT_EQ(played.size(), before + 1);
    EXPECT_FALSE(at(T + 365'000, "say"));
    EXPECT_TRUE(at(T + 720'000, "say"));
}

TEST_F(SoundsTest, QuietGesturesSoundOnlyAfterATouch)
{
    // Since snore is listed under quietGestures, it stays silent without a touch even though no
    // unprompted sound has used up the six minutes.
    m_sounds.gesture("snore", "chick", true, false);
    m_sounds.gesture("nod", "chick", true, false); // no entry
    EXPECT_TRUE(played.empty());
    m_sounds.touched();
    m_clock.advance(1000);
    m_sounds.gesture("snore", "chick", true, false);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_DOUBLE_EQ(played[0].volume, 0.22);
}

TEST_F(SoundsTest, GatesAndLoudness)
{
    EXPECT_FALSE(m_sounds.event("tap", "chick", false, false, { .nowMs = T }));
    EXPECT_FALSE(m_sounds.event("tap", "chick", true, true, { .nowMs = T }));
    EXPECT_FALSE(at(T, "tap", { .loud = 0.04 }));
    // Comparisons with NaN are false, so a bare check for too small a value would let it through.
    EXPECT_FALSE(at(T, "tap", { .loud = std::nan("") }));
    EXPECT_TRUE(played.empty());
    // The refused taps at the same T started no cool-down, so this one plays. A loud of 0.1 scales
    // 0.45 by 0.3, giving 0.135.
    EXPECT_TRUE(at(T, "tap", { .loud = 0.1 }));
    ASSERT_EQ(played.size(), 1u);
    EXPECT_DOUBLE_EQ(played[0].volume, 0.45 * 0.3);
    EXPECT_TRUE(at(T + 4000, "stroke", { .loud = 3 }));
    EXPECT_DOUBLE_EQ(played[1].volume, 0.38);

    // The first object has a hook but no book, the second a book but no hook, so each refusal has
    // a single cause.
    Sounds silent { m_clock, m_random, m_timers };
    silent.setSampleOut([](const std::string&, double, double) {});
    EXPECT_FALSE(silent.event("tap", "chick", true, false, { .nowMs = T }));
    Sounds unhooked { m_clock, m_random, m_timers };
    unhooked.setBook(SoundBook::parse(index, recipes).value());
    EXPECT_FALSE(unhooked.event("tap", "chick", true, false, { .nowMs = T }));
}

TEST_F(SoundsTest, PartsFollowEach180Ms)
{
    EXPECT_TRUE(at(T, "combo"));
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].file, "pat_0.wav");
    // Both timers are set during the event itself and count from it: the second part at 180 ms,
    // the third at 2 * 180. A timer set by the second part would not show up in this run.
    EXPECT_EQ(m_timers.runAll(), (std::vector<std::int64_t> { 180, 360 }));
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[1].file, "pcm");
    EXPECT_TRUE(played[2].file.starts_with("pop_"));
}

TEST_F(SoundsTest, TakesNeverRepeatAndRatesFollowTheStyle)
{
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(at(T + i * 8000, "one"));
        EXPECT_TRUE(at(T + i * 8000 + 4000, "two"));
    }
    std::vector<std::string> ones, twos;
    for (const Played& p : played)
        (p.file.starts_with("pat") ? ones : twos).push_back(p.file);
    // A sample with a single take has to repeat; pop has two takes and must change each time.
    EXPECT_EQ(ones, std::vector<std::string>(6, "pat_0.wav"));
    for (std::size_t i = 1; i < twos.size(); ++i)
        EXPECT_NE(twos[i], twos[i - 1]);

    const double pitch = Sounds::pitch("chick");
    for (const Played& p : played) {
        EXPECT_GE(p.rate, pitch * 0.97);
        EXPECT_LT(p.rate, pitch * 1.03);
    }
    // A voice's own sample keeps its pitch.
    played.clear();
    EXPECT_TRUE(m_sounds.event("tap", "cat_eye", true, false, { .nowMs = T + 60'000 }));
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].file, "kit_purr_0.wav");
    EXPECT_GE(played[0].rate, 0.97);
    EXPECT_LT(played[0].rate, 1.03);

    for (const char* id : { "chick", "boo", "", "custom:legacy" }) {
        EXPECT_GE(Sounds::pitch(id), 0.92);
        EXPECT_LT(Sounds::pitch(id), 1.08);
    }
}

TEST_F(SoundsTest, BabbleRunsAMelodyOfTakes)
{
    // Counts are held to 1 to 8, so 0, 5 and 20 give 1, 5 and 8 syllables. The rounds lie at least
    // 500 s apart, and the touch one second before makes each say a prompted one.
    for (const int syllables : { 0, 5, 20 }) {
        played.clear();
        m_sounds.touched(T + syllables * 100'000);
        EXPECT_TRUE(at(T + syllables * 100'000 + 1000, "say", { .syllables = syllables }));
        EXPECT_TRUE(played.empty()); // every syllable waits for its timer
        const auto delays = m_timers.runAll();
        const std::size_t count = static_cast<std::size_t>(std::clamp(syllables, 1, 8));
        ASSERT_EQ(played.size(), count);
        EXPECT_EQ(delays.front(), 0);
        const double pitch = Sounds::pitch("chick");
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_TRUE(played[i].file.starts_with("mew_"));
            EXPECT_DOUBLE_EQ(played[i].volume, 0.4);
            EXPECT_GE(played[i].rate, pitch * 0.9);
            // Nine semitones up is a factor of 2^(9/12), about 1.68. With a pitch just under 1.08
            // that is a rate near 1.82 and a gap of at least 110 / 1.82 + 20, just over 80 ms.
            EXPECT_LT(played[i].rate, pitch * std::exp2(9 / 12.0));
            if (i > 0) {
                EXPECT_NE(played[i].file, played[i - 1].file);
                // 110 / rate + 20 .. 50 ms apart
                EXPECT_GE(delays[i] - delays[i - 1], 80);
                EXPECT_LE(delays[i] - delays[i - 1], 170);
            }
        }
    }
}

TEST(SoundsLoad, ReadsTheAssetsOrStaysSilent)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("assets/sounds"));
    // The file is closed when the lambda ends, so the text is written out before load reads it.
    // Writing the same name again replaces the old content.
    const auto write = [&](const char* name, const char* text) {
        QFile file(root.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    test::FakeClock clock { T };
    Random random { 1 };
    FakeTimers timers;
    Sounds sounds { clock, random, timers };
    const AssetBundle assets(root.path());
    EXPECT_FALSE(sounds.load(assets));
    write(SoundBook::indexAsset, index);
    write(SoundBook::recipesAsset, "{\"events\": {}}");
    // A valid index is not enough: recipes without events are refused and leave the object
    // unloaded.
    EXPECT_FALSE(sounds.load(assets));
    EXPECT_FALSE(sounds.isLoaded());
    write(SoundBook::recipesAsset, recipes);
    EXPECT_TRUE(sounds.load(assets));
    EXPECT_TRUE(sounds.isLoaded());
}

TEST(SoundsDesk, HooksCallTheHost)
{
    LinkedMessengers link;
    MethodChannel host(hostChannel::desk, link.host());
    std::vector<MethodCall> calls;
    host.setMethodCallHandler([&](const MethodCall& call, const MethodResponder& responder) {
        calls.push_back(call);
        responder.reply(MethodReply::notImplemented());
    });
    DeskChannel desk(link.engine());
    test::FakeClock clock { T };
    Random random { 3 };
    FakeTimers timers;
    Sounds sounds { clock, random, timers };
    sounds.setBook(SoundBook::parse(index, recipes).value());
    sounds.playThrough(desk);
    // The event reports success without waiting for the host, and the notImplemented replies do
    // not stop the later parts.
    EXPECT_TRUE(sounds.event("combo", "chick", true, false));
    timers.runAll();
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 3; }));
    EXPECT_EQ(calls[0].method, deskCall::playSound);
    const PlaySound sound = PlaySound::fromValue(calls[0].arguments);
    EXPECT_EQ(sound.file, "pat_0.wav");
    EXPECT_DOUBLE_EQ(sound.volume, 0.45);
    EXPECT_EQ(calls[1].method, deskCall::playPcm);
    const PlayPcm pcm = PlayPcm::fromValue(calls[1].arguments);
    EXPECT_FALSE(pcm.pcm.empty());
    EXPECT_DOUBLE_EQ(pcm.volume, 0.45);
    EXPECT_EQ(calls[2].method, deskCall::playSound);
}

}
}

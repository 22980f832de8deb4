/*
 * Checks the synthesised voice through its raw samples: render is called for fixed voices and
 * seeds, and small helpers count the notes, find their bounds, measure their period and take the
 * peak. The layers below, which are the hash, the voice derived from an id, the random steps and
 * the pitch contour, are held to exact values of their own. The same utterance, voice, seed and
 * syllable count must give the same samples each time.
 */
#include "pet/sound/voice.h"
#include "toolkit/hashes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace pemmo {
namespace {

constexpr std::array allUtterances { Utter::boop, Utter::chirp, Utter::trill, Utter::hum, Utter::ask,
    Utter::babble, Utter::purr };

// Runs of sound separated by at least 5 ms of exact silence.
int soundRuns(const std::vector<float>& samples)
{
    int runs = 0;
    // Starting above the limit of 110 makes the first sounding sample open a run even with no
    // silence before it.
    int silent = 1000;
    for (const float s : samples) {
        if (s == 0.0f) {
            ++silent;
            continue;
        }
        // Fewer zeros than that, such as a wave passing through zero, do not split a run.
        if (silent >= 110)
            ++runs;
        silent = 0;
    }
    return runs;
}

// The sounding runs themselves, as [begin, end) sample ranges.
std::vector<std::pair<std::size_t, std::size_t>> runsOf(const std::vector<float>& samples)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t silent = 1000;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0.0f) {
            ++silent;
            continue;
        }
        if (silent >= 110)
            runs.emplace_back(i, i + 1);
        // The end moves to one past the latest sounding sample, so short zeros stay inside the run
        // and the silence after it stays out. A run already exists here, because the first
        // sounding sample creates one.
        runs.back().second = i + 1;
        silent = 0;
    }
    return runs;
}

// The lag (in samples) of the strongest self-similarity: one period of the voice.
int periodOf(const std::vector<float>& samples, std::size_t begin, std::size_t end)
{
    int best = 0;
    double bestScore = -1;
    for (int lag = 40; lag <= 140; ++lag) {
        double score = 0;
        for (std::size_t i = begin; i + static_cast<std::size_t>(lag) < end; ++i)
            score += samples[i] * samples[i + static_cast<std::size_t>(lag)];
        // The strict comparison keeps the shortest lag when scores tie.
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

float peakOf(const std::vector<float>& samples)
{
    float top = 0;
    for (const float s : samples)
        top = std::max(top, std::abs(s));
    return top;
}

TEST(FnvHash, KnownVectors)
{
    // With no bytes to mix in, the hash is its starting value.
    EXPECT_EQ(fnv1a32(""), 0x811c9dc5u);
    EXPECT_EQ(fnv1a32("a"), 0xe40c292cu);
    EXPECT_EQ(fnv1a32("foobar"), 0xbf9cf968u);
}

TEST(VoiceOf, StableAndWithinRanges)
{
    for (const char* id : { "chick", "chick2", "boo", "", "custom:legacy", "dino17" }) {
        const VoiceOf voice = VoiceOf::of(id);
        EXPECT_EQ(voice, VoiceOf::of(id)) << id;
        EXPECT_GE(voice.pitch, 230);
        EXPECT_LT(voice.pitch, 360);
        EXPECT_GE(voice.formant, 800);
        EXPECT_LT(voice.formant, 1400);
        EXPECT_GE(voice.breath, 0.1);
        EXPECT_LT(voice.breath, 0.3);
    }
    // The three fields come from separate bit ranges of the hash of "a".
    const std::uint32_t h = 0xe40c292cu;
    const VoiceOf a = VoiceOf::of("a");
    EXPECT_DOUBLE_EQ(a.pitch, (h % 997) / 997.0 * 130 + 230);
    EXPECT_DOUBLE_EQ(a.formant, ((h >> 10) % 991) / 991.0 * 600 + 800);
    // Here h >> 20 is 3648 and 3648 % 89 is 88, so breath is about 0.298. The remainder never
    // reaches the divisor, which keeps 0.3 itself out of range.
    EXPECT_DOUBLE_EQ(a.breath, ((h >> 20) % 89) / 89.0 * 0.2 + 0.1);
}

TEST(VoiceRng, LinearCongruentialSteps)
{
    VoiceRng rng(0);
    // The state is advanced before it is returned, so seed 0 gives the increment itself, divided
    // by 2^32.
    EXPECT_DOUBLE_EQ(rng.next(), 1013904223.0 / 4294967296.0);
    // (1013904223 * 1664525 + 1013904223) mod 2^32
    EXPECT_DOUBLE_EQ(rng.next(), 1196435762.0 / 4294967296.0);
}

TEST(Voice, SameInputsSameSamplesAndPeakAtPointSix)
{
    const VoiceOf voice = VoiceOf::of("chick");
    for (const Utter utterance : allUtterances) {
        for (const std::uint32_t seed : { 0u, 1u, 123456u, 2147483647u }) {
            const auto first = Voice::render(utterance, voice, seed, 4);
            ASSERT_FALSE(first.empty());
            EXPECT_EQ(first, Voice::render(utterance, voice, seed, 4)) << enumName(utterance);
            EXPECT_EQ(peakOf(first), 0.6f) << enumName(utterance) << " seed " << seed;
            // Nothing longer than about 1.7 s.
            EXPECT_LT(first.size(), 1.8 * Voice::sampleRate);
        }
        EXPECT_NE(Voice::render(utterance, voice, 1, 4), Voice::render(utterance, voice, 2, 4))
            << enumName(utterance);
    }
    EXPECT_NE(Voice::render(Utter::boop, VoiceOf::of("chick"), 5, 3),
        Voice::render(Utter::boop, VoiceOf::of("boo"), 5, 3));
}

TEST(Voice, SyllableCounts)
{
    const VoiceOf voice = VoiceOf::of("peanut");
    struct Case {
        int syllables;
        int runs;
    };
    // The count is held to 1 to 8, so 20 gives 8 runs and both 0 and -4 give 1.
    for (const Case c : { Case { 0, 1 }, Case { 1, 1 }, Case { 3, 3 }, Case { 6, 6 }, Case { 8, 8 },
             Case { 20, 8 }, Case { -4, 1 } }) {
        for (const std::uint32_t seed : { 3u, 77u }) {
            EXPECT_EQ(soundRuns(Voice::render(Utter::babble, voice, seed, c.syllables)), c.runs)
                << c.syllables << " seed " << seed;
        }
    }
    for (std::uint32_t seed = 0; seed < 12; ++seed) {
        const auto trill = Voice::render(Utter::trill, voice, seed, 3);
        const int notes = soundRuns(trill);
        EXPECT_TRUE(notes == 3 || notes == 4) << notes;
        EXPECT_EQ(trill.back(), 0.0f); // the last note is followed by silence too
        // Each note is higher than the one before: its period is shorter.
        int previous = 1000;
        for (const auto& [begin, end] : runsOf(trill)) {
            const int period = periodOf(trill, begin, end);
            // The first note passes because 1000 lies above every lag that periodOf tries, 40 to
            // 140.
            EXPECT_LT(period, previous) << "seed " << seed;
            previous = period;
        }
    }
    EXPECT_EQ(soundRuns(Voice::render(Utter::chirp, voice, 9, 3)), 2);
    EXPECT_EQ(soundRuns(Voice::render(Utter::purr, voice, 9, 3)), 2);
    EXPECT_EQ(soundRuns(Voice::render(Utter::boop, voice, 9, 3)), 1);
}

TEST(Voice, ContourTurningPoints)
{
    const std::array<double, 3> peaked { 1.0, 2.0, 0.5 };
    struct Case {
        double kick;
        double turn;
    };
    // A positive kick is itself the place of the middle point; 0 and negative values leave it at
    // 0.4.
    for (const Case c : { Case { 0, 0.4 }, Case { 0.25, 0.25 }, Case { -1, 0.4 }, Case { 0.7, 0.7 } }) {
        EXPECT_DOUBLE_EQ(Voice::along(peaked, c.turn, c.kick), 2.0) << c.kick;
        EXPECT_LT(Voice::along(peaked, c.turn - 0.02, c.kick), 2.0);
        EXPECT_LT(Voice::along(peaked, c.turn + 0.02, c.kick), 2.0);
        EXPECT_DOUBLE_EQ(Voice::along(peaked, 0, c.kick), 1.0);
        EXPECT_DOUBLE_EQ(Voice::along(peaked, 1, c.kick), 0.5);
    }
    const std::array<double, 2> glide { 1.0, 1.5 };
    // With two points there is no turn and the kick is ignored: half way from 1.0 to 1.5 is 1.25.
    EXPECT_DOUBLE_EQ(Voice::along(glide, 0.5, 0.3), 1.25);
    EXPECT_DOUBLE_EQ(Voice::along(glide, 1, 0), 1.5);
}

}
}

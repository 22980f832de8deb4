#include "host/sound/sound_mixer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace pemmo {
namespace {

constexpr int rate = 44100;

std::shared_ptr<const SoundClip> tone(double hz, double seconds, int sampleRate = rate)
{
    SoundClip clip;
    clip.sampleRate = sampleRate;
    clip.samples.resize(static_cast<std::size_t>(seconds * sampleRate));
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / sampleRate));
    return std::make_shared<const SoundClip>(std::move(clip));
}

std::shared_ptr<const SoundClip> level(float value, std::size_t frames)
{
    return std::make_shared<const SoundClip>(SoundClip { std::vector<float>(frames, value), rate });
}

// Renders until the mix falls silent (at most a second); the frames that sounded.
std::vector<float> renderAll(SoundMixer& mixer)
{
    std::vector<float> out(rate);
    mixer.render(out);
    const auto last = std::find_if(out.rbegin(), out.rend(), [](float v) { return v != 0; });
    out.resize(static_cast<std::size_t>(out.rend() - last));
    return out;
}

// Rising zero crossings per second: the pitch of a sine.
double pitchOf(const std::vector<float>& samples)
{
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return crossings * static_cast<double>(rate) / static_cast<double>(samples.size());
}

TEST(SoundMixer, ThreeVoicesTakenInTurnAndTheFourthCutsOffTheFirst)
{
    SoundMixer mixer(rate);
    std::vector<int> voices;
    for (int i = 0; i < 4; ++i)
        voices.push_back(mixer.play(level(.1f, rate), 1, 1));
    EXPECT_EQ(voices, (std::vector<int> { 0, 1, 2, 0 }));
    std::vector<float> out(rate / 2);
    mixer.render(out);
    // Three sounds at once, the first one replaced from its start.
    EXPECT_NEAR(out.front(), .3f, 1e-6);
    EXPECT_NEAR(out.back(), .3f, 1e-6);
    EXPECT_EQ(mixer.nextVoice(), 1);
}

TEST(SoundMixer, TheRateChangesSpeedAndPitchTogether)
{
    struct Case {
        float rate;
        double frames;
        double pitch;
    };
    const Case cases[] = {
        { 1, rate * .5, 440 },
        { 2, rate * .25, 880 },
        { .5f, rate * 1.0, 220 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        SoundMixer mixer(rate);
        mixer.play(tone(440, .5), 1, c.rate);
        std::vector<float> out(static_cast<std::size_t>(rate * 1.2));
        mixer.render(out);
        const auto last = std::find_if(out.rbegin(), out.rend(), [](float v) { return v != 0; });
        const auto sounded = static_cast<double>(out.rend() - last);
        EXPECT_NEAR(sounded, c.frames, 3);
        out.resize(static_cast<std::size_t>(sounded));
        EXPECT_NEAR(pitchOf(out), c.pitch, c.pitch * .01);
        EXPECT_TRUE(mixer.isIdle());
    }
}

TEST(SoundMixer, ClipsAtOtherRatesAreResampled)
{
    SoundMixer mixer(rate);
    mixer.play(tone(440, .5, 22050), 1, 1);
    const std::vector<float> out = renderAll(mixer);
    EXPECT_NEAR(static_cast<double>(out.size()), rate * .5, 3);
    EXPECT_NEAR(pitchOf(out), 440, 5);
}

TEST(SoundMixer, UtterancesPlayAt22050HzAndReplaceEachOther)
{
    SoundMixer mixer(rate);
    // Half a second of speech: 44,100 bytes of float samples.
    mixer.playUtterance(std::vector<float>(11025, .5f), .4f);
    std::vector<float> first(rate / 4);
    mixer.render(first);
    EXPECT_NEAR(first.front(), .2f, 1e-6);
    EXPECT_TRUE(mixer.isUtterancePlaying());

    mixer.playUtterance(std::vector<float>(2, -.5f), 1);
    const std::vector<float> second = renderAll(mixer);
    // Two samples at 22,050 Hz are about four frames here, fading at the end.
    EXPECT_LE(second.size(), 5u);
    EXPECT_NEAR(second.front(), -.5f, 1e-6);
    EXPECT_TRUE(mixer.isIdle());
}

TEST(SoundMixer, OutOfRangeOrBrokenValuesStayBounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SoundMixer mixer(rate);
    mixer.play(level(.9f, 100), 7, 1);      // volume clamped to 1
    mixer.play(level(.9f, 100), 1, nan);    // rate taken as the slowest
    mixer.play(level(.9f, 100), nan, 100);  // silent, at the fastest rate
    mixer.playUtterance({ nan, 1e30f, -1e30f }, 1);
    std::vector<float> out(rate);
    mixer.render(out);
    for (const float value : out)
        ASSERT_TRUE(std::isfinite(value) && value >= -1 && value <= 1) << value;
    EXPECT_FLOAT_EQ(out.front(), 1);
    EXPECT_TRUE(mixer.isIdle());

    // A clip without a rate cannot play and does not hang a voice.
    mixer.play(std::make_shared<const SoundClip>(SoundClip { { .5f }, 0 }), 1, 1);
    EXPECT_TRUE(mixer.isIdle());
}

}
}

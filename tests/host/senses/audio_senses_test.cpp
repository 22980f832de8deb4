/*
 * Checks the rules that turn a list of audio streams into "in a call" and "music is playing".
 * Program names are first matched against the lists for meetings, music and speech.
 * MeetingListening and MusicTiming then keep state between calls and take the time as an argument,
 * so the tests give made-up milliseconds in rising order and need no clock. The two helpers below
 * build streams that either capture or sound, never both.
 */
#include "host/senses/audio_programs.h"
#include "host/senses/meeting_listening.h"
#include "host/senses/music_timing.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

AudioStream capturing(std::string name)
{
    return { std::move(name), true, false };
}

AudioStream sounding(std::string name)
{
    return { std::move(name), false, true };
}

TEST(AudioProgramsTest, NamesMatchByCaseSensitivePrefix)
{
    struct Case {
        std::string_view name;
        bool meeting;
        bool music;
        bool spoken;
    };
    // A name matches when it begins with a listed entry, and a browser is in both the meeting and
    // the spoken list. The empty name guards the direction of the comparison: tested the other way
    // round, it would be the beginning of every entry.
    const Case cases[] = {
        { "zoom", true, false, false },
        { "firefox-esr", true, false, true },      // a helper of a listed browser
        { "chromium-browser", true, false, true },
        { "FIREFOX", false, false, false },         // letter case differs
        { "spotify", false, true, false },
        { "vlc", false, false, true },
        { "gedit", false, false, false },
        { "", false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(!audioPrograms::matchIn(audioPrograms::meeting(), c.name).empty(), c.meeting);
        EXPECT_EQ(!audioPrograms::matchIn(audioPrograms::music(), c.name).empty(), c.music);
        EXPECT_EQ(!audioPrograms::matchIn(audioPrograms::spoken(), c.name).empty(), c.spoken);
    }
}

TEST(MeetingListeningTest, AMutedCallStaysOnWhileItsProgramSoundsForFifteenMinutes)
{
    MeetingListening listening;
    EXPECT_TRUE(listening.check(0, { capturing("zoom") }));
    struct Case {
        std::int64_t atMs;
        std::vector<AudioStream> streams;
        bool inCall;
    };
    // Fifteen minutes are 900'000 ms, counted from the capture at 0. The sound at 600'000 and
    // 899'000 does not start them anew, or the last row would still be a call. The limit itself is
    // already outside.
    const Case cases[] = {
        { 600'000, { sounding("zoom") }, true },
        { 899'000, { sounding("zoom") }, true },
        { 899'000, { sounding("teams") }, false }, // another meeting program does not extend it
        { 899'000, {}, false },
        { 900'000, { sounding("zoom") }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atMs);
        EXPECT_EQ(listening.check(c.atMs, c.streams), c.inCall);
    }
}

TEST(MeetingListeningTest, TheFirstCapturingMeetingProgramIsHeard)
{
    MeetingListening listening;
    // The recorder captures first but is in no meeting list, so it is passed over; "teams" wins
    // over "zoom" by its place in the list.
    EXPECT_TRUE(listening.check(5, { capturing("gnome-sound-recorder"), capturing("teams"), capturing("zoom") }));
    ASSERT_TRUE(listening.lastHeard());
    EXPECT_EQ(listening.lastHeard()->name, "teams");
    EXPECT_EQ(listening.lastHeard()->atMs, 5);
    // A program in no list that captures is no call.
    MeetingListening other;
    // "zoom" sounds here, but this object has never heard it capture, so there is no call to
    // prolong.
    EXPECT_FALSE(other.check(0, { capturing("arecord"), sounding("zoom") }));
}

TEST(MusicTimingTest, SoundCountsAfterTwoAndAHalfSecondsAndLastsSevenAfter)
{
    MusicTiming timing;
    struct Step {
        std::int64_t atMs;
        bool heard;
        bool playing;
    };
    // Asked every 3 s, as the desk does.
    const Step steps[] = {
        { 0, true, false },
        { 3'000, true, true },
        { 6'000, false, true },
        { 9'000, false, true },
        { 12'000, false, false },
        { 15'000, true, false }, // a new stretch
        { 18'000, true, true },
        { 25'000, true, true },  // heard again exactly 7 s later: the stretch goes on
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.atMs);
        const std::vector<AudioStream> streams = step.heard ? std::vector { sounding("spotify") } : std::vector<AudioStream> {};
        const MusicState state = timing.update(step.atMs, streams);
        EXPECT_EQ(state.playing, step.playing);
        // The kind stays none until the stretch counts, even though the music program is already
        // heard at 0.
        EXPECT_EQ(state.kind, step.playing ? AudioKind::music : AudioKind::none);
    }
}

TEST(MusicTimingTest, MusicWinsOverSpeechAndUnknownProgramsAreSilence)
{
    struct Case {
        std::vector<AudioStream> streams;
        AudioKind kind;
    };
    // The browser comes first in the list and music is still the answer, so the kind does not
    // depend on the order of the streams.
    const Case cases[] = {
        { { sounding("firefox"), sounding("rhythmbox") }, AudioKind::music },
        { { sounding("firefox") }, AudioKind::spoken },
        { { sounding("paplay") }, AudioKind::none },
        { { capturing("spotify") }, AudioKind::none }, // only sounding streams are heard
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MusicTiming::heardKind(c.streams), c.kind);
        MusicTiming timing;
        // Starts the stretch. The second update, 3 s later, is past the 2.5 s wait, so the state
        // then shows the kind.
        timing.update(0, c.streams);
        const MusicState state = timing.update(3'000, c.streams);
        EXPECT_EQ(state.playing, c.kind != AudioKind::none);
        if (state.playing) {
            EXPECT_EQ(state.kind, c.kind);
        }
    }
}

}
}

/*
 * Runs PulseAudioActivity against a PulseAudio server of the test's own, with real capture and
 * playback streams, and checks the names and directions it reports. The fake clock stands still
 * unless a test moves it, which makes the pause between connection attempts exact. Tests that need
 * the server are skipped where it does not run.
 */
#include "host/senses/module_audio_activity.h"
#include "host/senses/music_timing.h"
#include "host/senses/pulse_audio_activity.h"
#include "tests/support/fake_clock.h"
#include "tests/support/pulse_server.h"
#include "tests/support/scoped_env.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// Compares name, capture and sound together and ignores the order of the streams.
bool has(const std::vector<AudioStream>& streams, const AudioStream& wanted)
{
    return std::find(streams.begin(), streams.end(), wanted) != streams.end();
}

TEST(PulseAudioActivityTest, SeesWhichProgramsCaptureAndSound)
{
    test::PulseServer server;
    if (!server.isRunning())
        GTEST_SKIP() << server.why().toStdString();
    test::FakeClock clock;
    PulseAudioActivity activity(clock);
    EXPECT_TRUE(activity.streams().empty());

    ASSERT_TRUE(server.startStream(QStringLiteral("zoom"), true));
    ASSERT_TRUE(server.startStream(QStringLiteral("rhythmbox"), false));
    ASSERT_TRUE(server.waitForStreams(1, true));
    ASSERT_TRUE(server.waitForStreams(1, false));
    const std::vector<AudioStream> streams = activity.streams();
    EXPECT_TRUE(has(streams, { "zoom", true, false }));
    EXPECT_TRUE(has(streams, { "rhythmbox", false, true }));
    EXPECT_EQ(MusicTiming::heardKind(streams), AudioKind::music);
    // The pet asks through the module that speaks to the server, loaded at its first question.
    ModuleAudioActivity throughModule(clock);
    EXPECT_EQ(throughModule.streams(), streams);
}

TEST(PulseAudioActivityTest, NoServerAnswersNothingAndIsAskedAgainOnlyAfterAPause)
{
    test::PulseServer server;
    test::FakeClock clock;
    PulseAudioActivity activity(clock);
    {
        // Points the client at a socket that does not exist for this block alone, so the failed
        // attempt is made at clock time 0 and the pause counts from there.
        const test::ScopedEnv missing("PULSE_SERVER", "unix:/nonexistent/pemmo-test/native");
        EXPECT_TRUE(activity.streams().empty());
        EXPECT_TRUE(activity.streams().empty());
    }
    // Placed after the first half, which needs no server and is checked everywhere.
    if (!server.isRunning())
        GTEST_SKIP() << server.why().toStdString();
    ASSERT_TRUE(server.startStream(QStringLiteral("rhythmbox"), false));
    ASSERT_TRUE(server.waitForStreams(1, false));
    // The server is there now, but the last try failed too recently to try again.
    clock.advance(PulseAudioActivity::retryMs - 1);
    EXPECT_TRUE(activity.streams().empty());
    // The pause ends exactly at retryMs, and the same object then connects.
    clock.advance(1);
    EXPECT_TRUE(has(activity.streams(), { "rhythmbox", false, true }));
}

}
}

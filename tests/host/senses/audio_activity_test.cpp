#include "host/senses/music_timing.h"
#include "host/senses/pulse_audio_activity.h"
#include "tests/support/pulse_server.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

bool has(const std::vector<AudioStream>& streams, const AudioStream& wanted)
{
    return std::find(streams.begin(), streams.end(), wanted) != streams.end();
}

TEST(PulseAudioActivityTest, SeesWhichProgramsCaptureAndSound)
{
    test::PulseServer server;
    if (!server.isRunning())
        GTEST_SKIP() << server.why().toStdString();
    PulseAudioActivity activity;
    EXPECT_TRUE(activity.streams().empty());

    ASSERT_TRUE(server.startStream(QStringLiteral("zoom"), true));
    ASSERT_TRUE(server.startStream(QStringLiteral("rhythmbox"), false));
    ASSERT_TRUE(server.waitForStreams(1, true));
    ASSERT_TRUE(server.waitForStreams(1, false));
    const std::vector<AudioStream> streams = activity.streams();
    EXPECT_TRUE(has(streams, { "zoom", true, false }));
    EXPECT_TRUE(has(streams, { "rhythmbox", false, true }));
    EXPECT_EQ(MusicTiming::heardKind(streams), AudioKind::music);
}

TEST(PulseAudioActivityTest, NoServerAnswersNothing)
{
    const QByteArray old = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/pemmo-test/native");
    PulseAudioActivity activity;
    EXPECT_TRUE(activity.streams().empty());
    EXPECT_TRUE(activity.streams().empty());
    if (old.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", old);
}

}
}

/*
 * Drives the combined desk senses through fakes set by hand for audio streams and camera, with
 * battery and idle time reporting nothing. The test changes a fake, then asks again at a later
 * time in milliseconds. One senses object lives through the whole test, so the steps must keep
 * their order.
 */
#include "host/senses/battery_source.h"
#include "host/senses/camera_use.h"
#include "host/senses/desk_calendar.h"
#include "host/senses/idle_time.h"
#include "host/senses/system_desk_senses.h"
#include "tests/support/fake_senses.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

struct FakeAudio final : AudioActivity {
    std::vector<AudioStream> streams() override { return now; }
    std::vector<AudioStream> now;
};

struct FakeCamera final : CameraUse {
    bool cameraRunning() override
    {
        // Counts the questions, since a camera that was not asked and one that said no would
        // otherwise look alike.
        ++asked;
        return running;
    }
    bool running = false;
    int asked = 0;
};

struct NoBattery final : BatterySource {
    std::optional<BatteryReading> battery() override { return std::nullopt; }
};

struct NoIdle final : IdleTime {
    std::optional<double> idleSeconds() override { return std::nullopt; }
};

TEST(SystemDeskSensesTest, ACallIsAMeetingProgramListeningOrElseACamera)
{
    FakeAudio audio;
    FakeCamera camera;
    NoBattery battery;
    NoIdle idle;
    test::FakeCalendarSource calendarSource;
    DeskCalendar calendar([] { return true; }, { &calendarSource });
    SystemDeskSenses senses({ audio, camera, battery, idle, calendar });

    // No sound server: the camera alone still makes a call.
    camera.running = true;
    EXPECT_TRUE(senses.inCall(0));
    camera.running = false;
    EXPECT_FALSE(senses.inCall(2'000));

    // A meeting program heard: the camera is not looked at.
    audio.now = { { "zoom", true, false } };
    const int askedBefore = camera.asked;
    EXPECT_TRUE(senses.inCall(4'000));
    EXPECT_EQ(camera.asked, askedBefore);

    // Music keeps its own timing, whatever the call does.
    audio.now = { { "zoom", false, true }, { "spotify", false, true } };
    // The new streams are first seen at 6'000 ms and do not count yet; at 9'000 ms, 3'000 ms
    // later, the same list is reported as music.
    EXPECT_FALSE(senses.musicState(6'000).playing);
    EXPECT_EQ(senses.musicState(9'000), (MusicState { true, AudioKind::music }));
}

}
}

/*
 * Times and picks the beats of a visit and gives the visiting pet its own animated face. MeetBeats
 * keeps no state: the caller passes in the last beat, the run and the random draws. A Friend
 * rebuilds its pose in step() and paint() draws the latest one, so step() has to run for a gesture
 * to move.
 */
#include "pet/desk/friends/meet.h"

#include "pet/core/mood_profile.h"
#include "pet/rig/capability.h"
#include "pet/rig/eye_scene.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pemmo {

namespace {

// Base lengths of the beats 0 to 7, ms.
constexpr std::array<double, 8> beatBaseMs { 2800, 2400, 3200, 2200, 5200, 2800, 7000, 2600 };
constexpr int playBeatCount = 6; // beats 0..5; 6 is the rest
// The rest comes at once after this many beats in a row.
constexpr int runBeforeRest = 2;
// The chance of a rest grows from 0.12 by 0.4 over the visit.
constexpr double restChance = 0.12;
constexpr double restGrowth = 0.4;
// Where the friend looks: ahead and a little down, toward the pet.
const QPointF friendGaze(0.6, 0.05);

}

std::int64_t MeetBeats::lengthMs(int beat, double r)
{
    const bool known = beat >= 0 && beat < static_cast<int>(beatBaseMs.size());
    // An unknown beat lasts as long as a rest. A hop runs from 2800 * 0.85 = 2380 ms to just under
    // 2800 * 1.2 = 3360 ms.
    const double base = known ? beatBaseMs[static_cast<std::size_t>(beat)] : beatBaseMs[rest];
    return std::llround(base * (0.85 + 0.35 * r));
}

int MeetBeats::pick(int last, int run, double progress, double r1, double r2)
{
    // Chance cannot bring two rests in a row. At progress 0.5 a rest comes when r1 is below 0.32.
    if (run >= runBeforeRest || (last != rest && r1 < progress * restGrowth + restChance))
        return rest;
    std::array<int, playBeatCount> beats {};
    int count = 0;
    for (int beat = 0; beat < playBeatCount; ++beat) {
        // After a rest, or at the start with -1, nothing is left out and six beats stand. With
        // last = 2 and r2 = 0.5 the list is 0, 1, 3, 4, 5 and index 2 gives beat 3.
        if (beat != last)
            beats[static_cast<std::size_t>(count++)] = beat;
    }
    const int index = std::clamp(static_cast<int>(std::floor(r2 * count)), 0, count - 1);
    return beats[static_cast<std::size_t>(index)];
}

namespace meet {

Friend::Friend(const EyeConfig& config, double x, double y, double facing, double radius, std::optional<std::uint64_t> seed)
    : config(config)
    , x(x)
    , y(y)
    , facing(facing)
    , radius(radius)
    , m_gestures(seed)
{
    const EyeStyleSpec& spec = styleSpec(config.style);
    GestureFeed& feed = m_gestures.feed();
    feed.playable = capability::styleChannels(config.style);
    feed.rate = spec.gestureTimeScale();
    feed.scales = spec.gestureDurations;
    m_drive.reset(0);
}

void Friend::step(EyeMood mood, double dt)
{
    m_gestures.feed().mood = mood;
    const MoodProfile& profile = MoodProfile::of(mood);
    // Cleared before the gestures advance, so nothing of the last frame's pose stays and the
    // mood's resting mouth lies beneath the gesture.
    m_drive.reset(0);
    const auto mouth = static_cast<std::int32_t>(profile.restMouth);
    m_drive.rest.setMotif(Channel::mouthShape, mouth);
    m_drive.pose.setMotif(Channel::mouthShape, mouth);
    m_gestures.advance(m_drive, profile, dt);
}

void Friend::plays(EyeGesture gesture)
{
    m_gestures.trigger(gesture);
}

void Friend::paint(Canvas& canvas, QPointF origin) const
{
    // Written this way round so that a NaN radius is refused too.
    if (!(radius > 0))
        return;
    const CanvasSave saved(canvas);
    canvas.translate(x - radius - origin.x(), y - radius - origin.y());
    if (facing < 0) {
        // The shift brings the mirrored picture back into its square: with radius 41, x = 10 is
        // drawn at 82 - 10 = 72.
        canvas.translate(2 * radius, 0);
        canvas.scale(-1, 1);
    }
    const EyeSceneParams params { .config = config,
        .drive = m_drive,
        .gazeLeft = friendGaze,
        .gazeRight = friendGaze,
        .surface = EyeSurface::floating,
        .paintBackground = false };
    EyeScene::paint(canvas, QSizeF(2 * radius, 2 * radius), params);
}

}

}

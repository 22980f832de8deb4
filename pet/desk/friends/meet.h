#pragma once

#include "pet/core/eye_drive.h"
#include "pet/core/eye_gesture.h"
#include "pet/core/eye_mood.h"
#include "pet/gestures/gesture_engine.h"
#include "pet/settings/eye_config.h"

#include <QPointF>

#include <cstdint>
#include <optional>

namespace pemmo {

class Canvas;

// The short beats two pets play when a friend visits: how long each lasts and which
// comes next.
//
// 0 hop near, 1 run up and laugh, 2 pounce, 3 tease, 4 hide and seek, 5 drop onto the
// friend, 6 rest, 7 found you (only ever after 4).
struct MeetBeats {
    static constexpr int hop = 0;
    static constexpr int run = 1;
    static constexpr int pounce = 2;
    static constexpr int tease = 3;
    static constexpr int hide = 4;
    static constexpr int drop = 5;
    static constexpr int rest = 6;
    static constexpr int foundYou = 7;

    // The beat's length for r in [0, 1): its base times 0.85 + 0.35 r, rounded.
    [[nodiscard]] static std::int64_t lengthMs(int beat, double r);
    // The next beat: a rest after two beats in a row, or sooner as the visit goes on
    // (progress 0..1); else one of the five play beats other than the last, by r2.
    [[nodiscard]] static int pick(int last, int run, double progress, double r1, double r2);
};

namespace meet {

// The visiting friend's pet: its look, where it stands on the desk, which way it faces,
// and a face of its own: a gesture engine limited to what its style can show, and the
// pose it plays onto.
class Friend {
public:
    // The friend is drawn this share of a pet size across, around its centre.
    static constexpr double sizeShare = 0.82;

    // x, y: its centre in desk points; facing +1 right, -1 left; radius: half its side.
    Friend(const EyeConfig& config, double x, double y, double facing, double radius,
        std::optional<std::uint64_t> seed = std::nullopt);
    Friend(const Friend&) = delete;
    Friend& operator=(const Friend&) = delete;

    // One frame of dt seconds in the given mood.
    void step(EyeMood mood, double dt);
    void plays(EyeGesture gesture);
    // Draws the friend; `origin` is the desk point at the canvas's origin. A friend
    // facing left is the mirror image of one facing right.
    void paint(Canvas& canvas, QPointF origin) const;

    [[nodiscard]] const GestureEngine& gestures() const { return m_gestures; }
    [[nodiscard]] const EyeDrive& drive() const { return m_drive; }

    EyeConfig config;
    double x = 0;
    double y = 0;
    double facing = 1;
    double radius = 0;

private:
    GestureEngine m_gestures;
    EyeDrive m_drive;
};

}

}

/*
 * Steers the eyes each frame from two sources: the last cursor sample, which ages until it is
 * dropped, and a look held until a set time. Both write to the same drive, so `lookHeld` has to
 * run after `watch` for its direction to win.
 */
#include "pet/desk/life/watch.h"

#include "pet/core/eye_drive.h"
#include "pet/desk/motion/leash.h"
#include "pet/desk/motion/roam.h"
#include "pet/face/gaze.h"

#include <algorithm>

namespace pemmo {

void DeskWatch::see(DeskPoint at)
{
    m_cursor = at;
    m_lastCursor = at;
    m_cursorAgeS = 0;
}

void DeskWatch::holdLook(std::int64_t nowMs, std::int64_t ms, double x, double y)
{
    m_look = QPointF(x, y);
    m_lookUntilMs = nowMs + ms;
}

void DeskWatch::watch(double dt, EyeDrive& drive, bool asleep, bool held, DeskPoint centre)
{
    if (!m_cursor)
        return;
    m_cursorAgeS += dt;
    const std::optional<GazePull> pull
        = Gaze::at(QPointF(m_cursor->x, m_cursor->y), asleep, held, QPointF(centre.x, centre.y), m_cursorAgeS);
    if (pull) {
        drive.setGazeOverride(pull->direction);
        // Only ever raises the weight, so a stronger gaze already set on the drive keeps its
        // strength.
        drive.setGazeWeight(std::max(drive.gazeWeight(), pull->weight));
    } else if (m_cursorAgeS > Gaze::cursorLifeS) {
        m_cursor.reset();
    }
}

void DeskWatch::lookHeld(std::int64_t nowMs, EyeDrive& drive, const Roam& roam, std::optional<std::int64_t> leashSinceMs)
{
    // A pet still shy of its leash looks at its feet, less as it warms to it.
    constexpr double shyBelow = 0.3;
    constexpr QPointF down { 0, 0.55 };
    // Renewed every frame of the move, so the look outlasts the move by up to 200 ms.
    if (roam.plan() && roam.moveFrame().look)
        holdLook(nowMs, moveLookMs, roam.moveFrame().lookX, roam.moveFrame().lookY);
    if (nowMs < m_lookUntilMs) {
        drive.setGazeOverride(m_look);
        drive.setGazeWeight(std::max(drive.gazeWeight(), heldLookWeight));
    } else if (leashSinceMs) {
        const double warmth = Leash::warmth(*leashSinceMs, nowMs);
        if (warmth < shyBelow) {
            drive.setGazeOverride(down);
            // Warmth 0 gives weight 0.6, 0.15 gives 0.425, and near 0.3 it nears 0.25.
            drive.setGazeWeight(std::max(drive.gazeWeight(), 0.25 + 0.35 * (1 - warmth / shyBelow)));
        }
    }
}

}

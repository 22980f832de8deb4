#pragma once

#include "pet/desk/life/habits.h"
#include "pet/host_link/host_protocol.h"
#include "pet/mind/closeness.h"

#include <QPointF>

#include <cstdint>
#include <optional>

namespace pemmo {

class EyeDrive;
class Roam;

// What the pet watches: the last cursor sample from the host and how old it is, the
// cursor as the pet's mind sees it (closeness) and where it dwells (heat), and a look the
// pet holds for a while (along a travel, over an edge, away in a sulk). Each frame it
// turns the pet's eyes.
class DeskWatch {
public:
    // A scripted move that asks to look holds the look this long, ms.
    static constexpr std::int64_t moveLookMs = 200;
    // A held look wins over the cursor with at least this weight.
    static constexpr double heldLookWeight = 0.9;

    // A cursor sample, desk points.
    void see(DeskPoint at);
    [[nodiscard]] const std::optional<DeskPoint>& cursor() const { return m_cursor; }
    // Where the host last saw the cursor, kept after the eyes forget it: the host reports a
    // cursor until it rests, so this is where it rests (or is pressed) now.
    [[nodiscard]] const std::optional<DeskPoint>& lastCursor() const { return m_lastCursor; }
    [[nodiscard]] double cursorAgeS() const { return m_cursorAgeS; }
    [[nodiscard]] Closeness& closeness() { return m_closeness; }
    [[nodiscard]] const Closeness& closeness() const { return m_closeness; }
    // Where the cursor dwells on each screen.
    [[nodiscard]] Heat& heat() { return m_heat; }
    [[nodiscard]] const Heat& heat() const { return m_heat; }

    // Holds the look (x, y, each -1..1, y down) for `ms` from now.
    void holdLook(std::int64_t nowMs, std::int64_t ms, double x, double y);
    // Ends a held look at once.
    void endLook() { m_lookUntilMs = 0; }
    [[nodiscard]] QPointF look() const { return m_look; }
    [[nodiscard]] std::int64_t lookUntilMs() const { return m_lookUntilMs; }

    // Per frame, first: the eyes follow the cursor; a cursor older than 4 s is forgotten.
    void watch(double dt, EyeDrive& drive, bool asleep, bool held, DeskPoint centre);
    // Per frame, after `watch`: a scripted move's look, then any held look, win; else a pet
    // on a leash put on at `leashSinceMs` (none while not leashed or held) looks down while
    // the leash is new to it.
    void lookHeld(std::int64_t nowMs, EyeDrive& drive, const Roam& roam, std::optional<std::int64_t> leashSinceMs);

private:
    std::optional<DeskPoint> m_cursor;
    std::optional<DeskPoint> m_lastCursor;
    double m_cursorAgeS = 0;
    Closeness m_closeness;
    Heat m_heat;
    QPointF m_look;
    std::int64_t m_lookUntilMs = 0;
};

}

#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/desk/motion/leash.h"
#include "pet/desk/motion/roam_travel.h"
#include "pet/host_link/host_protocol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class BehaviourDesk;

// The desk pet on its leash: the user's settings (on, peg, length) applied to the pet's
// motion and rope, bringing the pet back inside the leash, how it feels about the leash
// over its first eight minutes (cold, warm, chatty), the behaviours it picks on a wander
// turn and the menu's demonstrations of them. The rope hangs here; the desk steps it each
// frame and paints it.
class LeashBehaviours {
public:
    static constexpr const char* defaultAnchor = "right";
    static constexpr double defaultLength = 0.55;
    // Warmth below which the pet is still cold about the leash.
    static constexpr double coldBelow = 0.3;

    explicit LeashBehaviours(BehaviourDesk& desk);

    // The stored settings at start. An anchor outside the eight names keeps the default;
    // a leash on without a start time, or with one ahead of now, starts now (written back)
    // and is introduced.
    void restore(bool on, const std::optional<std::string>& anchor, double length, std::int64_t sinceMs);
    // The menu's switch, peg and length; each is stored and applied at once.
    void setLeash(bool on);
    void setAnchor(const std::string& anchor);
    void setLength(double factor);
    // Applies the settings to the pet's motion and rope (also after the screens changed).
    void sync();
    // Brings a pet that is off the peg's screen or beyond its leash back in; true when a
    // travel started.
    bool reelIn();
    // A wander turn on the leash; true when the turn is used up.
    bool turn();
    // Plays one behaviour or warmth stage on demand ("sad", "warming", "warm", "tug",
    // "mope", "strain", "sniff", "sit", "bat", "arc"); anything else only stores the time.
    void show(std::string_view name);

    // Steps the rope for dt seconds; whether it is still moving (false without a leash).
    bool stepRope(double dt);
    // The travel-time factor of a leash the pet is not used to yet, 1 to 1.9.
    [[nodiscard]] double tempo() const;

    [[nodiscard]] bool isOn() const { return m_on; }
    [[nodiscard]] const std::string& anchor() const { return m_anchor; }
    [[nodiscard]] double length() const { return m_length; }
    [[nodiscard]] std::int64_t sinceMs() const { return m_sinceMs; }
    // Until then a wander turn on the leash does nothing and cursor approaches wait.
    [[nodiscard]] std::int64_t quietUntilMs() const { return m_quietUntilMs; }
    // 0 when the leash was just put on, 1 after eight minutes.
    [[nodiscard]] double warmth() const;
    // The peg's screen: the first screen, or the whole desk before screens are known.
    [[nodiscard]] DeskRect pegArea() const;
    [[nodiscard]] const Rope& rope() const { return m_rope; }

private:
    void intro();
    void mope();
    void tug(int count, std::optional<EyeGesture> gesture, double angle);
    void pullAtLeash(int count, std::optional<EyeGesture> gesture);
    void strain();
    void sniff();
    void sit();
    void bat();
    void batNow();
    bool arc();
    void batRope(int side);
    void sayLeash(double r);
    void walkLegs(std::vector<DeskPoint> legs, Route first, Route later, std::function<void()> onDone);
    void walkLeg(std::shared_ptr<const std::vector<DeskPoint>> legs, std::size_t i, Route first, Route later,
        std::function<void()> onDone);
    void quietFor(std::int64_t ms);
    // The direction from the peg into its screen, jittered by up to +-spread radians.
    [[nodiscard]] double awayAngle(double spread);
    // The top-left that puts the pet's centre that share of the leash from the peg.
    [[nodiscard]] DeskPoint leashSpot(double angle, double fraction) const;
    // The direction from the peg to the pet's centre.
    [[nodiscard]] double angleToPet() const;

    BehaviourDesk& m_desk;
    bool m_on = false;
    std::string m_anchor = defaultAnchor;
    double m_length = defaultLength;
    std::int64_t m_sinceMs = 0;
    std::int64_t m_quietUntilMs = 0;
    Rope m_rope;
};

}

#pragma once

#include "pet/mind/chatter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pemmo {

// The pet's throws and wall hits: the flight under way, the recent throws and hits the
// lines count, the words of the last landing lines so the next one says something else,
// and whether a skilled landing wants the owner's spin.
class Throws {
public:
    // A flight ends this long after the pet stopped moving.
    static constexpr double landingRestS = 0.35;
    static constexpr std::int64_t throwMemoryMs = 120'000;
    static constexpr std::int64_t impactMemoryMs = 12'000;
    static constexpr std::size_t landingLinesKept = 2;

    // A throw of strength 0..1 starts a flight.
    void thrown(std::int64_t nowMs, double strength);
    // A wall hit; answers how many hits the pet recalls, this one included.
    int hit(std::int64_t nowMs);
    // A hit while moving counts a bounce of the flight, starting one when none runs.
    void bounce(Wall wall, double strength);
    // The flight reacted, so its landing earns a line.
    void react();

    // One frame; the flight that ended now, if any.
    std::optional<Flight> stepLanding(bool moving, double dt);
    // Throws within the throw memory.
    int recentThrows(std::int64_t nowMs);
    // Words to keep out of the next landing line.
    [[nodiscard]] const std::vector<std::vector<std::string>>& recentLandingWords() const { return m_landingWords; }
    void spoke(std::vector<std::string> words);

    // A skilled landing replaced a bad one.
    void landedSkilfully() { m_skillLanding = true; }
    // Whether a skilled landing happened since the owner last asked; asking clears it.
    [[nodiscard]] bool takeSkillLanding();

    [[nodiscard]] const std::optional<Flight>& flight() const { return m_flight; }
    [[nodiscard]] const std::vector<std::int64_t>& throwTimes() const { return m_throwTimes; }
    [[nodiscard]] const std::vector<std::int64_t>& impactTimes() const { return m_impactTimes; }

private:
    std::optional<Flight> m_flight;
    double m_landingWaitS = 0;
    std::vector<std::int64_t> m_throwTimes;
    std::vector<std::int64_t> m_impactTimes;
    std::vector<std::vector<std::string>> m_landingWords;
    bool m_skillLanding = false;
};

}

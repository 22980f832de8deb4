#include "pet/face/eye_life.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace pemmo {

namespace {

// The seed is folded into 1..2147483645, leaving out 0 (which would stick) and the top.
constexpr std::uint64_t seedRange = 2147483645;

// The settle after the main travel of a saccade, seconds.
constexpr double settleS = 0.05;
// The time one drift move takes, seconds, and the farthest it goes from the centre, eye radii.
constexpr double driftMoveS = 0.025;
constexpr double driftReach = 0.018;
// The drifts draw from a generator of their own, so that one started at a later step leaves
// the saccades and blinks as they were.
constexpr std::int64_t driftSeed = 0x5eed;
// A saccade this large may bring a blink with it, once a second has passed since the last.
constexpr double blinkingJump = 0.12;
constexpr double blinkRestS = 1.0;
// Jitter of each eye's own target around the shared one, eye radii.
constexpr double targetJitter = 0.015;
// Vertical moves are flattened: eyes move more sideways than up and down.
constexpr double verticalShare = 0.7;

struct BlinkChances {
    double slow;
    double twice;
};

constexpr BlinkChances blinkChancesOf(EyeMood mood)
{
    switch (mood) {
    case EyeMood::groggy:
    case EyeMood::dreamy:
        return { 0.55, 0.05 };
    case EyeMood::relaxed:
    case EyeMood::gloomy:
        return { 0.3, 0.08 };
    case EyeMood::excited:
    case EyeMood::spooked:
        return { 0.0, 0.3 };
    case EyeMood::asleep:
    case EyeMood::alert:
    case EyeMood::squinting:
    case EyeMood::cold:
        return { 0.03, 0.12 };
    }
    return { 0.03, 0.12 };
}

}

ParkMiller::ParkMiller(std::int64_t seed)
{
    // Unsigned negation keeps the magnitude of the most negative seed.
    const std::uint64_t magnitude = seed < 0 ? 0 - static_cast<std::uint64_t>(seed) : static_cast<std::uint64_t>(seed);
    m_state = static_cast<std::int64_t>(magnitude % seedRange + 1);
}

double ParkMiller::next()
{
    // The product stays below 2^47, well inside 64 bits.
    m_state = m_state * multiplier % modulus;
    return static_cast<double>(m_state) / static_cast<double>(modulus);
}

EyeLife::EyeLife(std::int64_t seed)
    : m_random(seed)
    , m_driftRandom(seed ^ driftSeed)
{
}

double EyeLife::easedAt(int component, double progress) const
{
    const double h = m_duration;
    const double total = h + settleS;
    const double e = progress * total;
    double o = 1;
    if (e >= total)
        o = 1;
    else if (e < h)
        o = (1 + m_overshoot) * smoothstep(e / h);
    else
        o = 1 + m_overshoot * (1 - smoothstep((e - h) / settleS));
    const auto i = static_cast<std::size_t>(component);
    return m_from[i] + (m_to[i] - m_from[i]) * o;
}

double EyeLife::startSaccade(double speed)
{
    Quad start {};
    for (int i = 0; i < 4; ++i)
        start[static_cast<std::size_t>(i)] = eased(i);
    m_from = start;

    const double r = m_random.next();
    const double angle = 2 * std::numbers::pi * m_random.next();
    // Now and then a large jump; otherwise mostly small ones.
    const double a = r < 0.15 ? 0.16 + 0.18 * (0.4 + 0.6 * m_random.next()) : 0.16 * std::sqrt(m_random.next());
    for (std::size_t eye = 0; eye < 2; ++eye) {
        m_to[eye * 2] = a * std::cos(angle) + (m_random.next() - 0.5) * 2 * targetJitter;
        m_to[eye * 2 + 1] = verticalShare * a * std::sin(angle) + (m_random.next() - 0.5) * 2 * targetJitter;
    }

    const double jump = std::hypot((m_to[0] + m_to[2]) / 2 - (m_from[0] + m_from[2]) / 2,
        (m_to[1] + m_to[3]) / 2 - (m_from[1] + m_from[3]) / 2);
    m_duration = (0.04 + 0.04 * std::min(1.0, jump / 0.3)) * (0.9 + 0.2 * m_random.next());
    m_overshoot = 0.04 + 0.08 * m_random.next();
    m_progress = 0;
    m_nextSaccade = (0.4 + 2.6 * std::pow(m_random.next(), 1.7)) / clampTo(speed, 0.25, 4.0);
    return jump;
}

void EyeLife::startDrift()
{
    m_nextDrift = 0.3 + 0.9 * m_driftRandom.next();
    const double angle = 2 * std::numbers::pi * m_driftRandom.next();
    const double m = driftReach * std::sqrt(m_driftRandom.next());
    m_driftFromX = m_driftX;
    m_driftFromY = m_driftY;
    m_driftToX = m * std::cos(angle);
    m_driftToY = verticalShare * m * std::sin(angle);
    m_driftProgress = 0;
}

EyeGesture EyeLife::pickBlink(EyeMood mood)
{
    const BlinkChances chances = blinkChancesOf(mood);
    const double r = m_random.next();
    if (r < chances.slow)
        return EyeGesture::slowBlink;
    if (r < chances.slow + chances.twice)
        return EyeGesture::doubleBlink;
    return EyeGesture::blink;
}

double EyeLife::dueInS(EyeMood mood, double least) const
{
    if (mood == EyeMood::asleep)
        return std::numeric_limits<double>::infinity();
    const bool ahead = least > 0;
    const double saccadeLeft = m_progress < 1 ? (1 - m_progress) * (m_duration + settleS) : 0.0;
    double due = std::min(m_nextBlink, saccadeLeft + m_nextSaccade);
    if (!ahead || 2 * driftReach >= least)
        due = std::min(due, saccadeLeft + m_nextDrift);
    if (!ahead && m_progress < 1)
        due = std::min(due, saccadeLeft);
    if (!ahead && m_driftProgress < 1)
        due = std::min(due, (1 - m_driftProgress) * driftMoveS);
    return std::max(due, 0.0);
}

std::array<double, 4> EyeLife::ahead(double laterS) const
{
    const double later = std::max(0.0, finiteOr(laterS, 0.0));
    const double progress = m_progress < 1 ? std::min(1.0, m_progress + later / (m_duration + settleS)) : m_progress;
    const double drift = m_driftProgress < 1 ? std::min(1.0, m_driftProgress + later / driftMoveS) : m_driftProgress;
    const double driftX = m_driftFromX + (m_driftToX - m_driftFromX) * drift;
    const double driftY = m_driftFromY + (m_driftToY - m_driftFromY) * drift;
    return { easedAt(0, progress) + driftX, easedAt(1, progress) + driftY, easedAt(2, progress) + driftX,
        easedAt(3, progress) + driftY };
}

std::optional<EyeGesture> EyeLife::step(const EyeLifeInputs& in)
{
    if (in.mood == EyeMood::asleep)
        return std::nullopt;
    const double dt = std::max(0.0, finiteOr(in.dtS, 0.0));

    m_sinceBlink += dt;
    std::optional<EyeGesture> blink;
    // Both clocks run between saccades, so that a frame that starts one still counts toward
    // the next drift, and the time after a saccade ends toward the next one (which the next
    // frame starts): the eyes live the same however long the frames.
    if (m_progress < 1) {
        const double total = m_duration + settleS;
        const double after = std::max(0.0, dt - (1 - m_progress) * total);
        m_progress = std::min(1.0, m_progress + dt / total);
        m_nextSaccade -= after;
        m_nextDrift -= after;
    } else {
        m_nextSaccade -= dt;
        m_nextDrift -= dt;
        if (m_nextSaccade <= 0) {
            const double jump = startSaccade(finiteOr(in.speed, 1.0));
            if (jump >= blinkingJump && m_sinceBlink >= blinkRestS
                && m_random.next() < std::min(0.7, (jump - 0.08) * 2.5))
                blink = pickBlink(in.mood);
        } else if (m_nextDrift <= 0) {
            startDrift();
        }
    }

    if (m_driftProgress < 1) {
        m_driftProgress = std::min(1.0, m_driftProgress + dt / driftMoveS);
        m_driftX = m_driftFromX + (m_driftToX - m_driftFromX) * m_driftProgress;
        m_driftY = m_driftFromY + (m_driftToY - m_driftFromY) * m_driftProgress;
    }

    m_leftX = eased(0) + m_driftX;
    m_leftY = eased(1) + m_driftY;
    m_rightX = eased(2) + m_driftX;
    m_rightY = eased(3) + m_driftY;

    m_nextBlink -= dt;
    if (m_nextBlink <= 0 && !blink)
        blink = pickBlink(in.mood);

    if (blink) {
        // Settings arrive checked; the fallbacks only keep a bad value from stopping blinks.
        const double lo = finiteOr(in.blinkMinS, 2.0);
        const double hi = finiteOr(in.blinkMaxS, 6.0);
        const double draw = std::min(2.0, -std::log(1 - m_random.next()) / 2);
        m_nextBlink = (lo + clampTo(hi - lo, 0.1, 30.0) * draw) * finiteOr(in.blinkFactor, 1.0);
        m_sinceBlink = 0;
    }
    return blink;
}

}

#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// The number rules every subsystem shares.
namespace pemmo {

// Clamps into [lo, hi]; an inverted range pins the value to lo instead of failing.
template<typename T>
constexpr T clampTo(T value, T lo, T hi)
{
    const T upper = hi > lo ? hi : lo;
    if (value < lo)
        return lo;
    if (value > upper)
        return upper;
    return value;
}

// What an integer read back from storage may be. Stored records only ever hold
// times and counts of a life on one computer; refusing anything outside these
// spans at decode keeps the arithmetic on them from overflowing.
enum class Stored : std::uint8_t {
    timeMs, // ms since the epoch, 1970 to the year 3000; 0 is "never"
    spanMs, // a duration of at most the same span
    day, // a day number (days since the epoch) over the same span
    count, // a tally, 0 to a billion
};

inline constexpr std::int64_t latestStoredMs = 32'503'680'000'000; // 3000-01-01
inline constexpr std::int64_t largestStoredCount = 1'000'000'000;

// The value when it lies within the span of its kind; nothing otherwise.
[[nodiscard]] constexpr std::optional<std::int64_t> storedAs(Stored kind, std::int64_t value)
{
    std::int64_t most = 0;
    switch (kind) {
    case Stored::timeMs:
    case Stored::spanMs:
        most = latestStoredMs;
        break;
    case Stored::day:
        most = latestStoredMs / 86'400'000;
        break;
    case Stored::count:
        most = largestStoredCount;
        break;
    }
    if (value < 0 || value > most)
        return std::nullopt;
    return value;
}

// Rounds halves away from zero (2.5 -> 3, -2.5 -> -3), which std::round also does;
// named so the rule is visible at the call site.
inline double roundHalfAway(double value)
{
    return std::round(value);
}

// Rounds to an integer when the value is finite and fits, else nothing.
inline std::optional<std::int64_t> roundToInt(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (rounded >= limit || rounded < -limit)
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

// Truncates toward zero when the value is finite and fits, else nothing.
inline std::optional<std::int64_t> truncateToInt(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double truncated = std::trunc(value);
    constexpr double limit = 9223372036854775808.0;
    if (truncated >= limit || truncated < -limit)
        return std::nullopt;
    return static_cast<std::int64_t>(truncated);
}

// The modulo whose result has the sign of the divisor's magnitude: always in [0, |m|).
template<typename T>
constexpr T floorMod(T value, T modulus)
{
    if constexpr (std::is_floating_point_v<T>) {
        const T m = std::abs(modulus);
        T r = std::fmod(value, m);
        return r < 0 ? r + m : r;
    } else {
        const T m = modulus < 0 ? -modulus : modulus;
        const T r = value % m;
        return r < 0 ? r + m : r;
    }
}

// t^2 (3 - 2t), with t clamped to [0, 1].
constexpr double smoothstep(double t)
{
    const double x = clampTo(t, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

constexpr double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

// A number from outside, or the fallback when it is NaN or infinite.
constexpr double finiteOr(double value, double fallback)
{
    return (value == value && value != std::numeric_limits<double>::infinity()
               && value != -std::numeric_limits<double>::infinity())
        ? value
        : fallback;
}

}

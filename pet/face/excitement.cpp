/*
 * Computes the excitement target and the twirl's turn from the arguments alone, keeping no state.
 * `target` starts from the mood, takes the largest of the raises that apply and applies the calm
 * cap last, so the cap beats all of them. `Twirl::step` feeds its lap progress to `twirlTurn`.
 */
#include "pet/face/excitement.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pemmo {

namespace {

using G = EyeGesture;

// Indexed by the numeric value of `EyeMood`, so its order must follow the enum's.
constexpr std::array<double, 10> moodBase { 0.0, 0.05, 0.2, 0.1, 0.45, 0.15, 0.1, 0.05, 0.4, 0.05 };
constexpr double laterMoodBase = 0.05;

constexpr std::array<std::pair<EyeGesture, double>, 20> livelyGestures { {
    { G::party, 1.0 }, { G::sparkleExcited, 0.9 }, { G::mindBlown, 0.8 }, { G::laugh, 0.8 },
    { G::loveStruck, 0.75 }, { G::starryEyed, 0.75 }, { G::zany, 0.7 }, { G::giggle, 0.7 },
    { G::happy, 0.65 }, { G::scream, 0.6 }, { G::smitten, 0.6 }, { G::beatBob, 0.6 },
    { G::wave, 0.5 }, { G::tailFlick, 0.5 }, { G::wideSurprise, 0.5 }, { G::startle, 0.5 },
    { G::shocked, 0.5 }, { G::cheeky, 0.45 }, { G::walk, 0.4 }, { G::curious, 0.35 },
} };

constexpr std::array<std::pair<EyeGesture, double>, 8> calmGestures { {
    { G::yawn, 0.05 }, { G::deepSigh, 0.1 }, { G::contentSigh, 0.1 }, { G::deepBreath, 0.1 },
    { G::sadDroop, 0.1 }, { G::bored, 0.1 }, { G::content, 0.15 }, { G::dilateBreath, 0.15 },
} };

template<std::size_t N>
std::optional<double> valueIn(const std::array<std::pair<EyeGesture, double>, N>& table, EyeGesture gesture)
{
    // A gesture not listed gives no value, which leaves the level as it was.
    for (const auto& [g, value] : table) {
        if (g == gesture)
            return value;
    }
    return std::nullopt;
}

}

double Excitement::target(std::optional<EyeGesture> gesture, bool airborne, bool held, EyeMood mood, bool company)
{
    const auto position = static_cast<std::size_t>(mood);
    // A mood past the table's end gets the fallback instead of reading out of bounds.
    double x = position < moodBase.size() ? moodBase[position] : laterMoodBase;
    if (gesture) {
        if (const auto lively = valueIn(livelyGestures, *gesture))
            x = std::max(x, *lively);
    }
    if (held)
        x = std::max(x, 0.5);
    if (airborne)
        x = std::max(x, 0.8);
    if (company)
        x = std::max(x, 0.75);
    // Must stay after the raises: a yawn while airborne goes up to 0.8 and then down to 0.05.
    if (gesture) {
        if (const auto cap = valueIn(calmGestures, *gesture))
            x = std::min(x, *cap);
    }
    return x;
}

double Excitement::twirlTurn(double x)
{
    // Written as a negation so that NaN also gives no turn. At 0.7 the rise is halfway, at 0.5.
    if (!(x > 0.4))
        return 0.0;
    return smoothstep((x - 0.4) / 0.6);
}

}

#pragma once

#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pemmo {

// The seven things the pet's synthesised voice can say; recipes name them.
enum class Utter : std::uint8_t { boop, chirp, trill, hum, ask, babble, purr };

template<>
struct EnumNaming<Utter> {
    static constexpr std::string_view typeName = "Utter";
    static constexpr std::array<std::string_view, 7> names { "boop", "chirp", "trill", "hum", "ask", "babble",
        "purr" };
};

// The voice of one pet style, derived from its id.
struct VoiceOf {
    double pitch = 290; // fundamental, Hz, 230..360
    double formant = 1100; // first formant, Hz, 800..1400
    double breath = 0.2; // share of noise, 0.1..0.3

    bool operator==(const VoiceOf&) const = default;

    static VoiceOf of(std::string_view styleId);
};

// The voice's own generator (a 32-bit linear congruential one, Numerical Recipes'
// constants), so that a seed names one rendering on every machine.
class VoiceRng {
public:
    explicit VoiceRng(std::uint32_t seed)
        : m_state(seed)
    {
    }

    // Uniform in [0, 1).
    double next()
    {
        m_state = m_state * 1'664'525u + 1'013'904'223u;
        return static_cast<double>(m_state) / 4'294'967'296.0;
    }
    double between(double a, double b) { return a + (b - a) * next(); }

private:
    std::uint32_t m_state;
};

// Renders utterances into mono float samples at 22,050 Hz, peaking at 0.6.
class Voice {
public:
    static constexpr int sampleRate = 22050;
    static constexpr double peak = 0.6;

    // seed: 0 .. 2^31 - 1. syllables is read by babble only (clamped to 1..8).
    [[nodiscard]] static std::vector<float> render(Utter utterance, const VoiceOf& voice, std::uint32_t seed,
        int syllables);

    // The pitch factor at t (0..1) along a contour of two or three points; the
    // middle point of three sits at kick when kick > 0, else at 0.4.
    static double along(std::span<const double> contour, double t, double kick);
};

}

/*
 * Synthesises short utterances sample by sample from a style's pitch, formant and breath. render()
 * creates a Speaker, lets the function for the utterance append syllables and gaps to its buffer,
 * and has levelled() scale the result to the common peak. One seeded generator serves the
 * utterance functions, the noise and the pitch drift, so the order and number of draws are part of
 * the sound. Adding, removing or moving a draw changes what a given seed renders from there on.
 */
#include "pet/sound/voice.h"

#include "toolkit/hashes.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double rate = Voice::sampleRate;
constexpr double twoPi = 2.0 * std::numbers::pi;
// Pentatonic steps in semitones; every melody of the voice walks them.
constexpr std::array<double, 5> pentatonic { 0, 2, 4, 7, 9 };

int samplesOf(double seconds)
{
    return static_cast<int>(std::round(seconds * rate));
}

// The index must be 0 to 4 and is not checked here; index 3, 7 semitones, gives a factor of about
// 1.498.
double stepFactor(int index)
{
    return std::exp2(pentatonic[static_cast<std::size_t>(index)] / 12.0);
}

// The slow wander of pitch within one rendering: a new target within ±2 % every
// 0.1 s, approached with a one-pole glide.
class Drift {
public:
    explicit Drift(VoiceRng& rng)
        : m_rng(rng)
    {
    }

    double at()
    {
        if (m_countdown <= 0) {
            m_countdown = 2205;
            m_target = 1 + 0.02 * (2 * m_rng.next() - 1);
        } else {
            --m_countdown;
        }
        // Runs once per sample, so in 2205 samples the value covers about 83 % of the way to its
        // target and the pitch bends without steps.
        m_value += (m_target - m_value) * 0.0008;
        return m_value;
    }

private:
    VoiceRng& m_rng;
    double m_value = 1;
    double m_target = 1;
    int m_countdown = 0;
};

// vib is the vibrato depth as a share of the pitch, so 0.035 means 3.5 % up and down. vowel
// multiplies the voice's formant, and a kick of 0 leaves the middle contour point at the default
// place in Voice::along.
struct SyllableShape {
    bool closed = false;
    double kick = 0;
    double vib = 0;
    double vibHz = 5.5;
    double vowel = 1;
};

// One rendering in progress: the output, the seeded generator and the drift that
// carries over from syllable to syllable.
class Speaker {
public:
    Speaker(const VoiceOf& voice, std::uint32_t seed)
        : m_voice(voice)
        , m_rng(seed)
        , m_drift(m_rng)
    {
        m_out.reserve(static_cast<std::size_t>(rate * 2));
    }

    double u(double a, double b) { return m_rng.between(a, b); }
    double next() { return m_rng.next(); }

    // Appends silence without advancing the drift, so the next syllable resumes at the pitch
    // wander where the last one stopped.
    void gap(double seconds) { m_out.insert(m_out.end(), static_cast<std::size_t>(samplesOf(seconds)), 0.0); }

    // A band-limited buzz of 8 harmonics through two two-pole resonators (one
    // when the mouth is closed), under a 14 ms attack and a 40 ms release.
    void syllable(std::span<const double> contour, double duration, const SyllableShape& shape = {})
    {
        const int n = samplesOf(duration);
        const double f1 = m_voice.formant * shape.vowel * (shape.closed ? 0.7 : 1.0);
        const double w1 = twoPi * f1 / rate;
        const double q = shape.closed ? 2.0 : 3.5;
        // The pole radius follows from frequency and q: a larger q brings it nearer to 1 and
        // narrows the resonance. It stays below 1 while the formant is positive, which keeps the
        // recursive filter from growing without bound.
        const double r1 = std::exp(-w1 / (2 * q));
        const double w2 = 1.9 * w1;
        const double r2 = std::exp(-w2 / 8);
        // The root, together with the factor (1 - r1) on the filter's input, cancels the
        // resonator's own gain at its centre. The level there is then 3.5 * 0.9 whatever the
        // formant; g2 does the same for the second resonator.
        const double g1 = 3.5 * 0.9 * std::sqrt(1 - 2 * r1 * std::cos(2 * w1) + r1 * r1);
        const double g2 = 1.2 * 0.9 * std::sqrt(1 - 2 * r2 * std::cos(2 * w2) + r2 * r2);
        const double p = shape.closed ? 0.9 : 1.1;
        const double m = shape.closed ? 0.3 : 0.1;
        const double a1 = 2 * r1 * std::cos(w1);
        const double a2 = 2 * r2 * std::cos(w2);

        std::array<double, 8> rollOff {};
        for (int k = 1; k <= 8; ++k)
            rollOff[static_cast<std::size_t>(k - 1)] = 1.0 / std::pow(k, p);

        // Phase and filter memory restart at zero for each syllable; only the generator and the
        // drift carry over.
        double phase = 0, jitter = 0, swell = 0, noise = 0;
        double y1 = 0, y1p = 0, y2 = 0, y2p = 0;
        m_out.reserve(m_out.size() + static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            jitter = 0.995 * jitter + 0.005 * (2 * next() - 1);
            swell = 0.99 * swell + 0.01 * (2 * next() - 1);
            const double c = Voice::along(contour, static_cast<double>(i) / n, shape.kick);
            const double d = m_drift.at();
            const double vibrato = 1 + shape.vib * std::sin(twoPi * shape.vibHz * i / rate);
            // Adding up the phase keeps the wave continuous while the pitch changes. The harmonics
            // are multiples of this one phase and so stay locked together. The highest contour
            // here, about 1.75, puts the eighth harmonic of a 360 Hz voice near 5 kHz before drift
            // and vibrato, below the 11,025 Hz limit.
            phase += m_voice.pitch * c * d * vibrato * (1 + 0.6 * jitter) * twoPi / rate;
            double source = 0;
            for (int k = 1; k <= 8; ++k)
                source += std::sin(k * phase) * rollOff[static_cast<std::size_t>(k - 1)];
            noise = 0.7 * noise + 0.3 * (2 * next() - 1);
            const double x = source + 2 * m_voice.breath * noise;
            // Both new outputs are worked out from the old ones before the history below is
            // shifted.
            const double y2n = (1 - r2) * x + a2 * y2 - r2 * r2 * y2p;
            const double y1n = (1 - r1) * x + a1 * y1 - r1 * r1 * y1p;
            y2p = y2;
            y2 = y2n;
            y1p = y1;
            y1 = y1n;
            // The first factor is 0 at i = 0 and the second falls to 1/882 at the last sample, so
            // a syllable meets the silence around it without a click. In between the level sinks
            // by up to 35 % and the slow swell varies it.
            const double envelope = std::min(1.0, i / 308.7) * std::min(1.0, (n - i) / 882.0)
                * (1 - 0.35 * i / n) * (1 + 3 * swell);
            m_out.push_back(envelope * (m * source + g1 * y1 + (shape.closed ? 0.0 : g2 * y2)));
        }
    }

    // Two breaths of a low pulsing rumble with a faint tone under it.
    void purr()
    {
        // Declared outside the loop over breaths, so phases and filters run on into the second
        // breath instead of restarting.
        double pulsePhase = 0, pulseCycle = 0, tonePhase = 0, a1 = 0, a2 = 0, a3 = 0, amplitude = 1;
        for (int breath = 0; breath < 2; ++breath) {
            const int length = samplesOf(u(0.55, 0.75));
            const double pulseHz = u(23, 28) * (breath == 1 ? 1.08 : 1.0);
            const double wobble = u(0.6, 1.4);
            const double level = breath == 1 ? 0.75 : 1.0;
            m_out.reserve(m_out.size() + static_cast<std::size_t>(length));
            for (int k = 0; k < length; ++k) {
                pulsePhase += pulseHz * twoPi * (1 + 0.06 * std::sin(twoPi * wobble * k / length)) / rate;
                const double cycle = std::floor(pulsePhase / twoPi);
                // A new strength is drawn once per pulse, not per sample, which makes whole pulses
                // differ in loudness.
                if (cycle != pulseCycle) {
                    pulseCycle = cycle;
                    amplitude = u(0.7, 1.0);
                }
                const double e = 2 * next() - 1;
                a1 += (e - a1) * 0.18;
                a2 += (a1 - a2) * 0.18;
                a3 += (a2 - a3) * 0.08;
                // The difference of two low-passed noises removes the slowest part as well and
                // leaves a low band.
                const double rumble = (a2 - a3) * 3.5;
                const double half = (std::sin(pulsePhase) + 1) / 2;
                // The fourth power narrows the pulse: halfway up, 0.5 becomes 0.0625, leaving near
                // silence between pulses.
                const double pulse = half * half * half * half;
                tonePhase += 0.8 * m_voice.pitch * twoPi / rate;
                const double tone = 0.15 * std::sin(tonePhase);
                // The half sine swells and fades the whole breath, and the last factor adds a 5 ms
                // attack.
                m_out.push_back(pulse * amplitude * (tone + rumble) * std::sin(std::numbers::pi * k / length)
                    * level * std::min(1.0, k / 110.25));
            }
            gap(u(0.04, 0.08));
        }
    }

    std::vector<float> levelled() const
    {
        // The tiny floor avoids a division by zero when the buffer is empty or silent. A loudest
        // sample of 3 gives a gain of 0.2, and quiet renderings are raised to the same peak.
        double top = 1e-9;
        for (const double s : m_out)
            top = std::max(top, std::abs(s));
        const double gain = Voice::peak / top;
        std::vector<float> out(m_out.size());
        std::transform(m_out.begin(), m_out.end(), out.begin(),
            [gain](double s) { return static_cast<float>(s * gain); });
        return out;
    }

private:
    VoiceOf m_voice;
    // Must stay declared before m_drift, which is built with a reference to it. A copied Speaker
    // would have a drift still drawing from the first one's generator.
    VoiceRng m_rng;
    Drift m_drift;
    std::vector<double> m_out;
};

void boop(Speaker& s)
{
    // Draws inside braces run from left to right, so the contour takes its two numbers in a fixed
    // order before the duration takes its own.
    const std::array<double, 3> contour { 1.35, s.u(1.15, 1.25), s.u(0.8, 0.88) };
    s.syllable(contour, s.u(0.1, 0.14), { .kick = 0.25, .vowel = 1.2 });
}

void chirp(Speaker& s)
{
    const std::array<double, 2> up { 0.95, s.u(1.2, 1.3) };
    s.syllable(up, s.u(0.06, 0.08));
    s.gap(s.u(0.025, 0.05));
    const double from = s.u(1.12, 1.18);
    const std::array<double, 2> high { from, s.u(1.22, 1.3) };
    s.syllable(high, s.u(0.09, 0.12), { .vib = 0.035, .vibHz = 11, .vowel = 0.85 });
}

void trill(Speaker& s)
{
    // The floor gives 0 or 1, so there are 3 or 4 notes starting on step 0 or 1. The highest index
    // is 1 + 3 = 4, the last in the table; more notes would run past it.
    const int notes = 3 + static_cast<int>(std::floor(2 * s.next()));
    const int start = static_cast<int>(std::floor(2 * s.next()));
    for (int m = 0; m < notes; ++m) {
        const double f = stepFactor(start + m);
        const std::array<double, 2> contour { 1.04 * f, f };
        s.syllable(contour, s.u(0.045, 0.06));
        s.gap(s.u(0.018, 0.03));
    }
}

void hum(Speaker& s)
{
    const std::array<double, 3> contour { s.u(0.98, 1.04), 1.06, s.u(0.86, 0.92) };
    s.syllable(contour, s.u(0.3, 0.42), { .closed = true, .vib = 0.012 });
}

void ask(Speaker& s)
{
    const double dip = s.u(0.88, 0.92);
    // With no kick the dip lies at 0.4 of the duration, and the rest is the climb to 1.35 or more
    // that sounds like a question.
    const std::array<double, 3> contour { 1.0, dip, s.u(1.35, 1.5) };
    s.syllable(contour, s.u(0.2, 0.26), { .closed = true, .vib = 0.01 });
}

// Syllables rise and fall along an arc over the pentatonic steps, ending a step low.
void babble(Speaker& s, int syllables)
{
    const int count = clampTo(syllables, 1, 8);
    for (int i = 0; i < count; ++i) {
        const double x = count == 1 ? 0.5 : static_cast<double>(i) / (count - 1);
        const int arc = static_cast<int>(roundHalfAway(std::sin(std::numbers::pi * x) * 2.5));
        const int last = i == count - 1 ? 1 : 0;
        // Five syllables have arcs 0, 2, 3, 2 and 0, each raised by a random 0 or 1. The last also
        // loses a step, so the clamp brings it to 0.
        const int index = clampTo(arc + static_cast<int>(std::floor(2 * s.next())) - last, 0, 4);
        const double f = stepFactor(index);
        const double from = f * s.u(1.0, 1.04);
        const std::array<double, 2> contour { from, f * s.u(0.96, 1.0) };
        // Drawn in its own statement because the call below draws the vowel, and C++ does not fix
        // the order in which arguments are evaluated. Inlining it could change the rendering
        // between compilers.
        const double duration = s.u(0.08, 0.12);
        s.syllable(contour, duration, { .vowel = s.u(0.8, 1.3) });
        if (i < count - 1)
            s.gap(s.u(0.035, 0.06));
    }
}

}

// The fields use the hash at different shifts, so two styles close in pitch can still differ in
// formant and breath. A remainder of 0 gives the low end of a range, and the high end is
// approached but not reached.
VoiceOf VoiceOf::of(std::string_view styleId)
{
    const std::uint32_t h = fnv1a32(styleId);
    return VoiceOf {
        .pitch = static_cast<double>(h % 997u) / 997.0 * 130.0 + 230.0,
        .formant = static_cast<double>((h >> 10) % 991u) / 991.0 * 600.0 + 800.0,
        .breath = static_cast<double>((h >> 20) % 89u) / 89.0 * 0.2 + 0.1,
    };
}

// Needs at least two points. The easing curve is flat at both ends, so the two segments of a
// three-point contour join without a corner. At t = 0.7 with the default 0.4, the second segment
// is at 0.3 / 0.6 = 0.5, halfway from the middle point to the last.
double Voice::along(std::span<const double> contour, double t, double kick)
{
    // x^2 (3 - 2x) without clamping: t stays within 0..1 by construction.
    const auto s = [](double x) { return x * x * (3 - 2 * x); };
    if (contour.size() < 3)
        return contour[0] + (contour[1] - contour[0]) * s(t);
    const double k = kick > 0 ? kick : 0.4;
    if (t < k)
        return contour[0] + (contour[1] - contour[0]) * s(t / k);
    return contour[1] + (contour[2] - contour[1]) * s((t - k) / (1 - k));
}

std::vector<float> Voice::render(Utter utterance, const VoiceOf& voice, std::uint32_t seed, int syllables)
{
    Speaker speaker(voice, seed);
    switch (utterance) {
    case Utter::boop:
        boop(speaker);
        break;
    case Utter::chirp:
        chirp(speaker);
        break;
    case Utter::trill:
        trill(speaker);
        break;
    case Utter::hum:
        hum(speaker);
        break;
    case Utter::ask:
        ask(speaker);
        break;
    case Utter::babble:
        babble(speaker, syllables);
        break;
    case Utter::purr:
        speaker.purr();
        break;
    }
    return speaker.levelled();
}

}

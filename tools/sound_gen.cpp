// Synthesises the pet's sampled sounds: short, soft boops, pats, pops, squeaks,
// chimes and babble blips, a yawn and a snore, as 16-bit mono WAV files named
// <sample>_<take>.wav, and writes the index of samples and their takes beside
// them. Every take is made from arithmetic and a fixed seed, so a build always
// yields the same files.
//
// Usage: sound_gen <recipes source> <output folder>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int rate = 22050;
constexpr double twoPi = 2 * std::numbers::pi;
// Quiet enough to sit under the desktop's other sounds; the host scales further.
constexpr double peakLevel = 0.55;

using Samples = std::vector<double>;

class Noise {
public:
    explicit Noise(std::uint32_t seed)
        : m_state(seed * 2654435761u + 1u)
    {
    }
    // Uniform in [-1, 1).
    double next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t m_state;
};

int samplesOf(double seconds)
{
    return static_cast<int>(std::lround(seconds * rate));
}

// A soft attack and an exponential fall, with a short fade at the very end so no take clicks.
double envelope(int i, int n, double attackS, double decayS)
{
    const double t = static_cast<double>(i) / rate;
    const double attack = std::min(1.0, t / attackS);
    const double fade = std::min(1.0, (n - i) / (0.01 * rate));
    return attack * std::exp(-t / decayS) * fade;
}

// Two-pole resonator (a formant), normalised to unity gain near its centre.
class Resonator {
public:
    Resonator(double hz, double bandwidthHz) { tune(hz, bandwidthHz); }
    void tune(double hz, double bandwidthHz)
    {
        const double r = std::exp(-std::numbers::pi * bandwidthHz / rate);
        m_a1 = 2 * r * std::cos(twoPi * hz / rate);
        m_a2 = -r * r;
        m_gain = 1 - r;
    }
    double operator()(double x)
    {
        const double y = m_gain * x + m_a1 * m_y1 + m_a2 * m_y2;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    double m_a1 = 0, m_a2 = 0, m_gain = 0, m_y1 = 0, m_y2 = 0;
};

class LowPass {
public:
    explicit LowPass(double hz)
        : m_k(1 - std::exp(-twoPi * hz / rate))
    {
    }
    double operator()(double x) { return m_y += (x - m_y) * m_k; }

private:
    double m_k;
    double m_y = 0;
};

// A rounded tone gliding from one pitch to another.
Samples boop(int take)
{
    const double base = 470 + 55 * take;
    const int n = samplesOf(0.16);
    Samples out(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / n;
        const double hz = base * (1.3 - 0.45 * std::sqrt(x));
        phase += twoPi * hz / rate;
        out[static_cast<std::size_t>(i)] = (std::sin(phase) + 0.18 * std::sin(2 * phase)) * envelope(i, n, 0.006, 0.07);
    }
    return out;
}

// A soft paw on a cushion: low-passed noise over a small thump.
Samples pat(int take)
{
    Noise noise(100 + take);
    LowPass soft(700 + 120 * take);
    const int n = samplesOf(0.12);
    Samples out(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        phase += twoPi * (150 - 40.0 * i / n + 10 * take) / rate;
        out[static_cast<std::size_t>(i)]
            = (0.9 * soft(noise.next()) + 0.5 * std::sin(phase)) * envelope(i, n, 0.002, 0.025);
    }
    return out;
}

// A bubble popping: a quick upward sweep with a fast fall.
Samples pop(int take)
{
    const int n = samplesOf(0.09);
    const double from = 320 + 40 * take;
    Samples out(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / n;
        phase += twoPi * from * (1 + 2.2 * std::min(1.0, x * 2.5)) / rate;
        out[static_cast<std::size_t>(i)] = std::sin(phase) * envelope(i, n, 0.002, 0.03);
    }
    return out;
}

// A small squeak: high, rising then settling, with a quick vibrato.
Samples squeak(int take, double base)
{
    const int n = samplesOf(0.13);
    Samples out(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / n;
        const double contour = 1 + 0.35 * std::sin(std::numbers::pi * std::min(1.0, x * 1.4));
        const double vibrato = 1 + 0.02 * std::sin(twoPi * 18 * i / rate);
        phase += twoPi * base * (1 + 0.06 * take) * contour * vibrato / rate;
        out[static_cast<std::size_t>(i)]
            = (std::sin(phase) + 0.12 * std::sin(2 * phase)) * envelope(i, n, 0.01, 0.08);
    }
    return out;
}

// A little bell: two inharmonic partials with a long fall.
Samples chime(int take)
{
    const double base = take == 0 ? 1318.5 : 1568.0;
    const int n = samplesOf(0.7);
    Samples out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        out[static_cast<std::size_t>(i)] = (std::sin(twoPi * base * t) + 0.35 * std::sin(twoPi * base * 2.76 * t)
                                               * std::exp(-t / 0.08))
            * envelope(i, n, 0.003, 0.22);
    }
    return out;
}

// A voiced buzz through one formant; vowel colours the takes. Babble pitches it.
Samples blip(int take)
{
    constexpr std::array<double, 4> formants { 700, 950, 560, 1200 };
    Resonator formant(formants[static_cast<std::size_t>(take % 4)], 160);
    const int n = samplesOf(0.085);
    Samples out(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / n;
        phase += twoPi * 330 * (1.04 - 0.08 * x) / rate;
        double buzz = 0;
        for (int k = 1; k <= 6; ++k)
            buzz += std::sin(k * phase) / k;
        out[static_cast<std::size_t>(i)] = (0.35 * buzz + 6 * formant(buzz)) * envelope(i, n, 0.008, 0.05);
    }
    return out;
}

// A yawn: the mouth opens and closes on a falling voice, with breath under it.
Samples yawn(int take)
{
    Noise noise(300 + take);
    LowPass breathFilter(1200);
    Resonator first(500, 120);
    Resonator second(1100, 200);
    const int n = samplesOf(1.15 + 0.15 * take);
    const double base = 360 + 30 * take;
    Samples out(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / n;
        const double open = std::sin(std::numbers::pi * x);
        first.tune(450 + 450 * open, 120);
        second.tune(1000 + 500 * open, 200);
        const double hz = base * (1.1 + 0.15 * std::sin(std::numbers::pi * std::min(1.0, x * 2.5)) - 0.55 * x);
        phase += twoPi * hz / rate;
        double buzz = 0;
        for (int k = 1; k <= 6; ++k)
            buzz += std::sin(k * phase) / (k * k);
        const double voice = 5 * first(buzz) + 2.5 * second(buzz);
        const double breath = breathFilter(noise.next()) * 0.5;
        const double swell = std::pow(open, 0.7) * std::min(1.0, (n - i) / (0.05 * rate));
        out[static_cast<std::size_t>(i)] = (voice + breath) * swell;
    }
    return out;
}

// A snore: a slow breath in with a low flutter, then a sigh out.
Samples snore(int take)
{
    Noise noise(500 + take);
    LowPass rumbleFilter(260);
    LowPass sighFilter(900);
    const int n = samplesOf(1.3 + 0.2 * take);
    const double flutterHz = 28 + 4 * take;
    Samples out(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / n;
        phase += twoPi * flutterHz / rate;
        const double flutter = std::pow((std::sin(phase) + 1) / 2, 3);
        const double inhale = x < 0.55 ? std::sin(std::numbers::pi * x / 0.55) : 0.0;
        const double exhale = x >= 0.55 ? std::sin(std::numbers::pi * (x - 0.55) / 0.45) : 0.0;
        const double e = noise.next();
        out[static_cast<std::size_t>(i)]
            = inhale * flutter * rumbleFilter(e) * 4 + exhale * 0.35 * sighFilter(e) * std::min(1.0, (n - i) / 220.0);
    }
    return out;
}

struct SampleSpec {
    const char* name;
    int takes;
    std::function<Samples(int)> make;
};

const std::vector<SampleSpec>& catalogue()
{
    static const std::vector<SampleSpec> specs {
        { "boop", 3, boop },
        { "pat", 3, pat },
        { "pop", 3, pop },
        { "squeak", 2, [](int take) { return squeak(take, 1350); } },
        { "chime", 2, chime },
        { "blip", 4, blip },
        { "yawn", 2, yawn },
        { "snore", 2, snore },
        // The tiny voice's own squeak, played at its own pitch whatever the style.
        { "tiny_squeak", 2, [](int take) { return squeak(take, 2100); } },
    };
    return specs;
}

void normalise(Samples& samples)
{
    double top = 1e-9;
    for (const double s : samples)
        top = std::max(top, std::abs(s));
    for (double& s : samples)
        s *= peakLevel / top;
}

void putLe(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool writeWav(const std::filesystem::path& path, const Samples& samples)
{
    std::ofstream out(path, std::ios::binary);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    putLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4); // format chunk size
    putLe(out, 1, 2); // PCM
    putLe(out, 1, 2); // mono
    putLe(out, rate, 4);
    putLe(out, rate * 2, 4); // bytes a second
    putLe(out, 2, 2); // block align
    putLe(out, 16, 2); // bits a sample
    out.write("data", 4);
    putLe(out, dataBytes, 4);
    for (const double s : samples) {
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767));
        putLe(out, static_cast<std::uint16_t>(value), 2);
    }
    return static_cast<bool>(out);
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: sound_gen <recipes source> <output folder>\n";
        return 2;
    }
    const std::filesystem::path recipes(argv[1]);
    const std::filesystem::path folder(argv[2]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "sound_gen: cannot create " << folder << ": " << error.message() << "\n";
        return 1;
    }

    std::string index = "{\n";
    const auto& specs = catalogue();
    for (std::size_t s = 0; s < specs.size(); ++s) {
        const SampleSpec& spec = specs[s];
        for (int take = 0; take < spec.takes; ++take) {
            Samples samples = spec.make(take);
            normalise(samples);
            const auto path = folder / (std::string(spec.name) + "_" + std::to_string(take) + ".wav");
            if (!writeWav(path, samples)) {
                std::cerr << "sound_gen: cannot write " << path << "\n";
                return 1;
            }
        }
        index += "  \"" + std::string(spec.name) + "\": " + std::to_string(spec.takes)
            + (s + 1 < specs.size() ? ",\n" : "\n");
    }
    index += "}\n";

    std::ofstream(folder / "index.json") << index;
    std::filesystem::copy_file(recipes, folder / "recipes.json", std::filesystem::copy_options::overwrite_existing,
        error);
    if (error) {
        std::cerr << "sound_gen: cannot copy " << recipes << ": " << error.message() << "\n";
        return 1;
    }
    return 0;
}

#include "toolkit/neu_quant.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace pemmo {

namespace {

// Learning runs in this many steps; rate and radius shrink after each.
constexpr int learningSteps = 100;
constexpr double startRate = 1.0;
// Neighbours along the line that move with the winner at first.
constexpr double startRadius = NeuQuant::colourCount / 8.0;
// The radius loses 1/30 of itself per step.
constexpr double radiusDecay = 30.0;
// Frequencies follow the wins with this weight; the bias grows by gamma times the
// shortfall of a neuron's frequency below the fair share.
constexpr double frequencyWeight = 1.0 / 1024.0;
constexpr double biasGain = 1024.0;
constexpr double fairShare = 1.0 / NeuQuant::colourCount;
// Sample strides: primes, so that walking the picture with one of them (when it does
// not divide the pixel count) visits pixels spread all over it.
constexpr std::array<int, 4> primes { 499, 491, 487, 503 };
// Below this many pixels every pixel is learnt from, in order.
constexpr int smallPicture = 3 * 503;

std::size_t strideFor(std::size_t pixels)
{
    if (pixels < smallPicture)
        return 1;
    for (const int prime : primes)
        if (pixels % prime != 0)
            return static_cast<std::size_t>(prime);
    return static_cast<std::size_t>(primes.back()) + 2;
}

std::uint8_t channel(double value)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

int cityBlock(const PaletteColour& c, int r, int g, int b)
{
    return std::abs(c.r - r) + std::abs(c.g - g) + std::abs(c.b - b);
}

}

NeuQuant::NeuQuant(std::span<const std::uint8_t> rgba, int sampleFactor)
{
    for (int i = 0; i < colourCount; ++i) {
        const double grey = 255.0 * i / (colourCount - 1);
        m_neurons[i] = Neuron { grey, grey, grey, fairShare };
    }
    learn(rgba, std::clamp(sampleFactor, minSampleFactor, maxSampleFactor));
    freeze();
}

void NeuQuant::learn(std::span<const std::uint8_t> rgba, int sampleFactor)
{
    const std::size_t pixels = rgba.size() / 4;
    if (pixels == 0)
        return;
    const std::size_t stride = strideFor(pixels);
    const int factor = pixels < smallPicture ? 1 : sampleFactor;
    const std::size_t samples = pixels / static_cast<std::size_t>(factor);
    const std::size_t perStep = std::max<std::size_t>(1, samples / learningSteps);
    // Sparse sampling learns faster per sample, so its rate decays more slowly.
    const double rateDecay = 30.0 + (factor - 1) / 3.0;

    double rate = startRate;
    double radius = startRadius;
    std::size_t at = 0;
    for (std::size_t n = 0; n < samples; ++n) {
        const std::uint8_t* p = rgba.data() + at * 4;
        const double r = p[0];
        const double g = p[1];
        const double b = p[2];
        const int winner = contest(r, g, b);
        const int reach = radius > 1.0 ? static_cast<int>(radius) : 0;
        pull(winner, reach, rate, r, g, b);
        at = (at + stride) % pixels;
        if ((n + 1) % perStep == 0) {
            rate -= rate / rateDecay;
            radius -= radius / radiusDecay;
        }
    }
}

int NeuQuant::contest(double r, double g, double b)
{
    double nearest = std::numeric_limits<double>::max();
    double nearestBiased = std::numeric_limits<double>::max();
    int winner = 0;
    int biasedWinner = 0;
    for (int i = 0; i < colourCount; ++i) {
        Neuron& n = m_neurons[i];
        const double distance = std::abs(n.r - r) + std::abs(n.g - g) + std::abs(n.b - b);
        if (distance < nearest) {
            nearest = distance;
            winner = i;
        }
        const double biased = distance - biasGain * (fairShare - n.frequency);
        if (biased < nearestBiased) {
            nearestBiased = biased;
            biasedWinner = i;
        }
        n.frequency -= frequencyWeight * n.frequency;
    }
    m_neurons[winner].frequency += frequencyWeight;
    return biasedWinner;
}

void NeuQuant::pull(int winner, int radius, double rate, double r, double g, double b)
{
    const auto move = [&](Neuron& n, double amount) {
        n.r += amount * (r - n.r);
        n.g += amount * (g - n.g);
        n.b += amount * (b - n.b);
    };
    move(m_neurons[winner], rate);
    if (radius == 0)
        return;
    const double square = static_cast<double>(radius) * radius;
    const int low = std::max(winner - radius + 1, 0);
    const int high = std::min(winner + radius, colourCount);
    for (int j = low; j < high; ++j) {
        if (j == winner)
            continue;
        const double d = j - winner;
        move(m_neurons[j], rate * (square - d * d) / square);
    }
}

void NeuQuant::freeze()
{
    for (int i = 0; i < colourCount; ++i)
        m_palette[i] = PaletteColour { channel(m_neurons[i].r), channel(m_neurons[i].g), channel(m_neurons[i].b) };
    std::iota(m_byGreen.begin(), m_byGreen.end(), 0);
    std::stable_sort(m_byGreen.begin(), m_byGreen.end(),
        [this](std::uint8_t a, std::uint8_t b) { return m_palette[a].g < m_palette[b].g; });
    int position = 0;
    for (int green = 0; green < colourCount; ++green) {
        while (position < colourCount && m_palette[m_byGreen[position]].g < green)
            ++position;
        m_greenStart[green] = position;
    }
}

std::uint8_t NeuQuant::indexOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) const
{
    // Walk outward from the entries of the same green; once the green difference alone
    // exceeds the best distance found, nothing further that way can be nearer.
    int best = std::numeric_limits<int>::max();
    std::uint8_t found = 0;
    int up = m_greenStart[g];
    int down = up - 1;
    while (up < colourCount || down >= 0) {
        if (up < colourCount) {
            const PaletteColour& c = m_palette[m_byGreen[up]];
            if (c.g - g >= best) {
                up = colourCount;
            } else {
                if (const int d = cityBlock(c, r, g, b); d < best) {
                    best = d;
                    found = m_byGreen[up];
                }
                ++up;
            }
        }
        if (down >= 0) {
            const PaletteColour& c = m_palette[m_byGreen[down]];
            if (g - c.g >= best) {
                down = -1;
            } else {
                if (const int d = cityBlock(c, r, g, b); d < best) {
                    best = d;
                    found = m_byGreen[down];
                }
                --down;
            }
        }
    }
    return found;
}

void NeuQuant::map(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> indices) const
{
    // Pictures repeat their colours; a small table of recent answers saves most searches.
    constexpr std::size_t memoSize = 4096;
    std::array<std::uint32_t, memoSize> keys;
    keys.fill(0xFFFFFFFFu);
    std::array<std::uint8_t, memoSize> values {};
    const std::size_t pixels = std::min(rgba.size() / 4, indices.size());
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = rgba.data() + i * 4;
        const std::uint32_t key = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        const std::size_t slot = (key * 2'654'435'761u) >> 20 & (memoSize - 1);
        if (keys[slot] != key) {
            keys[slot] = key;
            values[slot] = indexOf(p[0], p[1], p[2]);
        }
        indices[i] = values[slot];
    }
}

}

#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pemmo {

// A colour of a palette.
struct PaletteColour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const PaletteColour&) const = default;
};

// A 256-colour palette learnt from one picture by a self-organising map (A. Dekker,
// "Kohonen neural networks for optimal colour quantization", 1994, known as NeuQuant):
// the neurons start on the grey line and are pulled toward sampled pixels, the winner
// and its neighbours along the line by a rate and a radius that shrink as learning
// goes on. A bias keeps every neuron in use. The sample factor (1 to 30) sets how
// many pixels are looked at: 1 every one, 10 every tenth. Alpha is ignored.
class NeuQuant {
public:
    static constexpr int colourCount = 256;
    static constexpr int minSampleFactor = 1;
    static constexpr int maxSampleFactor = 30;

    // `rgba`: 4 bytes a pixel (red, green, blue, alpha). A factor outside 1..30 is
    // clamped into it.
    NeuQuant(std::span<const std::uint8_t> rgba, int sampleFactor);

    [[nodiscard]] const std::array<PaletteColour, colourCount>& palette() const { return m_palette; }
    // The palette entry nearest to the colour (city-block distance).
    [[nodiscard]] std::uint8_t indexOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
    // One index a pixel of `rgba` into `indices`, which holds one byte a pixel.
    void map(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> indices) const;

private:
    struct Neuron {
        double r = 0;
        double g = 0;
        double b = 0;
        double frequency = 0;
    };

    void learn(std::span<const std::uint8_t> rgba, int sampleFactor);
    // The neuron to move for a colour, biased against the ones that win too often.
    int contest(double r, double g, double b);
    void pull(int winner, int radius, double rate, double r, double g, double b);
    void freeze();

    std::array<Neuron, colourCount> m_neurons {};
    std::array<PaletteColour, colourCount> m_palette {};
    // Palette indices ordered by green, and where each green value starts in that order.
    std::array<std::uint8_t, colourCount> m_byGreen {};
    std::array<int, colourCount> m_greenStart {};
};

}

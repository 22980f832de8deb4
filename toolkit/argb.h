#pragma once

#include <QColor>

#include <cstdint>

// Colours travel through the rig as 32-bit ARGB ints (alpha in the top byte).
namespace pemmo {

using Argb = std::uint32_t;

constexpr int alphaOf(Argb c) { return static_cast<int>((c >> 24) & 0xFF); }
constexpr int redOf(Argb c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int greenOf(Argb c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(Argb c) { return static_cast<int>(c & 0xFF); }

constexpr Argb argbOf(int a, int r, int g, int b)
{
    const auto byte = [](int v) { return static_cast<Argb>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// The colour with its alpha replaced (not multiplied) by `alpha` in 0..255.
constexpr Argb withAlpha(Argb c, int alpha)
{
    return argbOf(alpha, redOf(c), greenOf(c), blueOf(c));
}

// The colour with its alpha replaced by `opacity` in 0..1, rounded to the nearest step.
constexpr Argb withOpacity(Argb c, double opacity)
{
    const double o = opacity != opacity ? 0.0 : (opacity < 0 ? 0.0 : (opacity > 1 ? 1.0 : opacity));
    return withAlpha(c, static_cast<int>(o * 255.0 + 0.5));
}

inline QColor toQColor(Argb c)
{
    return QColor(redOf(c), greenOf(c), blueOf(c), alphaOf(c));
}

inline Argb fromQColor(const QColor& c)
{
    return static_cast<Argb>(c.rgba());
}

}

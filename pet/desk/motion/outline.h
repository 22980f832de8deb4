#pragma once

#include <QSizeF>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace pemmo {

class Canvas;

// The pet's silhouette seen from its deepest interior point: 96 radii, ray i at angle
// 2 pi i / 96 from +x toward +y (y down), in points. Measured once per pet size by painting
// the pet off screen; the leash uses it to put the collar on the body's edge.
class Outline {
public:
    static constexpr int rayCount = 96;
    // Measuring resolution bounds, pixels per side.
    static constexpr int minPixels = 16;
    static constexpr int maxPixels = 512;
    // Share of opaque pixels below which a drawing has no outline.
    static constexpr double minCover = 0.02;

    using Painter = std::function<void(Canvas&, QSizeF)>;

    // Paints with painter(canvas, size x size) at ceil(size) pixels per side (kept within
    // 16..512) and measures the result; nothing for a blank drawing or a size that is not a
    // positive finite number.
    [[nodiscard]] static std::optional<Outline> measure(const Painter& painter, double size);
    // Measures raw RGBA bytes (rows top to bottom, only alpha read) of a w x h image that
    // shows a square of side `size` points. Nothing when fewer than 2 % of the pixels are
    // opaque or the bytes do not cover the image.
    [[nodiscard]] static std::optional<Outline> fromRgba(std::span<const std::uint8_t> bytes, int w, int h, double size);

    // The silhouette's radius in the direction (dx, dy) from its centre, interpolated
    // between the two nearest rays.
    [[nodiscard]] double at(double dx, double dy) const;

    // Offset of the silhouette's centre from the middle of the painted square, points.
    [[nodiscard]] double dx() const { return m_dx; }
    [[nodiscard]] double dy() const { return m_dy; }
    [[nodiscard]] const std::array<double, rayCount>& radii() const { return m_radii; }

    bool operator==(const Outline&) const = default;

private:
    Outline() = default;

    double m_dx = 0.0;
    double m_dy = 0.0;
    std::array<double, rayCount> m_radii {};
};

}

/*
 * Converts desk points, rectangles and the pet's hot area to and from the maps sent over the host
 * channels, and maps audio kinds to their names and back. Reading is strict about coordinates,
 * since one bad number rejects the whole point or rectangle, but lenient about a hot area's shape,
 * which is dropped while its rectangle is kept.
 */
#include "pet/host_link/host_protocol.h"

#include <cmath>

namespace pemmo {

namespace {

std::optional<double> finiteNumber(const Value& value)
{
    const std::optional<double> number = value.asNumber();
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

// Indexed by the enum's numeric value, so the order must match AudioKind: "spoken" at index 2 is
// AudioKind::spoken.
constexpr std::array<std::string_view, 4> audioKindNames = { "none", "music", "spoken", "unknown" };

}

Value DeskPoint::toValue() const
{
    return ValueMap { { "x", x }, { "y", y } };
}

std::optional<DeskPoint> DeskPoint::fromValue(const Value& value)
{
    const std::optional<double> x = finiteNumber(value["x"]);
    const std::optional<double> y = finiteNumber(value["y"]);
    if (!x || !y)
        return std::nullopt;
    return DeskPoint { *x, *y };
}

Value DeskRect::toValue() const
{
    return ValueMap { { "x", x }, { "y", y }, { "w", w }, { "h", h } };
}

std::optional<DeskRect> DeskRect::fromValue(const Value& value)
{
    const std::optional<double> x = finiteNumber(value["x"]);
    const std::optional<double> y = finiteNumber(value["y"]);
    const std::optional<double> w = finiteNumber(value["w"]);
    const std::optional<double> h = finiteNumber(value["h"]);
    if (!x || !y || !w || !h)
        return std::nullopt;
    return DeskRect { *x, *y, *w, *h };
}

Value HotArea::toValue() const
{
    // An empty shape is sent as the bare rectangle with no "shape" key, which fromValue reads back
    // as an empty shape.
    if (shape.empty())
        return rect.toValue();
    Float32s numbers;
    numbers.reserve(shape.size() * 4);
    for (const DeskRect& part : shape) {
        for (const double number : { part.x, part.y, part.w, part.h })
            numbers.push_back(static_cast<float>(number));
    }
    return ValueMap { { "x", rect.x }, { "y", rect.y }, { "w", rect.w }, { "h", rect.h }, { "shape", std::move(numbers) } };
}

std::optional<HotArea> HotArea::fromValue(const Value& value)
{
    const std::optional<DeskRect> rect = DeskRect::fromValue(value);
    if (!rect)
        return std::nullopt;
    HotArea area { *rect, {} };
    const Float32s* numbers = value["shape"].asFloat32s();
    // Four floats make one rectangle, so 10 floats are refused, and 16,384 (4096 rectangles) is
    // the longest array read.
    if (!numbers || numbers->size() % 4 != 0 || numbers->size() / 4 > mostShapeRects)
        return area;
    for (std::size_t i = 0; i < numbers->size(); i += 4) {
        const DeskRect part { (*numbers)[i], (*numbers)[i + 1], (*numbers)[i + 2], (*numbers)[i + 3] };
        if (!std::isfinite(part.x) || !std::isfinite(part.y) || !std::isfinite(part.w) || !std::isfinite(part.h)
            || part.w < 0 || part.h < 0) {
            // Drops the parts already read too, so a shape is kept whole or not at all; zero
            // widths and heights pass.
            area.shape.clear();
            return area;
        }
        area.shape.push_back(part);
    }
    return area;
}

std::string_view audioKindName(AudioKind kind)
{
    return audioKindNames[static_cast<std::size_t>(kind)];
}

AudioKind audioKindNamed(std::string_view name)
{
    for (std::size_t i = 0; i < audioKindNames.size(); ++i) {
        if (audioKindNames[i] == name)
            return static_cast<AudioKind>(i);
    }
    return AudioKind::unknown;
}

}

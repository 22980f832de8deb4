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

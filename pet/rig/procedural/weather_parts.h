#pragma once

#include "pet/rig/part.h"

#include <QPainterPath>

namespace pemmo {

// True when the frame is painted on the floating surface and its effect shows the sky:
// the floating pet carries no weather with it, only its Z's, notes and speech bubbles.
[[nodiscard]] bool skipWeather(const PartContext& context);
// Whether the frame has weather to show, behind or in front.
[[nodiscard]] bool showsWeather(const PartContext& context);

// The ambient effect's washes and soft shapes behind the whole pet: fog, sunshine, stars.
// Drawn on the plain canvas, so face scale, stretch and tilt leave them alone.
class WeatherBehindPart final : public PartRenderer {
public:
    [[nodiscard]] PartLayer layer() const override { return PartLayer::scene; }
    [[nodiscard]] ChannelSet channels() const override { return {}; }
    void paint(const PartContext& context) const override;
    // Only for the effects it draws: a pet asleep under its Z's draws nothing behind it.
    [[nodiscard]] bool shows(const PartContext& context) const override;
};

// What falls or floats in front of the pet: rain, storms, snow, clouds, and the Z's, notes
// and speech bubbles of sleep and sound, faded by the ambient energy.
class WeatherFrontPart final : public PartRenderer {
public:
    [[nodiscard]] PartLayer layer() const override { return PartLayer::scene; }
    [[nodiscard]] ChannelSet channels() const override { return {}; }
    void paint(const PartContext& context) const override;
    // Only for the effects it draws, and sleep and sound only while their energy shows.
    [[nodiscard]] bool shows(const PartContext& context) const override;

private:
    void paintRain(const PartContext& context, bool storm) const;
    void paintSnow(const PartContext& context) const;
    void paintClouds(const PartContext& context) const;
    void paintGlyphs(const PartContext& context) const;

    // Scratch only: rebuilt every frame, kept so that a steady frame allocates nothing.
    mutable QPainterPath m_path;
};

}

#pragma once

#include <functional>
#include <optional>

namespace pemmo {

// GNOME's notification banners switch (org.gnome.desktop.notifications show-banners),
// read through GSettings. It is built as a module of its own (gnomeBannersModule), so
// GLib's settings, D-Bus and dconf libraries and their three threads are loaded only
// under GNOME, where the switch means something.
class GnomeBanners {
public:
    virtual ~GnomeBanners() = default;

    // Banners shown; none where the schema is not installed.
    virtual std::optional<bool> shown() const = 0;
};

// The module's file, and its one entry point: a function that makes the switch, which the
// caller owns; `changed` hears each new value, on the thread that made it.
inline constexpr char gnomeBannersModule[] = "pemmo-gnome-banners.so";
inline constexpr char gnomeBannersEntry[] = "pemmoMakeGnomeBanners";
using BannersChanged = std::function<void(bool shown)>;
using MakeGnomeBanners = GnomeBanners* (*)(BannersChanged);

}

/*
 * Lists Qt's screens as full and available areas, with the primary one moved to the front.
 */
#include "host/screen_source.h"

#include <QGuiApplication>
#include <QScreen>

namespace pemmo {

std::vector<ScreenArea> QtScreenSource::screens() const
{
    std::vector<ScreenArea> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        areas.push_back({ QRectF(primary->geometry()), QRectF(primary->availableGeometry()) });
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Skips the primary, already added; with no primary the pointer is null and no screen is
        // skipped.
        if (screen != primary)
            areas.push_back({ QRectF(screen->geometry()), QRectF(screen->availableGeometry()) });
    }
    return areas;
}

}

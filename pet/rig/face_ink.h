#pragma once

#include "toolkit/argb.h"

namespace pemmo {

class Canvas;
struct EyeConfig;
struct EyeStyleSpec;
struct FaceFrame;

// The inks of the marks drawn on a face (mouth, closed-eye creases, squint carets, lid
// edges) and the tones of a plain body: one line and one light for every pet.
namespace face_ink {

// Marks stand out from the face they are drawn on by at least this contrast ratio.
inline constexpr double markContrast = 3.0;
inline constexpr Argb darkInk = 0xFF101010;
inline constexpr Argb lightInk = 0xFFF0F0F0;

// The desktops a pet must show on: a dark one and a light one. A body's edge stands out
// from each by at least `edgeContrast` (its mass carries it at less than a mark drawn on
// the face needs): a body too dark for the dark one gets a light keyline round its line.
inline constexpr Argb darkDesk = 0xFF1E2127;
inline constexpr Argb lightDesk = 0xFFECEEF1;
inline constexpr double edgeContrast = 2.0;

// The contrast ratio of two colours (WCAG 2.0: (L1 + 0.05) / (L2 + 0.05), the lighter
// over the darker), 1 to 21; alpha plays no part.
[[nodiscard]] double contrastRatio(Argb a, Argb b);

// A plain body's colours lit from the upper left, and its line: the body colour darkened;
// outside the line, a body too dark for a dark desktop has a keyline of its colour
// lightened (0 for none).
struct BodyTones {
    Argb light = 0;
    Argb base = 0;
    Argb shade = 0;
    Argb line = 0;
    Argb keyline = 0;

    bool operator==(const BodyTones&) const = default;
};
[[nodiscard]] BodyTones bodyTones(Argb face);

// The keyline of a style's plain body: a glowing style's own rim colour where that stands
// out from a dark desktop, else the body's own (none for a body that stands out itself).
[[nodiscard]] Argb keylineOf(const EyeConfig& config, const EyeStyleSpec& spec);

// The face colour the marks are drawn on: the settings' face colour, or the background
// when it is 0.
[[nodiscard]] Argb faceOf(const EyeConfig& config);
// The pet's line: a painted body's own (the style's rim colour), else the plain body's.
[[nodiscard]] Argb lineOf(const EyeConfig& config, const EyeStyleSpec& spec);
// The ink of a face's marks (`MouthPainter::inkFor`): the rim colour, else the line, else
// a dark or light ink.
[[nodiscard]] Argb marksOf(const EyeConfig& config, const EyeStyleSpec& spec);

// How a closed or squinting eye is drawn: a crease in the marks' ink, as heavy as the open
// eye's outline and never thinner than `minWidth`: a share of the pet's own size, and at
// least two device pixels however small the pet is shown.
struct Crease {
    Argb ink = darkInk;
    double minWidth = 0.0;

    bool operator==(const Crease&) const = default;

    // The crease's width for an eye whose open outline is `outline` wide.
    [[nodiscard]] double widthOver(double outline) const { return outline > minWidth ? outline : minWidth; }
};
// The crease of an eye drawn on `canvas` as it stands now.
[[nodiscard]] Crease creaseOf(const EyeConfig& config, const EyeStyleSpec& spec, const FaceFrame& frame,
    const Canvas& canvas);
// Whether that crease keeps its least width in device pixels rather than as a share of
// the pet's size: then it is as wide as it is only where drawn as finely as `canvas` draws.
[[nodiscard]] bool creaseHeldInPixels(const EyeStyleSpec& spec, const FaceFrame& frame, const Canvas& canvas);

}

}

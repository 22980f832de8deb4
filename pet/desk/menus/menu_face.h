#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace pemmo {

struct EyeConfig;

namespace menu_face {

// Side of the face picture, pixels; the host shows it at 18 x 18 points.
inline constexpr int side = 44;
// The canvas the face is drawn on before it is cropped: twice the picture, so that the
// crop is made smaller by about half, and the painted styles are not asked for their
// pictures larger than the pet on the desk shows them.
inline constexpr int canvasSide = 2 * side;
// Pixels at or below this alpha count as empty.
inline constexpr int emptyAlpha = 8;

// The pet's face with its mouth, cropped to what was drawn and fitted into 44 x 44,
// as PNG bytes; none when nothing was drawn or the encoding failed.
[[nodiscard]] std::optional<QByteArray> menuFace(const EyeConfig& settings);
// The cropping and fitting step on a drawn picture.
[[nodiscard]] std::optional<QImage> fitted(const QImage& drawn);

}

}

#pragma once

#include <QImage>
#include <QRectF>

#include <functional>
#include <string>
#include <vector>

namespace pemmo {

class Canvas;

// One picture the generator writes: its asset path, its size in pixels and what to paint.
// `area` is the part of the body picture the picture shows, in the body picture's pixels:
// a piece's bounds, or the whole picture; `paint` draws in body-picture coordinates.
struct PictureRecipe {
    std::string asset;
    QRectF area;
    std::function<void(Canvas&)> paint;
};

// The pictures of every family painted so far.
std::vector<PictureRecipe> chickPictures();

// Paints a recipe into a transparent picture of the area's size.
QImage paintPicture(const PictureRecipe& recipe);

}

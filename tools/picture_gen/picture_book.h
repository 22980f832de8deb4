#pragma once

#include <QImage>
#include <QRectF>

#include <functional>
#include <string>
#include <vector>

namespace pemmo {

class Canvas;
struct TexturePart;
struct TextureSpec;

// One picture the generator writes: its asset path, its size in pixels and what to paint.
// `area` is the part of the body picture the picture shows, in the body picture's pixels:
// a piece's bounds, or the whole picture; `paint` draws in body-picture coordinates.
struct PictureRecipe {
    std::string asset;
    QRectF area;
    std::function<void(Canvas&)> paint;
};

using PictureBook = std::vector<PictureRecipe>;
using Painting = std::function<void(Canvas&)>;

// A whole-body picture at the size its texture spec gives.
void addBody(PictureBook& book, const TextureSpec& texture, Painting paint);
// A piece's picture, showing its bounds on the body picture.
void addPiece(PictureBook& book, const TexturePart& piece, Painting paint);

// Paints a drawing of the left side as its right-hand twin, mirrored about x = `middle`.
void paintTwin(Canvas& canvas, double middle, const Painting& paintLeft);
// The right-hand twin of a drawing of the left side, as a painting of its own.
Painting twinOf(double middle, Painting paintLeft);
// Paints a drawing of the left side and its right-hand twin.
void paintBothSides(Canvas& canvas, double middle, const Painting& paintLeft);

// The pictures of each family.
PictureBook chickPictures();
PictureBook marmaladePictures();
PictureBook twinklePictures();
PictureBook puffPictures();
PictureBook valentinePictures();
PictureBook booPictures();
PictureBook dropletPictures();
PictureBook dinoPictures();
PictureBook bumblePictures();
PictureBook cactusPictures();
PictureBook leafPictures();
PictureBook auberginePictures();
PictureBook crescentPictures();
PictureBook gemPictures();
PictureBook mallowPictures();
PictureBook onigiriPictures();
PictureBook peanutPictures();
PictureBook pinePictures();
PictureBook saucerPictures();
PictureBook toastPictures();

// Paints a recipe into a transparent picture of the area's size.
QImage paintPicture(const PictureRecipe& recipe);

}

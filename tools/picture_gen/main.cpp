// Paints the body pictures and texture pieces of the painted styles and writes them as
// PNG files under <output root>/<asset path>. The pictures are drawn from shapes and
// gradients only, so a build always makes the same files.
//
// Usage: picture_gen <output root>

#include "picture_book.h"

#include "pet/style/style_parts.h"
#include "toolkit/canvas.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <array>
#include <cstdio>
#include <iterator>

namespace pemmo {

void addBody(PictureBook& book, const TextureSpec& texture, Painting paint)
{
    book.push_back({ std::string(texture.asset), QRectF(0, 0, texture.width, texture.height), std::move(paint) });
}

void addPiece(PictureBook& book, const TexturePart& piece, Painting paint)
{
    book.push_back({ std::string(piece.asset), piece.bounds, std::move(paint) });
}

void paintTwin(Canvas& canvas, double middle, const Painting& paintLeft)
{
    const CanvasSave saved(canvas);
    canvas.translate(2 * middle, 0);
    canvas.scale(-1, 1);
    paintLeft(canvas);
}

Painting twinOf(double middle, Painting paintLeft)
{
    return [middle, left = std::move(paintLeft)](Canvas& canvas) { paintTwin(canvas, middle, left); };
}

void paintBothSides(Canvas& canvas, double middle, const Painting& paintLeft)
{
    paintLeft(canvas);
    paintTwin(canvas, middle, paintLeft);
}

QImage paintPicture(const PictureRecipe& recipe)
{
    const QSize size(qRound(recipe.area.width()), qRound(recipe.area.height()));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        Canvas canvas(painter);
        canvas.translate(-recipe.area.topLeft());
        recipe.paint(canvas);
    }
    painter.end();
    return image;
}

}

namespace {

// True when no pixel on the picture's border is painted: a piece cut off by its bounds
// would show a hard edge where it meets the body, and a mesh would smear its edge pixels.
bool clearBorder(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    for (int x = 0; x < w; ++x) {
        if (qAlpha(image.pixel(x, 0)) != 0 || qAlpha(image.pixel(x, h - 1)) != 0)
            return false;
    }
    for (int y = 0; y < h; ++y) {
        if (qAlpha(image.pixel(0, y)) != 0 || qAlpha(image.pixel(w - 1, y)) != 0)
            return false;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_gen <output root>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    pemmo::PictureBook book;
    constexpr std::array families { pemmo::auberginePictures, pemmo::booPictures, pemmo::bumblePictures,
        pemmo::cactusPictures, pemmo::chickPictures, pemmo::crescentPictures, pemmo::dinoPictures,
        pemmo::dropletPictures, pemmo::gemPictures, pemmo::leafPictures, pemmo::mallowPictures,
        pemmo::marmaladePictures, pemmo::onigiriPictures, pemmo::peanutPictures, pemmo::pinePictures,
        pemmo::puffPictures, pemmo::saucerPictures, pemmo::toastPictures, pemmo::twinklePictures,
        pemmo::valentinePictures };
    for (pemmo::PictureBook (*family)() : families) {
        pemmo::PictureBook pictures = family();
        std::move(pictures.begin(), pictures.end(), std::back_inserter(book));
    }
    int written = 0;
    for (const pemmo::PictureRecipe& recipe : book) {
        const QString path = QDir(root).filePath(QString::fromStdString(recipe.asset));
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            std::fprintf(stderr, "picture_gen: cannot make the folder of %s\n", qPrintable(path));
            return 1;
        }
        const QImage picture = pemmo::paintPicture(recipe);
        if (!clearBorder(picture)) {
            std::fprintf(stderr, "picture_gen: %s is cut off at its edge\n", recipe.asset.c_str());
            return 1;
        }
        if (!picture.save(path, "PNG")) {
            std::fprintf(stderr, "picture_gen: cannot write %s\n", qPrintable(path));
            return 1;
        }
        ++written;
    }
    std::printf("picture_gen: %d pictures\n", written);
    return 0;
}

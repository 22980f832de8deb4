// Paints the body pictures and texture pieces of the painted styles and writes them as
// PNG files under <output root>/<asset path>. The pictures are drawn from shapes and
// gradients only, so a build always makes the same files.
//
// Usage: picture_gen <output root>

#include "picture_book.h"

#include "toolkit/canvas.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cstdio>

namespace pemmo {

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

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_gen <output root>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    int written = 0;
    for (const pemmo::PictureRecipe& recipe : pemmo::chickPictures()) {
        const QString path = QDir(root).filePath(QString::fromStdString(recipe.asset));
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            std::fprintf(stderr, "picture_gen: cannot make the folder of %s\n", qPrintable(path));
            return 1;
        }
        if (!pemmo::paintPicture(recipe).save(path, "PNG")) {
            std::fprintf(stderr, "picture_gen: cannot write %s\n", qPrintable(path));
            return 1;
        }
        ++written;
    }
    std::printf("picture_gen: %d pictures\n", written);
    return 0;
}

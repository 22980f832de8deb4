#include "pet/desk/painting/desk_snapshot.h"

#include "pet/desk/painting/desk_scene.h"
#include "pet/rig/part_pictures.h"
#include "toolkit/canvas.h"

#include <QPainter>

namespace pemmo::desk_snapshot {

QImage picture(const EyeConfig& config, const EyeDrive& drive, int pixels, double side)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        Canvas canvas(painter);
        if (!(side > 0))
            side = pixels * squareShare;
        canvas.translate((pixels - side) / 2, (pixels - side) / 2);
        // Laid down from its parts' pictures, as the desk's first frame of a pet is.
        PartPictures pictures;
        DeskScene::paintPet(canvas, side, PetPicture { .config = config, .drive = drive, .pictures = &pictures });
    }
    painter.end();
    return image;
}

}

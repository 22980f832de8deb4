#include "pet/rig/custom_body_part.h"

#include "pet/custom/custom_store.h"
#include "pet/custom/shape_painter.h"
#include "pet/custom/shape_rig.h"

#include <cmath>

namespace pemmo {

void CustomBodyPart::paint(const PartContext& context) const
{
    if (const ShapeDoc* doc = CustomStore::instance().doc())
        paintDoc(context, *doc);
}

void CustomBodyPart::paintDoc(const PartContext& context, const ShapeDoc& doc) const
{
    if (doc.shapes.empty())
        return;
    const std::optional<QRectF> square = placement(doc, context.frame);
    if (!square)
        return;
    ShapeRig::poseInto(m_posed, doc, context.scene.time);
    ShapePainter::paint(context.canvas, *square, m_posed, m_path);
}

std::optional<QRectF> CustomBodyPart::placement(const ShapeDoc& doc, const FaceFrame& frame)
{
    const double marks = doc.eyeRight.x() - doc.eyeLeft.x();
    if (std::abs(marks) < 1.0)
        return std::nullopt;
    const double k = 2.0 * frame.eyeSpacing / marks;
    const double side = doc.canvas * k;
    if (!std::isfinite(side) || side <= 0.0)
        return std::nullopt;
    const QPointF topLeft = frame.headCentre() - (doc.eyeLeft + doc.eyeRight) / 2.0 * k;
    return QRectF(topLeft, QSizeF(side, side));
}

}

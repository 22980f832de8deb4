#include "pet/rig/custom_body_part.h"

#include "pet/custom/custom_store.h"
#include "pet/custom/shape_painter.h"
#include "pet/custom/shape_rig.h"
#include "pet/rig/eye_fit.h"
#include "pet/rig/face_ink.h"

#include <cmath>

namespace pemmo {

void CustomBodyPart::paint(const PartContext& context) const
{
    const ShapeDoc* doc = CustomStore::instance().doc();
    if (doc && paintDoc(context, *doc))
        return;
    const FaceFrame& frame = context.frame;
    const QPointF centre = frame.headCentre() + QPointF(0, eye_fit::bodyDrop * frame.unit);
    m_path.clear();
    m_path.addEllipse(centre, frame.bodyRadius, frame.bodyRadius);
    m_standIn.paint(context.canvas, m_path, face_ink::faceOf(context.config), centre, frame.bodyRadius);
}

bool CustomBodyPart::paintDoc(const PartContext& context, const ShapeDoc& doc) const
{
    if (doc.shapes.empty())
        return false;
    const std::optional<QRectF> square = placement(doc, context.frame);
    if (!square)
        return false;
    ShapeRig::poseInto(m_posed, doc, context.scene.time);
    ShapePainter::paint(context.canvas, *square, m_posed, m_path);
    return true;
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

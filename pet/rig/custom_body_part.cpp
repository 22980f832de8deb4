/*
 * Draws the open custom document in place of the head, or a plain round body when there is none
 * that can be drawn and placed. A figure whose shapes hold still goes out as one sprite in canvas
 * units, and only its placing changes as it bobs; a swinging one is posed and traced for the scene
 * time on each paint. Both ways start from the same placement square, and both report their
 * drawing time to the store, whose verdict on whether the document is drawable decides what the
 * next call shows.
 */
#include "pet/rig/custom_body_part.h"

#include "pet/custom/custom_store.h"
#include "pet/custom/shape_painter.h"
#include "pet/custom/shape_rig.h"
#include "pet/rig/eye_fit.h"
#include "pet/rig/face_ink.h"
#include "toolkit/canvas.h"

#include <QElapsedTimer>

#include <array>
#include <cmath>

namespace pemmo {

namespace {

// The open document when it is drawn: null while there is none, and for one whose drawing
// would cost past the bounds, for which the plain body stands in.
QElapsedTimer startedTimer()
{
    QElapsedTimer timer;
    timer.start();
    return timer;
}

const ShapeDoc* shownDoc()
{
    CustomStore& store = CustomStore::instance();
    const ShapeDoc* doc = store.doc();
    return doc && store.isDrawable() ? doc : nullptr;
}

}

void CustomBodyPart::paint(const PartContext& context) const
{
    const ShapeDoc* doc = shownDoc();
    if (doc && stillDoc(context.frame) == doc) {
        paintSprite(context, 0);
        return;
    }
    if (doc) {
        const QElapsedTimer drawing = startedTimer();
        const bool drawn = paintDoc(context, *doc);
        CustomStore::instance().drawingTook(drawing.elapsed());
        if (drawn)
            return;
    }
    const FaceFrame& frame = context.frame;
    // The body's centre lies below the head centre by the same drop that eye_fit subtracts when it
    // tests whether the eyes fit.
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

std::optional<QRectF> CustomBodyPart::inkBox(const PartContext& context) const
{
    const ShapeDoc* doc = shownDoc();
    if (!doc || doc->shapes.empty())
        return std::nullopt;
    const std::optional<QRectF> square = placement(*doc, context.frame);
    if (!square)
        return std::nullopt;
    if (stillDoc(context.frame)) {
        const double bob = ShapeRig::bob(doc->canvas, context.scene.time) * square->width() / doc->canvas;
        return ShapePainter::inkBounds(square->translated(0, bob), *doc, m_path);
    }
    ShapeRig::poseInto(m_posed, *doc, context.scene.time);
    return ShapePainter::inkBounds(*square, m_posed, m_path);
}

const ShapeDoc* CustomBodyPart::stillDoc(const FaceFrame& frame) const
{
    CustomStore& store = CustomStore::instance();
    const ShapeDoc* doc = shownDoc();
    if (!doc || doc->shapes.empty() || !placement(*doc, frame))
        return nullptr;
    // The answers below depend on the document alone, so they are kept until its number changes;
    // placement depends on the frame and is tested on each call above.
    if (m_stillOf != store.docNumber()) {
        m_stillOf = store.docNumber();
        bool swings = false;
        double covered = 0;
        SpriteKey key;
        for (const CustomShape& shape : doc->shapes) {
            swings = swings || ShapeRig::motionOf(shape.role).swing != 0.0;
            const QRectF box = shape.bounds();
            const double stroke = shape.stroke ? shape.strokeWidth : 0.0;
            covered += (box.width() + stroke) * (box.height() + stroke);
            key.add(static_cast<std::uint64_t>(shape.style)).add(static_cast<std::uint64_t>(shape.fill));
            // One past the largest 32-bit value, so a shape without a stroke never shares a key
            // entry with a 32-bit stroke colour.
            key.add(shape.stroke ? static_cast<std::uint64_t>(*shape.stroke) : std::uint64_t { 1 } << 32);
            // The point count marks where one shape ends, so the same points split differently
            // between shapes feed the key differently.
            key.add(shape.strokeWidth).add(static_cast<std::uint64_t>(shape.points.size()));
            for (const QPointF& point : shape.points)
                key.add(point.x()).add(point.y());
        }
        const double canvas = doc->canvas;
        // Overlapping boxes count each time: on a canvas of 100 the bound is 40000, so five
        // swinging shapes with boxes of 100 by 100 (50000) are held. A figure without swing is
        // never held, only still.
        m_held = swings
            && (covered > mostCoveredCanvases * canvas * canvas || store.work().total > longestSwingingOutlines);
        m_still = !swings || m_held;
        m_key = key.add(static_cast<std::uint64_t>(doc->canvas)).value();
        const QRectF whole(0, 0, canvas, canvas);
        // Grown by a unit, so that the picture of a figure of no area is not empty.
        m_ink = ShapePainter::inkBounds(whole, *doc, m_path).value_or(QRectF()).adjusted(-1, -1, 1, 1);
    }
    return m_still ? doc : nullptr;
}

int CustomBodyPart::sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const
{
    const ShapeDoc* doc = stillDoc(context.frame);
    if (!doc)
        return 0;
    // Safe to dereference, since stillDoc returns null for a document that cannot be placed in
    // this frame.
    const QRectF square = *placement(*doc, context.frame);
    const double k = square.width() / doc->canvas;
    const QPointF at = square.topLeft() + QPointF(0, ShapeRig::bob(doc->canvas, context.scene.time) * k);
    out[0] = PartSprite { .place = QTransform(k, 0, 0, k, at.x(), at.y()),
        .bounds = m_ink,
        .key = m_key,
        .unplaced = true,
        .ofPaths = true,
        .leastFineness = m_held ? leastStillFineness : 0.0 };
    return 1;
}

void CustomBodyPart::paintSprite(const PartContext& context, int index) const
{
    std::array<PartSprite, maxSprites> sprites;
    const ShapeDoc* doc = stillDoc(context.frame);
    // The local array hides the method's name, hence the explicit this.
    if (index != 0 || !doc || this->sprites(context, sprites) == 0)
        return;
    paintStill(context.canvas, *doc, sprites[0].place * context.canvas.transform());
}

void CustomBodyPart::paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const
{
    (void)bend;
    if (const ShapeDoc* doc = stillDoc(context.frame); doc && index == 0)
        paintStill(context.canvas, *doc, ownToDevice);
}

void CustomBodyPart::paintStill(Canvas& canvas, const ShapeDoc& doc, const QTransform& toCanvas) const
{
    CustomStore& store = CustomStore::instance();
    const QElapsedTimer drawing = startedTimer();
    const CanvasSave saved(canvas);
    // Cancels the transform already on the canvas, so that toCanvas alone maps canvas units to the
    // device.
    canvas.concat(toCanvas * canvas.transform().inverted());
    for (const CustomShape& shape : doc.shapes) {
        // Past its time the drawing is given up, not finished: the plain body takes its place.
        if (drawing.elapsed() > store.longestDrawingMs())
            break;
        ShapePainter::paintShape(canvas, shape, m_path);
    }
    // Reported after a drawing cut short too, with the time that went past the limit.
    store.drawingTook(drawing.elapsed());
}

std::optional<QRectF> CustomBodyPart::placement(const ShapeDoc& doc, const FaceFrame& frame)
{
    const double marks = doc.eyeRight.x() - doc.eyeLeft.x();
    if (std::abs(marks) < 1.0)
        return std::nullopt;
    // The eyes lie one spacing either side of the head centre, so marks at 30 and 70 with a
    // spacing of 10 give k = 0.5, and a canvas of 100 gets a side of 50. Swapped marks make k
    // negative, and the side test below turns them away.
    const double k = 2.0 * frame.eyeSpacing / marks;
    const double side = doc.canvas * k;
    if (!std::isfinite(side) || side <= 0.0)
        return std::nullopt;
    const QPointF topLeft = frame.headCentre() - (doc.eyeLeft + doc.eyeRight) / 2.0 * k;
    return QRectF(topLeft, QSizeF(side, side));
}

}

#pragma once

#include "pet/custom/shape_doc.h"
#include "pet/rig/part.h"
#include "pet/rig/plain_body.h"

#include <QPainterPath>
#include <QRectF>

#include <cstdint>
#include <optional>

namespace pemmo {

// The user's own pet in the head slot of the custom rig: the open document, posed for
// the scene time, placed so that its eye marks lie where the rig draws the eyes. Until
// there is a document with a shape to draw, and for one too intricate to draw, a plain
// round body stands in, so the eyes never float on nothing.
class CustomBodyPart final : public PartRenderer {
public:
    // A figure with swinging shapes whose outlines, laid over one another, cover more than
    // this many canvases holds its shapes still and bobs as one: drawn anew every frame it
    // would cost many times an ordinary pet.
    static constexpr double mostCoveredCanvases = 4;
    // So does one whose outlines run longer than this many canvas widths (as
    // `DrawingWork::total` counts them): each new pose would take tens of milliseconds.
    static constexpr double longestSwingingOutlines = 64;
    // A figure held still is drawn once as a picture, at worst half as finely as the
    // device shows it, where a finer one would not fit; a figure that large is not one a
    // pet at desk size could show in detail anyway.
    static constexpr double leastStillFineness = 0.5;

    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override { return {}; }
    void paint(const PartContext& context) const override;
    // The open document's outlines' bounds, posed (or held still) and placed as `paint` draws
    // them, grown by their strokes: a document heavy to draw is measured without drawing it.
    // None for the stand-in body, which is cheap to draw.
    [[nodiscard]] std::optional<QRectF> inkBox(const PartContext& context) const override;
    // One sprite for a figure whose shapes hold still (none swings, or it is held still),
    // bobbing as a whole: its picture, drawn once, serves every frame. None for a figure
    // that swings, which is drawn where it lies, nor for the stand-in body.
    [[nodiscard]] int sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const override;
    void paintSprite(const PartContext& context, int index) const override;
    void paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const override;

    // Paints one given document for the frame; false, and nothing drawn, when it has no
    // shape to draw or cannot be placed.
    bool paintDoc(const PartContext& context, const ShapeDoc& doc) const;

    // The square the document's canvas fills: its eye marks' midpoint on the head
    // centre and their distance the rig's eye distance. Nothing when the marks are
    // under a unit apart or the right one lies left of the left one.
    [[nodiscard]] static std::optional<QRectF> placement(const ShapeDoc& doc, const FaceFrame& frame);

private:
    // The open document when its figure holds still and can be placed; null otherwise.
    [[nodiscard]] const ShapeDoc* stillDoc(const FaceFrame& frame) const;
    // Draws the still figure from its canvas units by `toCanvas` (the canvas's transform for
    // the canvas's own).
    void paintStill(Canvas& canvas, const ShapeDoc& doc, const QTransform& toCanvas) const;

    // Scratch only: every frame poses and traces afresh from the stored document.
    mutable ShapeDoc m_posed;
    mutable QPainterPath m_path;
    // Of the document numbered `m_stillOf` by the custom store, worked out once: whether its
    // figure holds still, whether because it was held, where it inks (canvas units) and
    // what its picture is keyed by.
    mutable std::uint64_t m_stillOf = 0;
    mutable bool m_still = false;
    mutable bool m_held = false;
    mutable QRectF m_ink;
    mutable std::uint64_t m_key = 0;
    // The plain body drawn while there is no shape.
    PlainBody m_standIn;
};

}

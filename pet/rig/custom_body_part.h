#pragma once

#include "pet/custom/shape_doc.h"
#include "pet/rig/part.h"
#include "pet/rig/plain_body.h"

#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace pemmo {

// The user's own pet in the head slot of the custom rig: the open document, posed for
// the scene time, placed so that its eye marks lie where the rig draws the eyes. Until
// there is a document with a shape to draw, a plain round body stands in, so the eyes
// never float on nothing.
class CustomBodyPart final : public PartRenderer {
public:
    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override { return {}; }
    void paint(const PartContext& context) const override;

    // Paints one given document for the frame; false, and nothing drawn, when it has no
    // shape to draw or cannot be placed.
    bool paintDoc(const PartContext& context, const ShapeDoc& doc) const;

    // The square the document's canvas fills: its eye marks' midpoint on the head
    // centre and their distance the rig's eye distance. Nothing when the marks are
    // under a unit apart or the right one lies left of the left one.
    [[nodiscard]] static std::optional<QRectF> placement(const ShapeDoc& doc, const FaceFrame& frame);

private:
    // Scratch only: every frame poses and traces afresh from the stored document.
    mutable ShapeDoc m_posed;
    mutable QPainterPath m_path;
    // The plain body drawn while there is no shape.
    PlainBody m_standIn;
};

}

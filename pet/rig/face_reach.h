#pragma once

#include <QRectF>

namespace pemmo {

struct PartContext;

// Where the eyes and the mouth may draw in one frame, canvas units of their layer, from the
// face's layout alone: the eye anchors and sizes, the mouth's anchor and the largest mouth.
// Each is a little larger than anything its part draws, so that a paint of the reaches
// before and after a change of the face covers all it changed.
namespace face_reach {

// One eye with everything drawn with it: lids, lashes, liner, brow, glow, highlights, marks,
// a heart or star in its place and a squint's caret (the features layer).
[[nodiscard]] QRectF eye(const PartContext& context, bool left);
// The mouth in any of its forms, a hanging tongue included (the features layer).
[[nodiscard]] QRectF mouth(const PartContext& context);
// A rectangle grown by the room anti-aliased edges and round caps take.
[[nodiscard]] QRectF inked(const QRectF& rect);

}

}

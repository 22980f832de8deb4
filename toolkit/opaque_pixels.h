#pragma once

#include <QPoint>
#include <QRect>

class QImage;

// Pictures for a window whose pixels show wholly or not at all, as an X window does without
// a compositing manager: the window takes only its pixels at least half opaque into its
// shape, and shows each of them in the colour it holds, so a part-clear one shows darkened
// toward black. Pictures are premultiplied ARGB32, their pixel (0, 0) at window pixel
// `windowAt`.
namespace pemmo {

// Each part-clear pixel of `area` made wholly opaque in its own colour where its cell shows
// of its alpha, and clear elsewhere: a drawing that fades by its pixels' alpha thins out
// instead of darkening.
void ditherIntoShape(QImage& picture, const QRect& area, QPoint windowAt);

// A sheet of its own drawn at `opacity`: each pixel of `area` at least half opaque made
// wholly opaque in its own colour where its cell shows of the opacity, and all others clear.
// What the sheet draws shows as the window shows a still drawing, a line or a paper nearly
// opaque whole, and only the sheet's fade thins it out.
void fadeSheet(QImage& picture, const QRect& area, QPoint windowAt, double opacity);

}

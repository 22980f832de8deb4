#include "pet/custom/drawn_doc.h"

#include <algorithm>

namespace pemmo {

namespace {

// Keeps `kept` of the outline's points, spread evenly along its list, the first included.
void thin(std::vector<QPointF>& points, std::size_t kept)
{
    const std::size_t count = points.size();
    if (kept >= count)
        return;
    for (std::size_t i = 0; i < kept; ++i)
        points[i] = points[i * count / kept];
    points.resize(kept);
}

}

ShapeDoc drawnDoc(ShapeDoc doc)
{
    constexpr std::size_t fewestKept = 3;
    std::size_t points = 0;
    for (const CustomShape& shape : doc.shapes)
        points += shape.points.size();
    const double widest = doc.canvas * drawn_doc::widestStroke;
    for (CustomShape& shape : doc.shapes) {
        shape.strokeWidth = std::min(shape.strokeWidth, widest);
        if (points <= drawn_doc::mostPoints)
            continue;
        const std::size_t share = shape.points.size() * drawn_doc::mostPoints / points;
        thin(shape.points, std::max(share, fewestKept));
    }
    return doc;
}

}

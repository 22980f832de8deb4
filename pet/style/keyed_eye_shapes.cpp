/*
 * Builds the contours of a layered eye at compile time and gathers them, with the layer styles and
 * the blink and motif keys, into one constant spec. Small helpers lay out eight nodes for a
 * circle, a smoothed outline, a white or a lash line, and contourOf flattens them to plain
 * numbers. The open, half and shut shapes come from the same recipe with a different upper lid,
 * while the heart replaces the white, iris, pupil, outline and lash. The spec holds pointers and
 * spans into these constants, so nothing is copied or built at run time.
 */
#include "pet/style/keyed_eye_shapes.h"

#include <QPointF>

namespace pemmo {

namespace {

// ox, oy is the outgoing handle and ix, iy the incoming one. Both are positions in eye space, not
// offsets from the node, so moving a node means moving its handles too.
struct Node {
    double x, y, ox, oy, ix, iy;
};

using Nodes = std::array<Node, keyNodeCount>;
using Points = std::array<QPointF, keyNodeCount>;

constexpr KeyContour contourOf(const Nodes& nodes)
{
    KeyContour out {};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        out[6 * i] = n.x;
        out[6 * i + 1] = n.y;
        out[6 * i + 2] = n.ox;
        out[6 * i + 3] = n.oy;
        out[6 * i + 4] = n.ix;
        out[6 * i + 5] = n.iy;
    }
    return out;
}

// A node passed the other way round: its handles swap.
constexpr Node reversed(Node n)
{
    return { n.x, n.y, n.ix, n.iy, n.ox, n.oy };
}

constexpr double rootHalf = 0.7071067811865476;
// Handle length per unit of radius for a cubic covering an eighth of a circle: 4/3 x tan(45 / 4
// degrees) = 0.2652. It fits only this count of eight nodes.
constexpr double circleHandle = 0.2652;

// Eight nodes from the top, clockwise on screen, handles along the tangent.
constexpr KeyContour circle(double cx, double cy, double r)
{
    constexpr std::array<double, keyNodeCount> sines { 0, rootHalf, 1, rootHalf, 0, -rootHalf, -1, -rootHalf };
    Nodes nodes {};
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const double s = sines[k];
        // Cosine is sine a quarter turn ahead, which is two nodes on. For node 0 that gives s = 0
        // and c = 1, so the node sits at the top with its outgoing handle to the right.
        const double c = sines[(k + 2) % keyNodeCount];
        const double x = cx + r * s;
        const double y = cy - r * c;
        const double h = circleHandle * r;
        nodes[k] = { x, y, x + h * c, y + h * s, x - h * c, y - h * s };
    }
    return contourOf(nodes);
}

// Handles a sixth of the way toward the neighbours' chord, times `tension`; corners keep
// their handles on the node.
constexpr KeyContour smooth(const Points& p, std::array<bool, keyNodeCount> corner, double tension)
{
    Nodes nodes {};
    for (std::size_t k = 0; k < p.size(); ++k) {
        const QPointF at = p[k];
        if (corner[k]) {
            nodes[k] = { at.x(), at.y(), at.x(), at.y(), at.x(), at.y() };
            continue;
        }
        // Adding keyNodeCount before subtracting 1 keeps the unsigned index from wrapping below
        // zero at node 0. For the heart's node 0 the neighbours differ by (-0.05, -1.14); tension
        // 1.5 makes the factor 0.25, so the handle offset is (-0.0125, -0.285).
        const QPointF d = (p[(k + 1) % keyNodeCount] - p[(k + keyNodeCount - 1) % keyNodeCount]) * (tension / 6);
        nodes[k] = { at.x(), at.y(), at.x() + d.x(), at.y() + d.y(), at.x() - d.x(), at.y() - d.y() };
    }
    return contourOf(nodes);
}

// Scales about the origin, handles included, so the curve keeps its form.
constexpr KeyContour scaled(KeyContour c, double s)
{
    for (double& v : c)
        v *= s;
    return c;
}

// Puts the eight nodes and their handles on one spot. The contour has no area but keeps its full
// set of numbers, so it can still be blended with a real one.
constexpr KeyContour point(double x, double y)
{
    KeyContour c {};
    for (std::size_t i = 0; i < c.size(); i += 2) {
        c[i] = x;
        c[i + 1] = y;
    }
    return c;
}

// The almond's corners and lower edge, shared by every white.
constexpr Node rightCorner { 1, 0.05, 1, 0.05, 1, 0.05 };
constexpr Node leftCorner { -1, 0.1, -1, 0.1, -1, 0.1 };
// The handles follow the rule of `smooth` at tension 1: the neighbours differ by (1, 0.48), and a
// sixth of that is (0.16667, 0.08). Moving a node here or in the open and half lids means
// recomputing its neighbours' handles as well.
constexpr Node lowLeft { -0.6, 0.45, -0.43333, 0.53, -0.76667, 0.37 };
constexpr Node lowMiddle { 0, 0.58, 0.2, 0.58, -0.2, 0.58 };
constexpr Node lowRight { 0.6, 0.45, 0.76667, 0.36167, 0.43333, 0.53833 };

// The white's upper edge, right to left.
struct UpperLid {
    Node right, middle, left;
};

constexpr UpperLid openLid { { 0.6, -0.55, 0.43333, -0.68833, 0.76667, -0.41167 }, { 0, -0.78, -0.2, -0.78, 0.2, -0.78 },
    { -0.6, -0.55, -0.76667, -0.40333, -0.43333, -0.69667 } };
constexpr UpperLid halfLid { { 0.6, -0.1, 0.43333, -0.14167, 0.76667, -0.05833 }, { 0, -0.2, -0.2, -0.2, 0.2, -0.2 },
    { -0.6, -0.1, -0.76667, -0.05, -0.43333, -0.15 } };
// Shut: the upper edge lies on the lower one, passed the other way.
constexpr UpperLid shutLid { reversed(lowRight), reversed(lowMiddle), reversed(lowLeft) };

// Runs from the right corner over the top to the left corner and back along the bottom.
// heartPoints uses the same start and direction, so node n of one white matches node n of the
// other.
constexpr KeyContour whiteOf(const UpperLid& lid)
{
    return contourOf({ rightCorner, lid.right, lid.middle, lid.left, leftCorner, lowLeft, lowMiddle, lowRight });
}

// The lash line rides on the upper lid, thickest toward the outer corner: its outer edge
// `rise` above the lid's three nodes (right, middle, left), back along the lid itself.
constexpr KeyContour lashOf(const UpperLid& lid, std::array<double, 3> rise)
{
    const Node tip { 1.12, -0.04, 1.12, -0.04, 1.12, -0.04 };
    // Handles move with their node, so the outer edge keeps the lid's slope. The open lid's right
    // node (0.6, -0.55) rises by 0.16 and shifts by 0.05 to (0.65, -0.71).
    const auto above = [](Node n, double by, double dx) {
        return Node { n.x + dx, n.y - by, n.ox + dx, n.oy - by, n.ix + dx, n.iy - by };
    };
    return contourOf({ tip, above(lid.right, rise[0], 0.05), above(lid.middle, rise[1], 0), above(lid.left, rise[2], 0),
        leftCorner, reversed(lid.left), reversed(lid.middle), reversed(lid.right) });
}

constexpr std::array<double, 3> lashRise { 0.16, 0.1, 0.05 };

constexpr Points heartPoints { { { 1, -0.3 }, { 0.55, -0.82 }, { 0, -0.36 }, { -0.55, -0.82 }, { -1, -0.3 },
    { -0.6, 0.32 }, { 0, 0.88 }, { 0.6, 0.32 } } };
// The corners are node 2, the notch, and node 6, the bottom tip. Smoothing them would round both
// off.
constexpr std::array<bool, keyNodeCount> heartCorners { false, false, true, false, false, false, true, false };
constexpr KeyContour heartWhite = smooth(heartPoints, heartCorners, 1.5);

constexpr KeyContour irisCircle = circle(0, 0, 0.62);
constexpr KeyContour pupilCircle = circle(0, 0, 0.28);
constexpr KeyContour shine = circle(-0.28, -0.3, 0.17);
constexpr KeyContour glint = circle(0.3, 0.28, 0.09);

// Iris, pupil and highlights are the same for each lid; closing hides them because the white that
// clips them narrows. The contours must stand in the order of `layers`, and the white appears
// twice, once to fill and once for the outline stroke.
constexpr KeyShape shapeOf(const UpperLid& lid)
{
    const KeyContour white = whiteOf(lid);
    return { { white, irisCircle, pupilCircle, shine, glint, white, lashOf(lid, lashRise) } };
}

constexpr KeyShape openShape = shapeOf(openLid);
constexpr KeyShape halfShape = shapeOf(halfLid);
constexpr KeyShape shutShape = shapeOf(shutLid);
// The lash line shrinks into the heart's notch.
constexpr KeyShape heartShape { { heartWhite, scaled(heartWhite, 0.72), point(0, 0.05), shine, glint, heartWhite,
    point(0, -0.36) } };

// Index n here styles contour n of a shape, so reordering one means reordering the other. The
// white comes first because its clip acts on the clipped layers after it.
constexpr std::array<KeyLayer, keyLayerCount> layers { {
    { .name = "white", .fill = PaintRole::sclera, .isClip = true },
    { .name = "iris", .fill = PaintRole::iris, .followsGaze = true, .sizing = Sizing::iris, .clipped = true },
    { .name = "pupil", .fill = PaintRole::pupil, .followsGaze = true, .sizing = Sizing::pupil, .clipped = true },
    { .name = "shine", .fill = PaintRole::highlight, .clipped = true },
    { .name = "glint", .fill = PaintRole::highlight, .alpha = 0.7, .clipped = true },
    { .name = "outline", .stroke = PaintRole::rim, .strokeWidth = 0.05 },
    { .name = "lash", .fill = PaintRole::rim },
} };

// Keep these in rising order of the close amount. The shapes are named constants because the keys
// hold their addresses.
constexpr std::array<BlinkKey, 2> blinkKeys { { { 0.5, &halfShape }, { 1.0, &shutShape } } };
constexpr std::array<MotifKey, 1> motifKeys { { { EyeSwap::heart, &heartShape } } };

}

// constinit rules out run-time initialisation, so code running during another file's static
// start-up can already read the spec.
constinit const KeyedEyeSpec keyedEye { .layers = layers, .base = &openShape, .blinkKeys = blinkKeys, .motifKeys = motifKeys };

const KeyedEyeSpec& keyedEyeSpec()
{
    return keyedEye;
}

}

/*
 * Draws a ghost from text-coded curves so that its hands and hem can move without breaking the
 * outline. Each command begins with a letter that says which motion its points follow; path parses
 * the commands and sends the points through point with the frame's Motion. The pieces are then
 * flattened and united into an outline, which paint fills, shades within a clip and strokes last.
 * draw starts this chain: it turns the arm and tail channels and the scene time into a Motion and
 * scales the grid to its rectangle.
 */
#include "pet/rig/procedural/boo_body.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/themed_geometry.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <QLineF>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace pemmo {

namespace {

constexpr Argb outlineColour = 0xFF101111;
constexpr double outlineWidth = 4.8;

// The other pieces join this one at (52, 138), (54, 176), (225, 129) and (249, 184). Moving one of
// these points here means moving it in the other lists too.
constexpr std::array<std::string_view, 9> bodyPiece {
    "D M 52 138", "D C 54 70 88 28 137 27", "D C 186 25 218 63 225 129", "D C 225 150 244 170 249 184",
    "D C 246 189 248 194 250 198", "D L 48 198", "D C 53 182 54 176 54 176", "D L 52 138", "D Z",
};
// The A curve ties the hand to the still body: its first control point turns with the hand, its
// end at (48, 199) stays put. The last lines pass through (64, 160), inside the body, so the two
// pieces overlap and unite without a gap.
constexpr std::array<std::string_view, 8> leftHandPiece {
    "L M 52 138", "L C 50 142 45 140 39 138", "L C 28 135 18 139 19 154", "L C 19 169 35 180 54 176",
    "A C 62 174 54 188 48 199", "D L 64 160", "D L 52 138", "D Z",
};
constexpr std::array<std::string_view, 8> rightHandPiece {
    "R M 225 129", "R C 239 125 241 106 255 106", "R C 264 106 268 113 268 122", "R C 268 134 262 140 256 148",
    "B C 247 160 244 170 249 184", "D C 230 184 215 166 218 148", "D C 218 138 218 133 225 129", "D Z",
};
// Closing this piece draws a line from (54, 176) to (249, 184), above the body's lower edge at y
// 198, so hem and body overlap. Both ends lie above y 185, where the sway is zero, and hold still
// however far the hem swings.
constexpr std::array<std::string_view, 11> hemPiece {
    "H M 249 184", "H C 254 198 269 199 269 213", "H C 269 232 244 223 232 223", "H C 215 222 220 248 198 248",
    "H C 184 248 177 232 164 238", "H C 151 245 146 263 129 263", "H C 111 263 106 244 94 242",
    "H C 83 237 60 255 42 245", "H C 26 237 44 219 48 199", "H C 52 185 53 182 54 176", "D Z",
};
constexpr std::array<std::span<const std::string_view>, BooGeometry::pieceCount> pieces {
    bodyPiece, leftHandPiece, rightHandPiece, hemPiece,
};

constexpr std::array<std::string_view, 12> hemFolds {
    "H M 28 239", "H C 68 239 86 216 96 177", "H C 93 225 108 250 128 252", "H C 148 252 157 219 161 181",
    "H C 165 216 180 239 198 240", "H C 215 240 206 191 203 158", "H C 217 192 238 219 260 212", "H L 277 232",
    "H L 201 269", "H L 127 279", "H L 0 290", "D Z",
};
// The outer side repeats points and letters of the left hand and, reversed, of the hem's last
// curve, so the fold follows those edges as they move. Change them together.
constexpr std::array<std::string_view, 10> leftFolds {
    "L M 19 154", "L C 19 169 35 180 54 176", "A C 62 174 54 188 48 199", "H C 44 219 26 237 42 245", "H L 50 246",
    "H C 38 233 60 214 62 198", "C C 62 184 60 178 54 173", "L C 39 174 25 165 20 150", "L C 19 151 19 152 19 154",
    "D Z",
};
constexpr std::array<std::string_view, 10> rightFolds {
    "R M 265 114", "R C 268 117 268 120 268 122", "R C 268 134 262 140 256 148", "B C 247 160 244 170 249 184",
    "H C 254 198 269 199 269 213", "H L 267 219", "H C 248 218 239 199 237 185", "E C 230 167 244 151 250 145",
    "R C 257 137 262 122 265 114", "D Z",
};

// Shrinks the outline toward (145, 145): what it leaves of the outline is the rim band,
// wider at the sides than at top and bottom.
const QTransform rimInner(0.9, 0, 0, 0.95, 14.5, 7.25);

// With y pointing down, a positive angle takes a point right of the pivot to below it. The pivot
// maps to itself, which keeps each hand joined to the body at any angle.
QPointF turned(QPointF q, QPointF pivot, double angle)
{
    const QPointF d = q - pivot;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return pivot + QPointF(d.x() * c - d.y() * s, d.x() * s + d.y() * c);
}

// The group of the first point and of the others, for a mixed letter.
struct Groups {
    char first;
    char rest;
};

// An empty token, a longer one or an unknown letter gives no groups, and path then skips the whole
// command, even a Z, which has no point to move.
std::optional<Groups> groupsOf(std::string_view letter)
{
    if (letter.size() != 1)
        return std::nullopt;
    switch (letter[0]) {
    case 'D':
    case 'L':
    case 'R':
    case 'H':
        return Groups { letter[0], letter[0] };
    case 'A':
        return Groups { 'L', 'D' };
    case 'B':
        return Groups { 'R', 'D' };
    case 'C':
        return Groups { 'D', 'L' };
    case 'E':
        return Groups { 'D', 'R' };
    default:
        return std::nullopt;
    }
}

// The piece's curves as straight runs of about 6 design pixels (a chord strays well under
// a tenth of a pixel from its curve). Merging left to itself would cut the curves far
// finer, and the outline stroked along every one of those cuts costs more than all the
// rest of the drawing.
QPainterPath flattened(const QPainterPath& piece)
{
    constexpr double run = 6;
    QPainterPath out;
    for (int i = 0; i < piece.elementCount(); ++i) {
        const QPainterPath::Element e = piece.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out.moveTo(e);
            break;
        case QPainterPath::LineToElement:
            out.lineTo(e);
            break;
        case QPainterPath::CurveToElement: {
            // A curve takes three elements; one cut short ends the copy here rather than reading
            // past the last element.
            if (i + 2 >= piece.elementCount())
                return out;
            const QPointF p0 = out.currentPosition();
            const QPointF c1 = e;
            const QPointF c2 = piece.elementAt(i + 1);
            const QPointF p3 = piece.elementAt(i + 2);
            // The control polygon is never shorter than its curve, so the count errs toward finer
            // cuts. A length of 50 gives ceil(50 / 6) = 9 steps; past 192 the cap of 32 makes the
            // runs longer.
            const double length = QLineF(p0, c1).length() + QLineF(c1, c2).length() + QLineF(c2, p3).length();
            const int steps = std::clamp(static_cast<int>(std::ceil(length / run)), 2, 32);
            for (int k = 1; k <= steps; ++k) {
                const double t = static_cast<double>(k) / steps;
                const double u = 1 - t;
                out.lineTo(u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3);
            }
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out;
}

const Gradient& bodyFill()
{
    // Paint is given this gradient's address, so it has to outlive the drawing call.
    static const Gradient g = [] {
        const std::array<GradientStop, 2> stops { { { 0, 0xFFFFFEFA }, { 1, 0xFFF8F7F3 } } };
        return Gradient::linear({ 75, 30 }, { 220, 255 }, stops);
    }();
    return g;
}

const Gradient& shadowFill()
{
    static const Gradient g = [] {
        const std::array<GradientStop, 2> stops { { { 0, 0xFFDCDFFA }, { 1, 0xFFE4E7FD } } };
        return Gradient::linear({ 140, 155 }, { 140, 265 }, stops);
    }();
    return g;
}

const QPainterPath& rightShade()
{
    static const QPainterPath path = [] {
        QPainterPath p;
        p.moveTo(139, 31);
        p.cubicTo(194, 37, 212, 83, 218, 128);
        p.lineTo(225, 129);
        p.cubicTo(218, 63, 186, 25, 137, 27);
        p.closeSubpath();
        return p;
    }();
    return path;
}

}

std::string_view BooGeometry::pieceName(Piece piece)
{
    switch (piece) {
    case Piece::body:
        return "body";
    case Piece::leftHand:
        return "leftHand";
    case Piece::rightHand:
        return "rightHand";
    case Piece::hem:
        return "hem";
    }
    return "body";
}

double BooGeometry::hemSway(double tail, double time)
{
    // The tail adds at most 18 either way and the drift at most 4. Tail 1 at time 0 gives 9 + 4 *
    // 0.4 * sin(1), about 10.35.
    const double t = finiteOr(time, 0.0);
    return 9 * clampTo(finiteOr(tail, 0.0), -2.0, 2.0) + 4 * (0.6 * std::sin(1.3 * t) + 0.4 * std::sin(0.53 * t + 1));
}

double BooGeometry::leftHandAngle(double armLeft)
{
    // A parabola from 0 up: 0 at rest, about -0.86 at 1.15, 0 again at 2.3 and 0.70 at the limit
    // of 2.7. Below 0 a straight line takes over; both give 0 at 0, so the hand does not jump.
    const double u = clampTo(finiteOr(armLeft, 0.0), -0.5, 2.7);
    return u < 0 ? 0.29 * u : 0.65 * u * (u - 2.3);
}

double BooGeometry::rightHandAngle(double armRight)
{
    // The left hand's parabola with its sign flipped; the line below 0 is less steep, so -0.5
    // gives 0.11.
    const double u = clampTo(finiteOr(armRight, 0.0), -0.5, 2.7);
    return u < 0 ? -0.22 * u : -0.65 * u * (u - 2.3);
}

QPointF BooGeometry::point(char group, QPointF at, const Motion& motion)
{
    switch (group) {
    case 'L':
        return turned(at, leftPivot, leftHandAngle(motion.left));
    case 'R':
        return turned(at, rightPivot, rightHandAngle(motion.right));
    case 'H':
        // The share of the sway grows from 0 at y 185 to 1 at y 263. At y 224 it is half, so a
        // sway of 10 moves that point 5 sideways.
        return { at.x() + motion.hem * clampTo((at.y() - 185) / 78, 0.0, 1.0), at.y() };
    default:
        return at;
    }
}

QPainterPath BooGeometry::path(std::span<const std::string_view> commands, const Motion& motion)
{
    QPainterPath out;
    for (const std::string_view command : commands) {
        std::array<std::string_view, 9> parts;
        std::size_t count = 0;
        std::size_t start = 0;
        bool tooMany = false;
        // The `<=` lets a trailing space yield one more, empty token, as a doubled space does. It
        // spoils the token count or the number parsing, so the command is dropped.
        while (start <= command.size()) {
            std::size_t end = command.find(' ', start);
            if (end == std::string_view::npos)
                end = command.size();
            if (count == parts.size()) {
                tooMany = true;
                break;
            }
            parts[count++] = command.substr(start, end - start);
            start = end + 1;
        }
        if (tooMany || count < 2)
            continue;
        const std::optional<Groups> groups = groupsOf(parts[0]);
        const std::string_view letter = parts[1];
        const std::size_t wanted = letter == "M" || letter == "L" ? 2 : letter == "C" ? 6 : letter == "Z" ? 0 : 99;
        if (!groups || wanted == 99 || count != wanted + 2)
            continue;
        std::array<QPointF, 3> p;
        bool ok = true;
        for (std::size_t i = 0; i < wanted / 2 && ok; ++i) {
            double x = 0;
            double y = 0;
            for (const auto& [token, value] : { std::pair { parts[2 + 2 * i], &x }, std::pair { parts[3 + 2 * i], &y } }) {
                // The whole token has to be a number, so "12x" fails. from_chars also accepts
                // "inf" and "nan", hence the finite check.
                const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), *value);
                ok = ok && error == std::errc() && end == token.data() + token.size() && std::isfinite(*value);
            }
            p[i] = point(i == 0 ? groups->first : groups->rest, QPointF(x, y), motion);
        }
        if (!ok)
            continue;
        if (letter == "M")
            out.moveTo(p[0]);
        else if (letter == "L")
            out.lineTo(p[0]);
        else if (letter == "C")
            out.cubicTo(p[0], p[1], p[2]);
        else
            out.closeSubpath();
    }
    return out;
}

QPainterPath BooGeometry::assembled(const Motion& motion, Pieces visible)
{
    QPainterPath out;
    // One index serves both `visible` and `pieces`, so the list has to keep the order of Piece.
    for (std::size_t i = 0; i < pieceCount; ++i) {
        if (!visible.test(i))
            continue;
        const QPainterPath piece = flattened(path(pieces[i], motion));
        out = out.isEmpty() ? piece : out.united(piece);
    }
    return out;
}

QPainterPath BooGeometry::shadow(const Motion& motion)
{
    return shadow(motion, assembled(motion));
}

QPainterPath BooGeometry::shadow(const Motion& motion, const QPainterPath& whole)
{
    // The hand folds are cut to what the shrunken copy leaves of the ghost. The hem folds are not
    // cut and reach past it, down to y 290, so the result needs a clip to the outline to stay
    // inside.
    const QPainterPath inner = rimInner.map(whole);
    const QPainterPath rim = whole.subtracted(inner);
    QPainterPath out = path(hemFolds, motion);
    out = out.united(path(leftFolds, motion).intersected(rim));
    out = out.united(path(rightFolds, motion).intersected(rim));
    return out;
}

void BooGeometry::paint(Canvas& canvas, Pieces visible, const Motion& motion)
{
    const QPainterPath outline = assembled(motion, visible);
    // The folds are cut by the whole ghost, even when some pieces are hidden.
    const QPainterPath whole = visible.all() ? outline : assembled(motion);
    canvas.drawPath(outline, Paint { .shader = &bodyFill() });
    {
        const CanvasSave clipped(canvas);
        canvas.clipPath(outline);
        // The fold shadow, softened as one shape. The folds by the hands are kept to the
        // rim by a clip rather than by cutting their paths: the same picture for a
        // fraction of the work.
        const QPainterPath hem = path(hemFolds, motion);
        const QPainterPath left = path(leftFolds, motion);
        const QPainterPath right = path(rightFolds, motion);
        const QRectF folds = hem.boundingRect().united(left.boundingRect()).united(right.boundingRect());
        canvas.saveLayer(folds, 1.0, BlendMode::srcOver, 1.0);
        const Paint shade { .shader = &shadowFill() };
        canvas.drawPath(hem, shade);
        // Set after the hem folds are drawn, so that it holds back the two hand folds and not the
        // hem's. The restore below ends it before the right shade.
        canvas.clipPath(rimInner.map(whole), ClipOp::difference);
        canvas.drawPath(left, shade);
        canvas.drawPath(right, shade);
        canvas.restore();
        canvas.drawPath(rightShade(), Paint::fill(0xFFE3E5FA));
        canvas.translate(96, 58);
        canvas.rotate(-0.65);
        canvas.drawOval(QRectF(-17, -5, 34, 10), Paint::fill(0xDDFFFFFF));
    }
    // Stroked once the clip has ended: the line straddles the edge, and the clip would cut away
    // its outer half, 2.4 units.
    canvas.drawPath(outline, themed::outline(outlineColour, outlineWidth));
}

ChannelSet BooBody::channels()
{
    return themed::armChannels().set(indexOf(Channel::tail));
}

void BooBody::draw(const PartContext& context, const QRectF& rect, const TextureSpec&)
{
    const Pose& pose = context.pose;
    const BooGeometry::Motion motion {
        .left = themed::channelValue(pose, Channel::armLeft),
        .right = themed::channelValue(pose, Channel::armRight),
        .hem = BooGeometry::hemSway(themed::channelValue(pose, Channel::tail), context.scene.time),
    };
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    // Moving comes before scaling, so the offset stays in the rectangle's own units. Width and
    // height scale apart: a 290 x 145 rectangle halves the height alone.
    canvas.translate(rect.topLeft());
    canvas.scale(rect.width() / BooGeometry::box, rect.height() / BooGeometry::box);
    BooGeometry::paint(canvas, BooGeometry::allPieces(), motion);
}

}

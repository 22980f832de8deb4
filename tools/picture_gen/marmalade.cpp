// The marmalade cat: a round ginger body with stripes, pointed ears, paws, feet and a
// striped tail; painted softly with a brown line, or inked with a black one and cel shading.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/marmalade.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

using namespace marmalade;

// The three palettes share the line colour 0xFF7A3812, so fur, ears and nose of the soft cat are
// outlined alike.
constexpr art::Palette fur { .light = 0xFFFFC47A, .base = 0xFFF59A3C, .shade = 0xFFCF6A1E, .line = 0xFF7A3812 };
constexpr art::Palette innerEar { .light = 0xFFFFD2CC, .base = 0xFFF4A3A0, .shade = 0xFFD97F80, .line = 0xFF7A3812 };
constexpr art::Palette nose { .light = 0xFFFFA4A8, .base = 0xFFE8727A, .shade = 0xFFC2525C, .line = 0xFF7A3812 };
constexpr Argb stripe = 0xD9C8601A;
constexpr Argb cream = 0xCCFFE8C8;
constexpr Argb ink = 0xFF2A1B14;
constexpr double lineWidth = 7;

// How a cat is drawn: softly with its own line, or inked (the line comes from ink pictures
// laid behind, and only inner lines are drawn with the fills).
struct Manner {
    art::Palette fur;
    art::Shading shading;
    // When set, the ears and feet get no outline with their fills, and the body gets one just
    // where it crosses the feet. Paws and tail keep their full outline in either manner.
    bool inked = false;

    // Inside Manner, `fur` means the member, not the constant of the same name. The free functions
    // below that write `fur.line` mean the constant.
    [[nodiscard]] Argb line() const { return inked ? ink : fur.line; }
};

const Manner soft { fur, {} };
// Both manners live as long as the program, which addCat relies on, since its paintings keep
// references to them.
const Manner inkedManner { { fur.light, fur.base, fur.shade, ink }, art::celShading, true };

const QPainterPath& bodyShape()
{
    static const QPainterPath shape = art::superellipse({ middle, 318 }, 178, 158, 2.4);
    return shape;
}

std::array<QPainterPath, 2> feet()
{
    // Both feet are written out, 64 either side of x 300, rather than mirrored. Moving one means
    // moving the other.
    return { art::oval({ 236, 478 }, 48, 28), art::oval({ 364, 478 }, 48, 28) };
}

QPainterPath earShape()
{
    return art::roundedTriangle({ 150, 78 }, { 170, 262 }, { 292, 186 }, 0.16);
}

// A stubby arm from the shoulder, behind the body, down to a round paw.
QPainterPath pawShape()
{
    return art::capsule({ 156, 366 }, { 128, 468 }, 30, 36);
}

// Set 20 below the centre of the paw's lower end at y 468, so the toe lines fall in the lower part
// of the paw.
constexpr QPointF toes { 128, 488 };

QPainterPath tailShape()
{
    return art::taperedTube({ 430, 440 }, { 560, 450 }, { 548, 290 }, 26, 20);
}

// Short toe lines on a paw or foot, spread about `at` and pointing down.
void paintToes(Canvas& canvas, QPointF at, double spread, Argb line)
{
    // The lines fan out slightly, because the lower end uses 1.1 times the offset. For a paw with
    // spread 12, the left one runs from (116, 478) to (114.8, 492).
    for (const double dx : { -spread, spread }) {
        QPainterPath toe(at + QPointF(dx, -10));
        toe.lineTo(at + QPointF(dx * 1.1, 4));
        art::strokeLine(canvas, toe, line, lineWidth * 0.55);
    }
}

void paintFeet(Canvas& canvas, const Manner& manner)
{
    for (const QPainterPath& foot : feet()) {
        // A width of 0 leaves the inked feet without an outline here; paintInkBody supplies it in
        // a picture laid behind. The toe lines lie within the foot, so they are drawn in both
        // manners.
        art::paintShape(canvas, foot, manner.fur, manner.inked ? 0 : lineWidth, manner.shading);
        paintToes(canvas, foot.boundingRect().center() + QPointF(0, 12), 13, manner.line());
    }
}

// Tapered stripes on the brow and the flanks, and a cream belly, all within the body.
void paintMarkings(Canvas& canvas)
{
    const CanvasSave saved(canvas);
    // The belly spot reaches y 514, past the body's bottom at about 476 (318 + 158). Without the
    // clip it would spill over the feet, which are already painted.
    canvas.clipPath(bodyShape());
    art::softSpot(canvas, QRectF(200, 396, 200, 118), cream, 12);
    struct Band {
        QPointF from, bend, to;
        double width;
    };
    // Just the left flank and the brow's left half are listed; the loop mirrors them to the right.
    constexpr std::array<Band, 5> left { {
        { { 300, 150 }, { 300, 190 }, { 300, 226 }, 13 },
        { { 262, 156 }, { 264, 186 }, { 270, 214 }, 10 },
        { { 110, 286 }, { 140, 290 }, { 172, 300 }, 11 },
        { { 112, 324 }, { 138, 326 }, { 166, 334 }, 10 },
        { { 122, 362 }, { 142, 364 }, { 160, 370 }, 8 },
    } };
    for (const Band& band : left) {
        for (const bool twin : { false, true }) {
            // A band on the middle line is its own mirror image. Painting it twice would make it
            // darker than the others, because the stripe colour is see-through. The test is exact,
            // so such a band must start precisely at `middle`.
            if (twin && band.from.x() == middle)
                continue;
            const auto side = [&](QPointF p) { return twin ? art::mirrored(p, middle) : p; };
            canvas.drawPath(art::taperedTube(side(band.from), side(band.bend), side(band.to), band.width, 2),
                Paint::fill(stripe));
        }
    }
}

void paintNose(Canvas& canvas, const Manner& manner)
{
    const QPainterPath shape = art::roundedTriangle({ 284, 340 }, { 316, 340 }, { 300, 358 }, 0.3);
    art::paintShape(canvas, shape, nose, lineWidth * 0.6, art::flatShading);
    // The nose palette carries the brown line, so the inked cat draws over it with ink at the same
    // width.
    if (manner.inked)
        art::strokeLine(canvas, shape, ink, lineWidth * 0.6);
}

void paintBody(Canvas& canvas, const Manner& manner)
{
    // The feet go first so that the body covers their upper parts. The nose follows the markings,
    // which would otherwise tint it.
    paintFeet(canvas, manner);
    art::fillShaded(canvas, bodyShape(), manner.fur, manner.shading);
    paintMarkings(canvas);
    paintNose(canvas, manner);
    if (manner.inked) {
        // The body's lower edge crosses the feet: ink it where it lies over them.
        const CanvasSave saved(canvas);
        // Elsewhere the inked body's edge comes from the picture behind, but here the feet would
        // hide that ink. Clipping to both feet adds the missing stretch without doubling the line
        // around the rest of the body.
        const std::array<QPainterPath, 2> both = feet();
        canvas.clipPath(both[0].united(both[1]));
        art::strokeLine(canvas, bodyShape(), ink, lineWidth);
    } else {
        art::strokeLine(canvas, bodyShape(), fur.line, lineWidth);
    }
}

void paintInkBody(Canvas& canvas)
{
    // Inks the body and both feet into one picture, using the same shapes as paintBody so that
    // line and fill match. A change to either shape reaches both pictures.
    art::inkBehind(canvas, bodyShape(), ink, lineWidth);
    for (const QPainterPath& foot : feet())
        art::inkBehind(canvas, foot, ink, lineWidth);
}

void paintEar(Canvas& canvas, const Manner& manner)
{
    const QPainterPath shape = earShape();
    art::fillShaded(canvas, shape, manner.fur, manner.shading);
    // The inner ear is a smaller triangle with no line of its own. The soft outline is drawn after
    // it and so stays on top.
    const QPainterPath inner = art::roundedTriangle({ 166, 116 }, { 184, 238 }, { 262, 186 }, 0.22);
    art::fillShaded(canvas, inner, innerEar, art::flatShading);
    if (!manner.inked)
        art::strokeLine(canvas, shape, fur.line, lineWidth);
}

void paintInkEar(Canvas& canvas)
{
    art::inkBehind(canvas, earShape(), ink, lineWidth);
}

void paintPaw(Canvas& canvas, const Manner& manner)
{
    const QPainterPath shape = pawShape();
    art::fillShaded(canvas, shape, manner.fur, manner.shading);
    // Unlike the ears, the paw draws its outline in both manners, as no ink picture is painted for
    // it; `manner.line()` picks brown or ink.
    art::strokeLine(canvas, shape, manner.line(), lineWidth);
    paintToes(canvas, toes, 12, manner.line());
}

void paintTail(Canvas& canvas, const Manner& manner)
{
    const QPainterPath shape = tailShape();
    art::fillShaded(canvas, shape, manner.fur, manner.shading);
    {
        const CanvasSave saved(canvas);
        canvas.clipPath(shape);
        constexpr std::array<std::array<QPointF, 2>, 3> bands { {
            { { { 520, 392 }, { 580, 380 } } },
            { { { 516, 348 }, { 578, 352 } } },
            { { { 516, 310 }, { 572, 320 } } },
        } };
        // The bands are plain strokes 13 wide that would stick out past the tail, so the clip
        // gives them its curved edge. The outline comes after the clip is lifted and covers their
        // ends.
        for (const auto& band : bands)
            art::strokeLine(canvas, art::smoothOpen(band), stripe, 13);
    }
    art::strokeLine(canvas, shape, manner.line(), lineWidth);
}

// The round cat of one picture: no arms or tail, a white bib and muzzle instead.
void paintWhole(Canvas& canvas)
{
    // The ears reach down to about y 262 while the body's top is near 160, so they are painted
    // first and the body hides their roots.
    paintBothSides(canvas, middle, [](Canvas& c) { paintEar(c, soft); });
    paintBody(canvas, soft);
    const CanvasSave saved(canvas);
    canvas.clipPath(bodyShape());
    art::softSpot(canvas, QRectF(224, 400, 152, 110), 0xF2FFF8EE, 8);
    // Two overlapping spots form the muzzle: one spans x 258 to 306, the other 294 to 342.
    for (const double x : { 282.0, 318.0 })
        art::softSpot(canvas, QRectF(x - 24, 352, 48, 38), 0xE6FFF8EE, 5);
    // Painted a second time because the muzzle starts at y 352 and covers the nose's tip at 358.
    paintNose(canvas, soft);
}

void addCat(PictureBook& book, const TextureSpec& body, std::span<const TexturePart> pieces, const Manner& manner)
{
    // Runs after addCat has returned and holds `manner` by reference, so pass one that outlives
    // the book, never a temporary.
    addBody(book, body, [&manner](Canvas& c) { paintBody(c, manner); });
    for (const TexturePart& piece : pieces) {
        const std::string_view name = piece.asset.substr(piece.asset.rfind('_') + 1);
        Painting left;
        // The kind is read from the start of the name, and an unknown kind is painted as a paw, so
        // a new sort of piece needs its own branch. The ink painters take no manner, since they
        // use ink alone.
        if (name.starts_with("tail"))
            left = [&manner](Canvas& c) { paintTail(c, manner); };
        else if (name.starts_with("inkbody"))
            left = paintInkBody;
        else if (name.starts_with("inkear"))
            left = paintInkEar;
        else if (name.starts_with("ear"))
            left = [&manner](Canvas& c) { paintEar(c, manner); };
        else
            left = [&manner](Canvas& c) { paintPaw(c, manner); };
        // "ear.png" would pass this test as well, because the word itself ends in r. A left ear
        // therefore needs a side letter, as in "earl.png", or it would be mirrored.
        const bool right = name.ends_with("r.png");
        addPiece(book, piece, right ? twinOf(middle, left) : left);
    }
}

}

PictureBook marmaladePictures()
{
    PictureBook book;
    addBody(book, whole, paintWhole);
    addCat(book, bare, pieces, soft);
    // `inked` here is the body picture from the marmalade namespace, not the flag in Manner. This
    // cat's piece list is the place for the ink pictures, which are chosen by their names.
    addCat(book, inked, inkedPieces, inkedManner);
    return book;
}

}

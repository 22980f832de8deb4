// The dinosaurs: a round body with a pale belly, a crest of plates over the crown, short
// arms behind the sides, feet and a tail. Plates come kite-shaped, pointed or round.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/dino.h"
#include "toolkit/canvas.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

using dino::middle;

// Picks the outline in plateShape. A new value needs its own case there, or the empty path after
// the switch is used and the plate has no shape.
enum class PlateForm { kite, spike, round, nub };

struct Look {
    art::Palette skin;
    art::Palette plates;
    PlateForm form;
};

constexpr Argb belly = 0xE6F8F2CC;
constexpr double lineWidth = 7;
// A spike's width at its root, as a share of its plate's.
constexpr double spikeWidth = 0.8;

// In each Look the plates repeat the skin's line colour, here 0xFF1F4A18, so that plates and body
// seem drawn with one pen.
const Look leafGreen { { 0xFFB6E58A, 0xFF6CC04A, 0xFF3E8A2E, 0xFF1F4A18 },
    { 0xFFFFD38A, 0xFFFF9F3C, 0xFFD8661E, 0xFF1F4A18 }, PlateForm::nub };
const Look mint { { 0xFFB8F0C8, 0xFF5DC98A, 0xFF2E8C5C, 0xFF164A30 }, { 0xFFFFE08A, 0xFFFFB02E, 0xFFD87A14, 0xFF164A30 },
    PlateForm::kite };
// The spiky dinosaur's spikes are bone-white horns, where the plated one's plates are amber.
const Look sky { { 0xFFB8E2FF, 0xFF5AA8E8, 0xFF2C6CB0, 0xFF14305A }, { 0xFFFFFFF6, 0xFFF2EAD6, 0xFFC9B894, 0xFF14305A },
    PlateForm::spike };
const Look lilac { { 0xFFE6D0FF, 0xFFB48AE8, 0xFF7A50B8, 0xFF3A2266 }, { 0xFFFFD0E4, 0xFFFF8FBF, 0xFFD8588E, 0xFF3A2266 },
    PlateForm::round };

const QPainterPath& bodyShape()
{
    // Built once and shared by the fill, the clips and the outline, which therefore follow exactly
    // the same edge.
    static const QPainterPath shape = art::superellipse({ middle, 320 }, 168, 172, 2.3);
    return shape;
}

// A plate in its own frame: the root at the origin, pointing up.
QPainterPath plateShape(PlateForm form, double length, double width)
{
    const double w = width / 2;
    switch (form) {
    case PlateForm::kite: {
        // The outline starts at y 12, below the root at 0, which gives the plate some overlap with
        // the body instead of merely touching it.
        QPainterPath path({ -w, 12 });
        path.lineTo(-w, 0);
        path.cubicTo({ -w, -length * 0.5 }, { -w * 0.3, -length * 0.85 }, { 0, -length });
        path.cubicTo({ w * 0.3, -length * 0.85 }, { w, -length * 0.5 }, { w, 0 });
        path.lineTo(w, 12);
        path.closeSubpath();
        return path;
    }
    case PlateForm::spike:
        // Narrow and sharp: a horn, not a plate.
        return art::roundedTriangle({ -w * spikeWidth, 12 }, { 0, -length }, { w * spikeWidth, 12 }, 0.03);
    case PlateForm::round:
        // The upper end's centre stops `w` short of the tip because the rounded end adds that much
        // again. With length 60 and width 40, `w` is 20, the centre lies at y -40 and the top at
        // -60.
        return art::capsule({ 0, 4 }, { 0, -length + w }, w * 0.6, w);
    case PlateForm::nub:
        return art::roundedTriangle({ -w, 12 }, { 0, -length * 0.85 }, { w, 12 }, 0.3);
    }
    return {};
}

void paintPlate(Canvas& canvas, const Look& look, std::size_t index)
{
    const dino::Plate& p = dino::crest[index];
    const CanvasSave saved(canvas);
    // Translate before rotating, so that the plate turns about its own root. The other way round,
    // the root itself would swing about the picture's origin. The angle is stored in degrees and
    // handed over in radians: 90 becomes about 1.571.
    canvas.translate(p.root);
    canvas.rotate(p.angleDeg * std::numbers::pi / 180);
    art::paintShape(canvas, plateShape(look.form, p.length, p.width), look.plates, lineWidth);
}

void paintArm(Canvas& canvas, const Look& look)
{
    art::paintShape(canvas, art::capsule({ 150, 382 }, { 96, 454 }, 22, 26), look.skin, lineWidth);
}

void paintFoot(Canvas& canvas, const Look& look)
{
    // Foot and leg are united before painting, so no line is drawn where they meet.
    const QPainterPath foot = art::capsule({ 212, 466 }, { 212, 490 }, 30, 30).united(art::oval({ 212, 496 }, 50, 28));
    art::paintShape(canvas, foot, look.skin, lineWidth);
    // Three toes with centres 26 apart. The 9 taken off is half a toe's width: the first runs from
    // x 177 to 195.
    for (const double dx : { -26.0, 0.0, 26.0 })
        canvas.drawOval(QRectF(212 + dx - 9, 506, 18, 12), Paint::fill(look.skin.light));
}

QPainterPath tailShape()
{
    return art::taperedTube({ 424, 440 }, { 540, 460 }, { 520, 320 }, 38, 10);
}

void paintTail(Canvas& canvas, const Look& look)
{
    art::paintShape(canvas, tailShape(), look.skin, lineWidth);
}

void paintBody(Canvas& canvas, const Look& look)
{
    art::fillShaded(canvas, bodyShape(), look.skin);
    {
        const CanvasSave saved(canvas);
        canvas.clipPath(bodyShape());
        // The spot's rectangle ends at y 506, lower than the body's bottom at about 492 (320 +
        // 172), so the clip is what keeps the belly inside the body.
        art::softSpot(canvas, QRectF(176, 356, 208, 150), belly, 6);
        for (const double x : { 268.0, 292.0 })
            canvas.drawOval(QRectF(x - 4, 350, 8, 6), Paint::fill(withAlpha(look.skin.line, 170)));
    }
    art::strokeLine(canvas, bodyShape(), look.skin.line, lineWidth);
}

void paintWhole(Canvas& canvas)
{
    const Look& look = leafGreen;
    // Painted from back to front: tail, plates, feet and arms come first so that the body covers
    // their inner ends.
    paintTail(canvas, look);
    for (std::size_t i = 0; i < dino::crest.size(); ++i)
        paintPlate(canvas, look, i);
    paintBothSides(canvas, middle, [&look](Canvas& c) { paintFoot(c, look); });
    paintBothSides(canvas, middle, [&look](Canvas& c) { paintArm(c, look); });
    paintBody(canvas, look);
    // Darker spots over the crown.
    const CanvasSave saved(canvas);
    canvas.clipPath(bodyShape());
    for (const QPointF& at : { QPointF(196, 214), QPointF(232, 190), QPointF(360, 206), QPointF(392, 236) })
        canvas.drawOval(QRectF(at.x() - 11, at.y() - 8, 22, 16), Paint::fill(withAlpha(look.skin.shade, 150)));
}

// The pieces of one dinosaur: its plates by index, its feet and arms by side, its tail.
void addDino(PictureBook& book, const TextureSpec& body, std::span<const TexturePart> pieces, const Look& look,
    bool tailInBody, bool armInBody)
{
    // The painting runs long after addDino has returned, and it holds `look` by reference, so a
    // Look passed in must outlive the book. The constants above do. The flags are copied.
    addBody(book, body, [&look, tailInBody, armInBody](Canvas& c) {
        if (tailInBody)
            paintTail(c, look);
        // paintTwin draws the mirrored arm alone, so this flag puts just the right arm into the
        // body picture.
        if (armInBody)
            paintTwin(c, middle, [&look](Canvas& k) { paintArm(k, look); });
        paintBody(c, look);
    });
    std::size_t plateIndex = 0;
    for (const TexturePart& piece : pieces) {
        // Takes what follows the last underscore: "a_b_plate1.png" gives "plate1.png". With no
        // underscore, npos + 1 wraps to 0 and the full name is kept.
        const std::string_view name = piece.asset.substr(piece.asset.rfind('_') + 1);
        // The side letter must follow the kind directly, as in "footr.png". In "foot_r.png" the
        // cut above would leave "r.png", which matches no kind and falls through to the tail.
        const bool right = name.ends_with("r.png");
        Painting paint;
        if (name.starts_with("plate")) {
            // Counts plates alone, so feet or arms listed between them do not shift the numbering.
            // The plates must be listed in the order of `dino::crest`, whose root, angle and size
            // they take.
            const std::size_t i = plateIndex++;
            paint = [&look, i](Canvas& c) { paintPlate(c, look, i); };
        } else if (name.starts_with("foot")) {
            paint = [&look](Canvas& c) { paintFoot(c, look); };
        } else if (name.starts_with("arm")) {
            paint = [&look](Canvas& c) { paintArm(c, look); };
        } else {
            paint = [&look](Canvas& c) { paintTail(c, look); };
        }
        addPiece(book, piece, right ? twinOf(middle, paint) : paint);
    }
}

}

PictureBook dinoPictures()
{
    PictureBook book;
    addBody(book, dino::whole, paintWhole);
    // The two flags say whether the tail and the right arm are painted into the body picture.
    addDino(book, dino::plated, dino::platedPieces, mint, false, false);
    addDino(book, dino::spiked, dino::spikedPieces, sky, true, true);
    addDino(book, dino::rounded, dino::roundedPieces, lilac, true, false);
    return book;
}

}

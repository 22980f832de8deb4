// The pines: three rounded tiers of needles on a short trunk; one hung with a few lights,
// one with twig hands, roots for feet and a golden star on top.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/pine.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

using pine::middle;

constexpr art::Palette needles { .light = 0xFF9AD88A, .base = 0xFF3E9A5A, .shade = 0xFF1E5E36, .line = 0xFF0E2E1A };
constexpr art::Palette bark { .light = 0xFFB88A5A, .base = 0xFF7A5030, .shade = 0xFF4A2E16, .line = 0xFF2A180A };
constexpr art::Palette gold { .light = 0xFFFFF59A, .base = 0xFFFFD232, .shade = 0xFFE09A18, .line = 0xFF4A3006 };
constexpr double lineWidth = 7;

// The tiers from the bottom up, so each higher one lies over the one below. The face lies
// on the bottom tier, wide at the eyes and clear of the seam under the middle tier.
std::array<QPainterPath, 3> tiers()
{
    return { art::roundedTriangle({ middle, 190 }, { 22, 590 }, { 498, 590 }, 0.2),
        art::roundedTriangle({ middle, 110 }, { 96, 330 }, { 424, 330 }, 0.25),
        art::roundedTriangle({ middle, 40 }, { 156, 200 }, { 364, 200 }, 0.25) };
}

void paintTree(Canvas& canvas)
{
    QPainterPath trunk;
    trunk.addRoundedRect(QRectF(228, 560, 64, 52), 12, 12);
    art::paintShape(canvas, trunk, bark, lineWidth);
    for (const QPainterPath& tier : tiers())
        art::paintShape(canvas, tier, needles, lineWidth, { .core = 0.55, .rim = 0.3, .sheen = 0.2, .depth = 0.14 });
}

void paintLights(Canvas& canvas)
{
    constexpr std::array<std::pair<QPointF, Argb>, 6> lights { {
        { { 296, 168 }, 0xFFFF6A6A },
        { { 184, 296 }, 0xFFFFD24A },
        { { 350, 292 }, 0xFF6AB8FF },
        { { 110, 548 }, 0xFFFF8AD0 },
        { { 410, 548 }, 0xFFFFD24A },
        { { 228, 178 }, 0xFF6AB8FF },
    } };
    for (const auto& [at, color] : lights) {
        art::softSpot(canvas, QRectF(at.x() - 16, at.y() - 16, 32, 32), withAlpha(color, 110), 6);
        art::paintShape(canvas, art::oval(at, 9, 9), { 0xFFFFFFFF, color, color, 0xFF0E2E1A }, 3, art::flatShading);
    }
}

void paintStar(Canvas& canvas)
{
    art::paintShape(canvas, art::roundStar({ middle, 72 }, 46, 22, 0.2), gold, lineWidth);
}

void paintHand(Canvas& canvas)
{
    art::paintShape(canvas, art::taperedTube({ 126, 362 }, { 90, 330 }, { 56, 328 }, 10, 7), bark, lineWidth * 0.7);
    for (const QPointF& at : { QPointF(44, 314), QPointF(40, 342), QPointF(62, 312) })
        art::paintShape(canvas, art::oval(at, 15, 15), needles, lineWidth * 0.7, art::flatShading);
}

void paintRoot(Canvas& canvas)
{
    art::paintShape(canvas, art::taperedTube({ 244, 578 }, { 210, 600 }, { 170, 604 }, 13, 9), bark, lineWidth * 0.8);
}

}

PictureBook pinePictures()
{
    PictureBook book;
    addBody(book, pine::whole, [](Canvas& c) {
        paintTree(c);
        paintLights(c);
    });
    addBody(book, pine::bare, paintTree);
    const std::array<Painting, 5> painters { paintRoot, twinOf(middle, paintRoot), paintHand,
        twinOf(middle, paintHand), paintStar };
    for (std::size_t i = 0; i < pine::pieces.size(); ++i)
        addPiece(book, pine::pieces[i], painters[i]);
    return book;
}

}

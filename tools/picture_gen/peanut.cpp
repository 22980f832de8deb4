// The peanuts: a tan shell pinched at its waist with a net of shallow dimples; roasted
// darker with stick arms and round hands, or on little feet with one hand raised.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/peanut.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

using peanut::middle;

constexpr art::Palette shell { .light = 0xFFF8E2B8, .base = 0xFFDDB47A, .shade = 0xFFAE7C42, .line = 0xFF5A3A18 };
// The armed peanut is roasted a shade darker.
constexpr art::Palette roasted { .light = 0xFFE2B47C, .base = 0xFFB47A40, .shade = 0xFF83521F, .line = 0xFF46280C };
constexpr art::Palette stick { .light = 0xFFD2AA78, .base = 0xFFA67A4C, .shade = 0xFF7A5530, .line = 0xFF2A180A };
constexpr art::Palette glove { .light = 0xFFFFFFFF, .base = 0xFFF6F2EC, .shade = 0xFFCFC4B4, .line = 0xFF2A180A };
// The shell's outline; the limbs take a share of it, 4.2 for sticks and fingers and 5.6 for palms
// and feet.
constexpr double lineWidth = 7;

const QPainterPath& shellShape()
{
    // Built on the first call and kept, so the returned reference stays valid. The lobes alone
    // would meet at a half-width of about 118; the third oval fills that notch out to 132.
    static const QPainterPath shape = art::oval({ middle, 240 }, 150, 140)
                                          .united(art::oval({ middle, 420 }, 162, 138))
                                          .united(art::oval({ middle, 332 }, 132, 70))
                                          .simplified();
    return shape;
}

// The parameter hides the constant of the same name, so dimples and outline follow the palette
// passed in.
void paintShell(Canvas& canvas, const art::Palette& shell)
{
    art::fillShaded(canvas, shellShape(), shell);
    {
        // The clip cuts dimples at the edge and ends with this block, so the outline keeps its
        // full width.
        const CanvasSave saved(canvas);
        canvas.clipPath(shellShape());
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 8; ++col) {
                // Odd rows shift by half a column. The test below looks at the dimple's centre: in
                // row 2, at y 210, column 0 at x 104 stays and column 1 at x 148 is skipped.
                const QPointF at(104 + col * 44 + (row % 2) * 22, 118 + row * 46);
                // Keep the dimples off the face.
                if (at.x() > 124 && at.x() < 396 && at.y() > 196 && at.y() < 350)
                    continue;
                canvas.drawOval(QRectF(at.x() - 9, at.y() - 6, 18, 12), Paint::fill(withAlpha(shell.shade, 70)));
            }
        }
    }
    art::strokeLine(canvas, shellShape(), shell.line, lineWidth);
}

void paintArm(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 124, 340 }, { 70, 398 }, 12, 11), stick, lineWidth * 0.6);
    // Painted after the stick, so that the hand covers its round end.
    art::paintShape(canvas, art::oval({ 66, 404 }, 20, 20), glove, lineWidth * 0.8);
}

// An arm raised up and out, its open hand spread.
void paintWavingHand(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 396, 332 }, { 460, 240 }, 12, 11), stick, lineWidth * 0.6);
    const QPointF palm(466, 228);
    // The fingers start at the palm's centre and the palm goes on last to hide their roots. The
    // second one reaches about 35 from the centre, past the palm's 20 or so.
    for (const auto& [dx, dy] : std::array<std::pair<double, double>, 4> { { { -22, -14 }, { -8, -26 }, { 8, -27 }, { 22, -18 } } })
        art::paintShape(canvas, art::capsule(palm, palm + QPointF(dx, dy), 8, 8), glove, lineWidth * 0.6);
    art::paintShape(canvas, art::oval(palm, 22, 20), glove, lineWidth * 0.8);
}

void paintFoot(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 224, 540 }, { 220, 560 }, 12, 11), stick, lineWidth * 0.6);
    art::paintShape(canvas, art::oval({ 212, 570 }, 30, 16), glove, lineWidth * 0.8);
}

}

PictureBook peanutPictures()
{
    PictureBook book;
    // The painting keeps a reference to the palette and runs after this function has returned, so
    // pass palettes that live at namespace scope, not temporaries.
    const auto paintIn = [](const art::Palette& palette) { return [&palette](Canvas& c) { paintShell(c, palette); }; };
    addBody(book, peanut::whole, paintIn(shell));
    addBody(book, peanut::armed, paintIn(roasted));
    addBody(book, peanut::waving, paintIn(shell));
    // Each painter must match the piece at its index, whose bounds decide what part of the drawing
    // the picture shows.
    addPiece(book, peanut::armedPieces[0], paintArm);
    addPiece(book, peanut::armedPieces[1], twinOf(middle, paintArm));
    addPiece(book, peanut::wavingPieces[0], paintFoot);
    addPiece(book, peanut::wavingPieces[1], twinOf(middle, paintFoot));
    // No twin here, as the raised hand takes the other side.
    addPiece(book, peanut::wavingPieces[2], paintArm);
    addPiece(book, peanut::wavingPieces[3], paintWavingHand);
    return book;
}

}

/*
 * Tests painting a whole face in two layers: EyeScene, which draws from a set of parameters, and
 * EyesWidget, which owns a model, advances it by ticks and paints it. Faces are drawn on
 * transparent images, so counting pixels with some alpha measures how much was painted. Seeds and
 * clocks are fixed to make pictures comparable. A face is advanced before its parameters are
 * taken, and painting must leave the model as it found it.
 */
#include "pet/rig/eye_scene.h"

#include "pet/core/eye_drive.h"
#include "pet/style/eye_style.h"
#include "pet/ui/eyes_widget.h"
#include "pet/rig/capability.h"
#include "pet/rig/textures.h"
#include "tests/support/face_fixture.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace pemmo {
namespace {

constexpr int side = 240;

// Pixels that something covered.
int paintedPixels(const QImage& image, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return n;
}

QImage paintScene(const EyeSceneParams& params, QSize size = QSize(side, side))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    EyeScene::paint(canvas, QSizeF(size), params);
    // The canvas is ended before the painter it draws through, and both before the image is handed
    // on.
    canvas.end();
    painter.end();
    return image;
}

// A settled face of the style: its model advanced for a second.
struct Face : test::LiveFace {
    explicit Face(EyeStyle style)
        : LiveFace({ .seed = 3 })
    {
        // The style has to be set before the frames run, so that the model settles in that style:
        // 60 steps of 0.016 come to 0.96 s.
        model.config.style = style;
        frames(60, 0.016);
    }

    // Reads the model as it stands, without advancing it, so several calls on one face differ only
    // in the visitor. A null visitor means the face is alone.
    [[nodiscard]] EyeSceneParams params(const EyeConfig* visitor = nullptr, double amount = 0) const
    {
        return { .config = model.config,
            .drive = model.drive(),
            .gazeLeft = model.gaze().pupilLeft(),
            .gazeRight = model.gaze().pupilRight(),
            .visitor = visitor,
            .visitorAmount = amount };
    }
};

TEST(EyeScene, PaintsAFaceForEachEyeKind)
{
    for (EyeStyle style : { EyeStyle::googly, EyeStyle::marmalade4, EyeStyle::orchid }) {
        SCOPED_TRACE(std::string(styleId(style)));
        const Face face(style);
        const QImage image = paintScene(face.params());
        // With PEMMO_LOOK_DIR set, the pictures are also saved there to be looked at; the checks
        // do not depend on it.
        if (const char* dir = std::getenv("PEMMO_LOOK_DIR"))
            image.save(QString("%1/scene_%2.png").arg(dir, QString::fromUtf8(styleId(style).data())));
        // The middle square is 120 x 120 = 14400 pixels, and the 3600 asked for are a quarter of
        // it.
        const int middle = paintedPixels(image, QRect(side / 4, side / 4, side / 2, side / 2));
        EXPECT_GT(middle, side * side / 16); // a face fills a good part of the centre
    }
}

TEST(EyeScene, EmptyAreaPaintsNothing)
{
    const Face face(EyeStyle::googly);
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Canvas canvas(painter);
    // The image has room for 8 x 8 pixels, so it is the empty size passed here, not the image's
    // edge, that keeps the face from being drawn.
    EyeScene::paint(canvas, QSizeF(0, 0), face.params());
    canvas.end();
    painter.end();
    EXPECT_EQ(paintedPixels(image, image.rect()), 0);
}

TEST(EyeScene, VisitingFriendSlidesInAtTheBottomCorner)
{
    const Face face(EyeStyle::googly);
    EyeConfig friendConfig = face.model.config;
    friendConfig.style = EyeStyle::orchid;
    const QImage alone = paintScene(face.params());
    // The left fifth of the lower half, 48 x 120 pixels, where the friend comes in.
    const QRect leftCorner(0, side / 2, side / 5, side / 2);

    struct Case {
        double amount;
        bool drawn;
    };
    for (const Case c : { Case { 0.01, false }, Case { 0.5, true }, Case { 1, true } }) {
        const QImage visited = paintScene(face.params(&friendConfig, c.amount));
        // Pixel for pixel the same as without a visitor while the amount is as small as 0.01, and
        // different once the friend is drawn.
        EXPECT_EQ(visited == alone, !c.drawn) << c.amount;
        if (c.drawn && std::getenv("PEMMO_LOOK_DIR"))
            visited.save(QString("%1/scene_visit_%2.png").arg(std::getenv("PEMMO_LOOK_DIR")).arg(c.amount));
        if (c.drawn) {
            EXPECT_GT(paintedPixels(visited, leftCorner), paintedPixels(alone, leftCorner));
        }
    }
}

TEST(EyeScene, FriendBoxSlidesOut)
{
    const QSizeF size(100, 100);
    // The box is 0.66 of the area, 66, and stands on the bottom edge: 34 + 66 = 100. Fully in, it
    // still hangs 0.34 x 66 = 22.44 over the side, mirrored for the right.
    EXPECT_EQ(EyeScene::visitorBox(size, 1, true), QRectF(-0.34 * 66, 34, 66, 66));
    EXPECT_EQ(EyeScene::visitorBox(size, 1, false), QRectF(100 - 66 + 0.34 * 66, 34, 66, 66));
    // At amount 0 it is 0.62 x 66 = 40.92 further out, with its left edge at -63.36. Its right
    // edge is then at 2.64, still just inside the area.
    EXPECT_EQ(EyeScene::visitorBox(size, 0, true).left(), -0.34 * 66 - 0.62 * 66);
    EXPECT_EQ(EyeScene::visitorBox(size, 5, true), EyeScene::visitorBox(size, 1, true)); // clamped
}

TEST(EyesWidget, TicksAdvanceTheModelWithinBounds)
{
    // The clock stands still throughout, so the model's time can move only by the steps worked out
    // from the elapsed seconds given to tick. The widget's clock refers to this variable, which
    // must outlive it.
    std::int64_t now = 1'780'000'000'000;
    EyesModel* handed = nullptr;
    EyesWidget widget(EyeConfig {}, 0.22, EyeSurface::widget, [&](EyesModel& m) { handed = &m; },
        EyesModelSources { .clock = [&] { return now; }, .seed = 5, .styleChannels = &capability::styleChannels });
    // The callback has already received the widget's own model by the time the constructor is
    // done.
    ASSERT_EQ(handed, &widget.model());
    widget.resize(side, side);
    widget.model().size = QSizeF(side, side);

    struct Case {
        double elapsedS;
        double step; // the model's time step
    };
    double time = 0;
    int repaints = 0;
    // The first tick has nothing before it and takes 0.016. After that the step is the difference,
    // 5.02 - 5.0 = 0.02, but at most 0.05 for the jump of 3.98 s and 0 when time runs backwards.
    // Even the step of 0 asks for a repaint.
    for (const Case c : { Case { 5.0, 0.016 }, Case { 5.02, 0.02 }, Case { 9.0, 0.05 }, Case { 8.0, 0 } }) {
        widget.tick(c.elapsedS);
        time += c.step;
        EXPECT_NEAR(widget.model().drive().time, time, 1e-9) << c.elapsedS;
        EXPECT_EQ(widget.repaints(), ++repaints);
    }

    EyeConfig paused;
    paused.paused = true;
    widget.setParameters(paused, 0.22, EyeSurface::widget);
    // Unpaused, going from 8.0 to 9.5 would add the largest step of 0.05; paused, neither the time
    // nor the repaint count moves.
    widget.tick(9.5);
    EXPECT_NEAR(widget.model().drive().time, time, 1e-9);
    EXPECT_EQ(widget.repaints(), repaints);
}

TEST(EyesWidget, PaintsItsFace)
{
    std::int64_t now = 1'780'000'000'000;
    EyesWidget widget(EyeConfig {}, 0.22, EyeSurface::widget, {},
        EyesModelSources { .clock = [&] { return now; }, .seed = 5, .styleChannels = &capability::styleChannels });
    widget.resize(side, side);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // No tick has run yet: a new widget must be able to paint from its starting state.
    widget.paintFace(painter, QSizeF(side, side));
    painter.end();
    EXPECT_GT(paintedPixels(image, image.rect()), side * side / 16);
}

TEST(EyesWidget, PaintsAtItsScaleAndSurfaceAndLeavesTheModelAlone)
{
    std::int64_t now = 1'780'000'000'000;
    // The body pictures stay unloaded, as in a process of its own, whatever another test
    // of this process has already loaded: the painted area then follows the eyes' scale.
    Textures::resetInstance();
    EyeConfig config;
    config.floatingEyeScale = 1.6; // the floating layout draws larger eyes than the widget's
    struct Case {
        double scale;
        EyeSurface surface;
    };
    std::vector<int> painted;
    // Seed, clock and tick are the same in each case, so the painted areas differ through scale
    // and surface alone. The second case changes only the scale and the third only the surface,
    // each against the first.
    for (const Case c : { Case { 0.22, EyeSurface::widget }, Case { 0.33, EyeSurface::widget },
             Case { 0.22, EyeSurface::floating } }) {
        EyesWidget widget(config, c.scale, c.surface, {},
            EyesModelSources { .clock = [&] { return now; }, .seed = 5, .styleChannels = &capability::styleChannels });
        widget.model().size = QSizeF(side, side);
        widget.tick(0.016);
        const std::int64_t modelNow = widget.model().nowMs();
        const double time = widget.model().drive().time;
        QImage image(2 * side, 2 * side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        widget.paintFace(painter, QSizeF(2 * side, 2 * side)); // a size of the caller's, not the model's
        painter.end();
        painted.push_back(paintedPixels(image, image.rect()));
        EXPECT_EQ(widget.model().size, QSizeF(side, side));
        EXPECT_EQ(widget.model().nowMs(), modelNow);
        EXPECT_EQ(widget.model().drive().time, time);
    }
    // 0.33 is 1.5 times 0.22, and an area growing with the square would be 2.25 times as large.
    // Asking for more than 1.5 times leaves room for parts that do not grow in step.
    EXPECT_GT(painted[1], painted[0] * 3 / 2); // the larger scale
    EXPECT_GT(painted[2], painted[0] * 3 / 2); // the floating surface's larger eyes
}

}
}

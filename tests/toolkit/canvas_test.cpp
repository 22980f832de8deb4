#include "toolkit/canvas.h"

#include "toolkit/gradient.h"
#include "toolkit/inked_bounds.h"

#include <QFont>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

namespace pemmo {
namespace {

QImage surface(int width, int height, Argb fill = 0)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

Argb at(const QImage& image, int x, int y)
{
    return image.pixel(x, y); // as stored: premultiplied
}

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// Runs `draw` on a canvas over `image` and ends the painter before the caller reads pixels.
template<typename Draw>
void paint(QImage& image, Draw draw)
{
    QPainter painter(&image);
    Canvas canvas(painter);
    draw(canvas);
}

TEST(Canvas, LayerOpacityScalesAlpha)
{
    struct Case {
        double outer, inner;
        int alpha;
    };
    const Case cases[] = { { 0.5, 1.0, 128 }, { 0.5, 0.5, 64 }, { 1.0, 1.0, 255 }, { 0.0, 1.0, 0 } };
    for (const Case& c : cases) {
        QImage image = surface(40, 40);
        paint(image, [&](Canvas& canvas) {
            canvas.saveLayer(std::nullopt, c.outer);
            canvas.saveLayer(QRectF(0, 0, 40, 40), c.inner);
            canvas.drawRect(QRectF(10, 10, 20, 20), Paint::fill(0xFFFF0000));
            canvas.restore();
            canvas.restore();
        });
        EXPECT_NEAR(alphaAt(image, 20, 20), c.alpha, 1) << c.outer << " x " << c.inner;
        EXPECT_EQ(alphaAt(image, 5, 5), 0);
    }
}

TEST(Canvas, LayerBoundsCutWhatLiesOutside)
{
    QImage image = surface(40, 40);
    paint(image, [](Canvas& canvas) {
        canvas.translate(5, 5);
        canvas.saveLayer(QRectF(0, 0, 10, 10));
        canvas.drawRect(QRectF(0, 0, 30, 30), Paint::fill(0xFF0000FF));
        canvas.restore();
    });
    EXPECT_EQ(at(image, 10, 10), 0xFF0000FFu);
    EXPECT_EQ(alphaAt(image, 20, 20), 0);
    EXPECT_EQ(alphaAt(image, 2, 2), 0);
}

TEST(Canvas, ScreenBlendLightens)
{
    // screen(a, b) = a + b - ab: two greys of 128 give about 192.
    const auto screenLayer = [](Canvas& canvas) {
        canvas.saveLayer(std::nullopt, 1.0, BlendMode::screen);
        canvas.drawRect(QRectF(0, 0, 10, 10), Paint::fill(0xFF808080));
        canvas.restore();
    };
    const auto screenPaint = [](Canvas& canvas) {
        Paint p = Paint::fill(0xFF808080);
        p.blend = BlendMode::screen;
        canvas.drawRect(QRectF(0, 0, 10, 10), p);
    };
    for (const auto& draw : { std::function<void(Canvas&)>(screenLayer), std::function<void(Canvas&)>(screenPaint) }) {
        QImage image = surface(20, 20, 0xFF808080);
        paint(image, draw);
        EXPECT_NEAR(qRed(at(image, 5, 5)), 192, 1);
        EXPECT_EQ(at(image, 15, 15), 0xFF808080u);
    }
}

TEST(Canvas, AntiAliasedClipSoftensEdgesAndSparesTheOutside)
{
    QImage image = surface(60, 60, 0xFFFF0000);
    paint(image, [](Canvas& canvas) {
        const CanvasSave saved(canvas);
        QPainterPath disc;
        disc.addEllipse(QPointF(30, 30), 20, 20);
        canvas.clipPath(disc);
        canvas.drawColor(0xFF0000FF);
    });
    EXPECT_EQ(at(image, 30, 30), 0xFF0000FFu);
    for (const QPoint p : { QPoint(2, 2), QPoint(57, 30), QPoint(30, 57), QPoint(45, 45), QPoint(9, 30) })
        EXPECT_EQ(at(image, p.x(), p.y()), 0xFFFF0000u) << p.x() << "," << p.y();
    int mixed = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const Argb c = at(image, x, y);
            mixed += (qRed(c) > 20 && qBlue(c) > 20) ? 1 : 0;
            ASSERT_EQ(qAlpha(c), 255);
        }
    EXPECT_GE(mixed, 60); // partly covered pixels all round the edge
}

TEST(Canvas, ClipKeepsTheBackdropForBlendModes)
{
    // Cutting a hole with destination-out inside a clip touches only the clipped part,
    // and a cut-away (difference) clip leaves its inside alone.
    QImage image = surface(40, 40, 0xFF00FF00);
    paint(image, [](Canvas& canvas) {
        canvas.save();
        canvas.clipRect(QRectF(10.5, 10.5, 10, 10));
        Paint punch = Paint::fill(0xFF000000);
        punch.blend = BlendMode::dstOut;
        canvas.drawRect(QRectF(0, 0, 40, 40), punch);
        canvas.restore();

        canvas.save();
        QPainterPath keep;
        keep.addRect(0, 0, 25.5, 25);
        canvas.clipPath(keep, ClipOp::difference);
        canvas.drawColor(0xFFFFFFFF);
        canvas.restore();
    });
    EXPECT_EQ(alphaAt(image, 15, 15), 0);
    EXPECT_NEAR(alphaAt(image, 10, 15), 128, 2); // the half-covered column
    EXPECT_EQ(at(image, 5, 5), 0xFF00FF00u);
    EXPECT_EQ(at(image, 15, 30), 0xFFFFFFFFu);
    EXPECT_EQ(at(image, 30, 10), 0xFFFFFFFFu);
    const Argb edge = at(image, 25, 10); // half kept green, half painted white
    EXPECT_NEAR(qRed(edge), 128, 2);
    EXPECT_EQ(qGreen(edge), 255);
}

TEST(Canvas, SaveRestoreBalances)
{
    QImage image = surface(20, 20);
    QPainter painter(&image);
    painter.translate(3, 4);
    {
        Canvas canvas(painter);
        EXPECT_EQ(canvas.saveCount(), 1);
        {
            const CanvasSave saved(canvas);
            canvas.translate(10, 0);
            canvas.saveLayer(std::nullopt, 0.5);
            canvas.clipRect(QRectF(0, 0, 3.3, 3.3));
            EXPECT_EQ(canvas.saveCount(), 3);
            EXPECT_EQ(canvas.transform().map(QPointF(0, 0)), QPointF(13, 4));
        }
        EXPECT_EQ(canvas.saveCount(), 1);
        canvas.restore(); // one too many: ignored
        EXPECT_EQ(canvas.transform().map(QPointF(0, 0)), QPointF(3, 4));
        canvas.save();
        canvas.clipRect(QRectF(0, 0, 2, 2)); // left open: closed when the canvas goes
    }
    EXPECT_EQ(painter.worldTransform(), QTransform::fromTranslate(3, 4));
    EXPECT_FALSE(painter.hasClipping());
}

// Without a painter a canvas keeps the save levels and transforms one with a painter keeps,
// through layers, clips and an extra restore, and draws nothing.
TEST(Canvas, WithoutAPainterFollowsSavesAndTransformsAlone)
{
    QImage image = surface(60, 60);
    QPainter painter(&image);
    Canvas painted(painter);
    Canvas followed;
    followed.beginTransformsOnly();
    const std::vector<std::function<void(Canvas&)>> steps {
        [](Canvas& c) { c.translate(3.5, 2); },
        [](Canvas& c) { c.save(); },
        [](Canvas& c) { c.rotate(0.4); },
        [](Canvas& c) { c.scale(1.5, 0.5); },
        [](Canvas& c) { c.saveLayer(QRectF(0, 0, 20, 20), 0.5); },
        [](Canvas& c) { c.concat(QTransform(1, 0.2, 0, 1, 4, 5)); },
        [](Canvas& c) { c.clipRect(QRectF(1.5, 1.5, 9, 9)); },
        [](Canvas& c) { c.drawRect(QRectF(0, 0, 10, 10), Paint::fill(0xFFFF0000)); },
        [](Canvas& c) { c.restore(); },
        [](Canvas& c) { c.translate(-7, 1); },
        [](Canvas& c) { c.restore(); },
        [](Canvas& c) { c.restore(); },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i](painted);
        steps[i](followed);
        EXPECT_EQ(followed.saveCount(), painted.saveCount()) << "step " << i;
        for (const QPointF p : { QPointF(0, 0), QPointF(10, -4) }) {
            EXPECT_NEAR(followed.transform().map(p).x(), painted.transform().map(p).x(), 1e-9) << "step " << i;
            EXPECT_NEAR(followed.transform().map(p).y(), painted.transform().map(p).y(), 1e-9) << "step " << i;
        }
    }
    EXPECT_TRUE(followed.takeDrawn().isEmpty());
    EXPECT_TRUE(followed.deviceClipBounds().isEmpty());
}

TEST(Canvas, MeshMapsTextureCornersAndClamps)
{
    // A 2 x 2 texture: red, green on top; blue, white below.
    QImage texture(2, 2, QImage::Format_ARGB32);
    texture.setPixel(0, 0, 0xFFFF0000);
    texture.setPixel(1, 0, 0xFF00FF00);
    texture.setPixel(0, 1, 0xFF0000FF);
    texture.setPixel(1, 1, 0xFFFFFFFF);

    struct Case {
        const char* name;
        QRectF quad;
        QRectF texRect; // texture pixels spread over the quad
        QPoint topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        { "upright", { 10, 10, 40, 40 }, { 0, 0, 2, 2 }, { 12, 12 }, { 47, 12 }, { 12, 47 }, { 47, 47 } },
        // Texture coordinates far past the edges: the edge pixels repeat outward.
        { "clamped", { 10, 10, 40, 40 }, { -20, -20, 42, 42 }, { 12, 12 }, { 47, 12 }, { 12, 47 }, { 47, 47 } },
    };
    for (const Case& c : cases) {
        QImage image = surface(60, 60);
        Mesh mesh;
        mesh.setGrid(
            3, [&](int j, int k) { return QPointF(c.quad.left() + c.quad.width() * k / 3, c.quad.top() + c.quad.height() * j / 3); },
            [&](int j, int k) { return QPointF(c.texRect.left() + c.texRect.width() * k / 3, c.texRect.top() + c.texRect.height() * j / 3); });
        paint(image, [&](Canvas& canvas) { canvas.drawMesh(mesh, texture); });
        EXPECT_EQ(at(image, c.topLeft.x(), c.topLeft.y()), 0xFFFF0000u) << c.name;
        EXPECT_EQ(at(image, c.topRight.x(), c.topRight.y()), 0xFF00FF00u) << c.name;
        EXPECT_EQ(at(image, c.bottomLeft.x(), c.bottomLeft.y()), 0xFF0000FFu) << c.name;
        EXPECT_EQ(at(image, c.bottomRight.x(), c.bottomRight.y()), 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(alphaAt(image, 9, 30), 0) << c.name;
        EXPECT_EQ(alphaAt(image, 50, 30), 0) << c.name;
        EXPECT_EQ(alphaAt(image, 30, 50), 0) << c.name;
        EXPECT_EQ(alphaAt(image, 30, 10), 255) << c.name;
    }
}

TEST(Canvas, MeshFollowsTheTransformWithoutSeams)
{
    // A half-transparent texture over a turned 16 x 16 grid: every covered pixel is blended
    // exactly once, so no pixel inside shows a seam (0) or a double blend (about 192).
    QImage texture(4, 4, QImage::Format_ARGB32_Premultiplied);
    texture.fill(0x80000080);
    Mesh mesh;
    mesh.setGrid(
        16, [](int j, int k) { return QPointF(-20 + 40.0 * k / 16, -20 + 40.0 * j / 16); },
        [](int j, int k) { return QPointF(4.0 * k / 16, 4.0 * j / 16); });
    QImage image = surface(80, 80);
    paint(image, [&](Canvas& canvas) {
        canvas.translate(40, 40);
        canvas.rotate(0.3);
        canvas.drawMesh(mesh, texture);
    });
    for (int y = 28; y < 52; ++y)
        for (int x = 28; x < 52; ++x)
            ASSERT_EQ(alphaAt(image, x, y), 128) << x << "," << y;
    EXPECT_EQ(alphaAt(image, 5, 5), 0);
}

TEST(Canvas, MeshOfLongSliversBlendsEachPixelOnce)
{
    // A fan of long thin triangles far down a tall target. Its spokes run from a pixel centre
    // along small whole steps (3 across, 2 down...), so they pass exactly through pixel
    // centres every few rows, where the two triangles beside a spoke, which walk it from
    // different first rows, must still agree: every covered pixel is blended exactly once
    // (128), never left out (0) or blended twice (about 192).
    const QPoint directions[] = { { 1, 0 }, { 3, 1 }, { 2, 1 }, { 3, 2 }, { 1, 1 }, { 2, 3 }, { 1, 2 }, { 1, 3 } };
    constexpr double radius = 300;
    const QPointF centre(320.5, 2600.5);
    QImage texture(4, 4, QImage::Format_ARGB32_Premultiplied);
    texture.fill(0x80000080);
    Mesh mesh;
    mesh.positions.push_back(centre);
    mesh.texCoords.emplace_back(2, 2);
    // Every direction turned through the four quarters, in order round the centre.
    for (int quarter = 0; quarter < 4; ++quarter) {
        for (const QPoint d : directions) {
            const QPoint turned = quarter == 0 ? d : quarter == 1 ? QPoint(-d.y(), d.x()) : quarter == 2 ? -d : QPoint(d.y(), -d.x());
            const double steps = std::floor(radius / std::hypot(turned.x(), turned.y()));
            mesh.positions.push_back(centre + steps * QPointF(turned));
            mesh.texCoords.emplace_back(2 + turned.x() / 4.0, 2 + turned.y() / 4.0);
        }
    }
    const auto spokes = static_cast<std::uint32_t>(mesh.positions.size() - 1);
    for (std::uint32_t i = 0; i < spokes; ++i)
        mesh.indices.insert(mesh.indices.end(), { 0, 1 + i, 1 + (i + 1) % spokes });
    QImage image = surface(640, 2920);
    paint(image, [&](Canvas& canvas) { canvas.drawMesh(mesh, texture); });
    // Clear of the rim: the fan reaches at least this far from the centre in every direction.
    constexpr double inner = 200;
    for (int y = 2390; y < 2810; ++y) {
        for (int x = 110; x < 530; ++x) {
            if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) < inner) {
                ASSERT_EQ(alphaAt(image, x, y), 128) << x << "," << y;
            }
        }
    }
}

TEST(Canvas, ClippedMeshDrawsWhatTheWholeMeshDrawsThere)
{
    // A turned grid of a two-colour texture, drawn whole and then within each clip (a
    // repaint of an area): inside the clip the pixels are the same, outside none change.
    QImage texture(2, 2, QImage::Format_ARGB32_Premultiplied);
    texture.fill(0xFF0000FF);
    texture.setPixel(1, 0, 0x8000FF00);
    Mesh mesh;
    mesh.setGrid(
        8, [](int j, int k) { return QPointF(-25 + 50.0 * k / 8, -25 + 50.0 * j / 8); },
        [](int j, int k) { return QPointF(2.0 * k / 8, 2.0 * j / 8); });
    const auto draw = [&](std::optional<QRect> clip) {
        QImage image = surface(80, 80);
        paint(image, [&](Canvas& canvas) {
            if (clip)
                canvas.clipRect(QRectF(*clip));
            canvas.translate(40.3, 39.6);
            canvas.rotate(0.4);
            canvas.drawMesh(mesh, texture);
        });
        return image;
    };
    const QImage whole = draw(std::nullopt);
    const struct {
        const char* name;
        QRect clip;
    } cases[] = {
        { "a corner of the mesh", QRect(8, 8, 12, 10) },
        { "one pixel inside", QRect(40, 40, 1, 1) },
        { "a strip across", QRect(0, 37, 80, 3) },
        { "a column at its edge", QRect(62, 0, 4, 80) },
        { "off the mesh", QRect(0, 0, 5, 5) },
    };
    for (const auto& c : cases) {
        const QImage clipped = draw(c.clip);
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(at(clipped, x, y), c.clip.contains(x, y) ? at(whole, x, y) : 0u) << c.name << " " << x << "," << y;
        }
    }
}

TEST(Canvas, MeshInALayerWithABlendMode)
{
    QImage texture(1, 1, QImage::Format_ARGB32_Premultiplied);
    texture.fill(0xFF808080);
    Mesh mesh;
    mesh.setGrid(1, [](int j, int k) { return QPointF(20.0 * k, 20.0 * j); }, [](int, int) { return QPointF(0.5, 0.5); });
    QImage image = surface(30, 30, 0xFF808080);
    Paint screen;
    screen.blend = BlendMode::screen;
    paint(image, [&](Canvas& canvas) { canvas.drawMesh(mesh, texture, screen); });
    EXPECT_NEAR(qRed(at(image, 10, 10)), 192, 1);
    EXPECT_EQ(at(image, 25, 25), 0xFF808080u);
}

TEST(Canvas, SweepGradientRunsClockwiseFromTheRight)
{
    const GradientStop stops[] = {
        { 0.0, 0xFFFF0000 }, { 0.25, 0xFF00FF00 }, { 0.5, 0xFF0000FF }, { 0.75, 0xFFFFFF00 }, { 1.0, 0xFFFF0000 },
    };
    const Gradient sweep = Gradient::sweep(QPointF(50, 50), stops);
    QImage image = surface(100, 100);
    paint(image, [&](Canvas& canvas) {
        Paint p;
        p.shader = &sweep;
        canvas.drawRect(QRectF(0, 0, 100, 100), p);
    });
    struct Case {
        int angleDeg; // clockwise on screen from the right
        Argb dominant;
    };
    const Case cases[] = { { 0, 0xFFFF0000 }, { 90, 0xFF00FF00 }, { 180, 0xFF0000FF }, { 270, 0xFFFFFF00 } };
    for (const Case& c : cases) {
        const double a = c.angleDeg * std::numbers::pi / 180 + 0.02; // just past the ray, off the seam
        const Argb got = at(image, static_cast<int>(50 + 40 * std::cos(a)), static_cast<int>(50 + 40 * std::sin(a)));
        for (const int shift : { 16, 8, 0 })
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.dominant >> shift) & 0xFF), 40)
                << c.angleDeg << " shift " << shift;
    }
}

TEST(Canvas, GradientsLinearAndRadial)
{
    const Argb blackToWhite[] = { 0xFF000000, 0xFFFFFFFF };
    const Gradient linear = Gradient::linear(QPointF(0, 0), QPointF(100, 0), blackToWhite);
    const Gradient radial = Gradient::radial(QPointF(50, 50), 50, blackToWhite);
    for (const Gradient* g : { &linear, &radial }) {
        QImage image = surface(100, 100);
        paint(image, [&](Canvas& canvas) {
            Paint p;
            p.shader = g;
            canvas.drawRect(QRectF(0, 0, 100, 100), p);
        });
        EXPECT_LT(qRed(at(image, g == &linear ? 2 : 50, 50)), 10);
        EXPECT_NEAR(qRed(at(image, 75, 50)), g == &linear ? 191 : 128, 6);
        EXPECT_EQ(alphaAt(image, 75, 50), 255);
    }
    // The paint's alpha fades a gradient.
    QImage faded = surface(100, 100);
    paint(faded, [&](Canvas& canvas) {
        Paint p;
        p.color = 0x80000000;
        p.shader = &linear;
        canvas.drawRect(QRectF(0, 0, 100, 100), p);
    });
    EXPECT_NEAR(alphaAt(faded, 50, 50), 128, 1);
}

// A kept canvas, as the painting thread keeps one, whose painter ends and begins again
// between the pieces of a batch (to read or change the pixels drawn so far), draws each
// piece as a fresh canvas and painter do: the pens and brushes it kept, some holding a
// gradient that is moved in place between pieces, are handed out afresh.
TEST(Canvas, AKeptCanvasDrawsOnAPainterEndedAndBegunAgain)
{
    const Argb blackToWhite[] = { 0xFF000000, 0xFFFFFFFF };
    Gradient moving = Gradient::radial(QPointF(20, 20), 10, blackToWhite);
    const auto drawPiece = [&](Canvas& canvas, int i) {
        const double width = 1 + i % 4;
        Paint lined = Paint::stroke(0xFF000000u | static_cast<Argb>(i * 0x0A0703), width, StrokeCap::round);
        if (i % 3 == 0)
            lined.shader = &moving;
        if (i % 4 == 1)
            canvas.saveLayer(QRectF(0, 0, 48, 48), 0.6);
        canvas.drawLine(QPointF(2 + i, 4), QPointF(44, 40 - i), lined);
        canvas.drawCircle(QPointF(24, 24), 4 + i % 9, Paint { .color = 0xC0000000u | static_cast<Argb>(i * 0x030507), .shader = i % 2 ? &moving : nullptr });
        if (i % 4 == 1)
            canvas.restore();
    };
    constexpr int pieces = 24;
    QImage kept = surface(48, 48 * pieces);
    QImage fresh = surface(48, 48 * pieces);
    Canvas canvas;
    QPainter painter(&kept);
    for (int i = 0; i < pieces; ++i) {
        moving.moveRadial(QPointF(10 + i, 30 - i), 8 + i % 5);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(0, 48 * i);
        canvas.begin(painter);
        drawPiece(canvas, i);
        canvas.end();
        painter.restore();
        painter.end();
        painter.begin(&kept);

        QPainter own(&fresh);
        own.setRenderHint(QPainter::Antialiasing);
        own.translate(0, 48 * i);
        Canvas once(own);
        drawPiece(once, i);
    }
    painter.end();
    EXPECT_EQ(kept, fresh);
}

long totalAlpha(const QImage& image)
{
    long sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += alphaAt(image, x, y);
    return sum;
}

TEST(Canvas, BlurSpreadsButKeepsTheTotal)
{
    const auto sharpSquare = [](Canvas& canvas) { canvas.drawRect(QRectF(27, 27, 10, 10), Paint::fill(0xFF000000)); };
    const auto blurredLayer = [&](Canvas& canvas) {
        canvas.saveLayer(std::nullopt, 1.0, BlendMode::srcOver, 3.0);
        sharpSquare(canvas);
        canvas.restore();
    };
    const auto blurredPaint = [](Canvas& canvas) {
        Paint p = Paint::fill(0xFF000000);
        p.blurSigma = 1.5;
        canvas.scale(2); // the blur follows the transform: sigma 3 on the device
        canvas.drawRect(QRectF(13.5, 13.5, 5, 5), p);
    };
    QImage sharp = surface(64, 64);
    paint(sharp, sharpSquare);
    for (const auto& draw : { std::function<void(Canvas&)>(blurredLayer), std::function<void(Canvas&)>(blurredPaint) }) {
        QImage image = surface(64, 64);
        paint(image, draw);
        EXPECT_NEAR(static_cast<double>(totalAlpha(image)), static_cast<double>(totalAlpha(sharp)), totalAlpha(sharp) * 0.02);
        EXPECT_GT(alphaAt(image, 24, 32), 20); // three pixels outside the square
        EXPECT_LT(alphaAt(image, 27, 32), 200); // its edge softened
        EXPECT_NEAR(alphaAt(image, 27, 32), alphaAt(image, 36, 32), 2); // evenly on both sides
        EXPECT_EQ(alphaAt(image, 5, 5), 0);
    }
}

TEST(Canvas, StrokesHonourWidthAndCaps)
{
    struct Case {
        StrokeCap cap;
        int alphaPastEnd;
    };
    const Case cases[] = { { StrokeCap::butt, 0 }, { StrokeCap::round, 255 }, { StrokeCap::square, 255 } };
    for (const Case& c : cases) {
        QImage image = surface(40, 20);
        paint(image, [&](Canvas& canvas) { canvas.drawLine(QPointF(10, 10), QPointF(30, 10), Paint::stroke(0xFF000000, 8, c.cap)); });
        EXPECT_EQ(alphaAt(image, 20, 7), 255);
        EXPECT_EQ(alphaAt(image, 20, 15), 0);
        EXPECT_EQ(alphaAt(image, 31, 10), c.alphaPastEnd);
    }
}

TEST(Canvas, ArcsTurnClockwiseFromTheRight)
{
    QImage image = surface(60, 60);
    paint(image, [](Canvas& canvas) {
        canvas.drawArc(QRectF(10, 10, 40, 40), 0, std::numbers::pi / 2, true, Paint::fill(0xFF000000));
    });
    EXPECT_EQ(alphaAt(image, 38, 38), 255); // below right: the first quarter clockwise
    EXPECT_EQ(alphaAt(image, 38, 22), 0);
    EXPECT_EQ(alphaAt(image, 22, 38), 0);
}

TEST(Canvas, ImagesAndTextLand)
{
    QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0xFF00FF00);
    QImage image = surface(40, 40);
    paint(image, [&](Canvas& canvas) {
        canvas.drawImage(picture, QPointF(2, 2));
        Paint faded;
        faded.color = 0x80000000;
        canvas.drawImageRect(picture, QRectF(0, 0, 4, 4), QRectF(20, 20, 8, 8), faded);
        canvas.drawText(QStringLiteral("W"), QPointF(2, 38), QFont(QStringLiteral("Sans"), 14), Paint::fill(0xFF0000FF));
    });
    EXPECT_EQ(at(image, 3, 3), 0xFF00FF00u);
    EXPECT_NEAR(alphaAt(image, 24, 24), 128, 1);
    EXPECT_EQ(alphaAt(image, 29, 29), 0);
    int inked = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            inked += alphaAt(image, x, y) > 0 ? 1 : 0;
    EXPECT_GT(inked, 10);
}

}
}

namespace pemmo {
namespace {

// Clips and meshes over surfaces the canvas cannot write straight into: images of other
// formats and a pixmap (no readable backdrop; source-over drawing still clips right).
TEST(Canvas, OtherSurfacesClipAndTakeMeshes)
{
    QImage green(1, 1, QImage::Format_ARGB32_Premultiplied);
    green.fill(0xFF00FF00);
    Mesh mesh;
    mesh.setGrid(1, [](int j, int k) { return QPointF(40 + 15.0 * k, 40 + 15.0 * j); }, [](int, int) { return QPointF(0.5, 0.5); });
    const auto draw = [&](QPaintDevice& device) {
        QPainter painter(&device);
        painter.fillRect(0, 0, 60, 60, QColor(0xFF, 0, 0));
        Canvas canvas(painter);
        canvas.save();
        QPainterPath disc;
        disc.addEllipse(QPointF(20, 20), 15, 15);
        canvas.clipPath(disc);
        canvas.drawColor(0xFF0000FF);
        canvas.restore();
        canvas.drawMesh(mesh, green);
    };
    QImage argb(60, 60, QImage::Format_ARGB32);
    QImage rgb(60, 60, QImage::Format_RGB32);
    QImage highDensity(120, 120, QImage::Format_ARGB32);
    highDensity.setDevicePixelRatio(2.0);
    QPixmap pixmap(60, 60);
    draw(argb);
    draw(rgb);
    draw(highDensity);
    draw(pixmap);
    EXPECT_EQ(highDensity.pixel(40, 40), 0xFF0000FFu);
    EXPECT_EQ(highDensity.pixel(76, 40), 0xFFFF0000u);
    EXPECT_EQ(highDensity.pixel(94, 94), 0xFF00FF00u);
    for (const QImage& image : { argb, rgb, pixmap.toImage() }) {
        EXPECT_EQ(image.pixel(20, 20), 0xFF0000FFu) << image.format();
        EXPECT_EQ(image.pixel(38, 20), 0xFFFF0000u) << image.format();
        EXPECT_EQ(image.pixel(3, 3), 0xFFFF0000u) << image.format();
        EXPECT_EQ(image.pixel(47, 47), 0xFF00FF00u) << image.format();
        EXPECT_EQ(image.pixel(57, 57), 0xFFFF0000u) << image.format();
    }
}

}
}

namespace pemmo {
namespace {

// On a high-density image (two device pixels per unit) layers, clips and meshes land where
// direct drawing does, at full resolution.
TEST(Canvas, HighDensityDevicesKeepPlacesAndSharpness)
{
    QImage green(1, 1, QImage::Format_ARGB32_Premultiplied);
    green.fill(0xFF00FF00);
    Mesh mesh;
    mesh.setGrid(1, [](int j, int k) { return QPointF(30 + 10.0 * k, 30 + 10.0 * j); }, [](int, int) { return QPointF(0.5, 0.5); });
    QImage image = surface(100, 100);
    image.setDevicePixelRatio(2.0);
    paint(image, [&](Canvas& canvas) {
        canvas.saveLayer(std::nullopt, 0.5);
        canvas.drawRect(QRectF(5, 5, 10, 10), Paint::fill(0xFFFF0000));
        canvas.restore();
        canvas.save();
        canvas.clipRect(QRectF(20.25, 5, 10, 10)); // a quarter unit: half a device pixel
        canvas.drawColor(0xFF0000FF);
        canvas.restore();
        canvas.drawMesh(mesh, green);
    });
    // The layer: units 5..15 are device pixels 10..30.
    EXPECT_NEAR(alphaAt(image, 10, 20), 128, 1);
    EXPECT_NEAR(alphaAt(image, 29, 20), 128, 1);
    EXPECT_EQ(alphaAt(image, 9, 20), 0);
    EXPECT_EQ(alphaAt(image, 30, 20), 0);
    // The clip, device pixels 40.5..60.5: both edge pixels half covered.
    EXPECT_NEAR(alphaAt(image, 40, 20), 128, 2);
    EXPECT_EQ(at(image, 41, 20), 0xFF0000FFu);
    EXPECT_EQ(at(image, 59, 20), 0xFF0000FFu);
    EXPECT_NEAR(alphaAt(image, 60, 20), 128, 2);
    EXPECT_EQ(alphaAt(image, 61, 20), 0);
    // The mesh: units 30..40 are device pixels 60..80.
    EXPECT_EQ(at(image, 60, 60), 0xFF00FF00u);
    EXPECT_EQ(at(image, 79, 79), 0xFF00FF00u);
    EXPECT_EQ(alphaAt(image, 80, 70), 0);
    EXPECT_EQ(alphaAt(image, 59, 70), 0);
}

}
}

namespace pemmo {
namespace {

// A clip or a layer lays down only the part that was drawn on: the picture comes out the
// same as when all of it is laid down, however far a draw's ink reaches.
TEST(Canvas, OnlyTheDrawnPartOfAClipOrLayerIsLaidDown)
{
    struct Step {
        const char* name;
        std::function<void(Canvas&)> run;
    };
    QImage picture(6, 6, QImage::Format_ARGB32);
    picture.fill(0xC0FF8000);
    Mesh mesh;
    mesh.setGrid(2, [](int j, int k) { return QPointF(30 + 12.0 * k + 3 * j, 55 + 10.0 * j); },
        [](int j, int k) { return QPointF(k / 2.0, j / 2.0); });
    const std::vector<Step> frames {
        { "clip", [](Canvas& c) { QPainterPath p; p.addRoundedRect(8.3, 6.7, 84, 86, 20, 20); c.clipPath(p); } },
        { "cut-away clip", [](Canvas& c) { QPainterPath p; p.addEllipse(QPointF(88, 12), 9, 9); c.clipPath(p, ClipOp::difference); } },
        { "faded layer", [](Canvas& c) { c.saveLayer(std::nullopt, 0.6); } },
        { "multiply layer", [](Canvas& c) { c.saveLayer(QRectF(5, 5, 90, 90), 1.0, BlendMode::multiply); } },
        { "blurred layer", [](Canvas& c) { c.saveLayer(std::nullopt, 1.0, BlendMode::srcOver, 2.5); } },
    };
    const std::vector<Step> draws {
        { "mitred stroke", [](Canvas& c) {
             QPainterPath v;
             v.moveTo(40, 60);
             v.lineTo(47, 30);
             v.lineTo(54, 60);
             c.drawPath(v, Paint::stroke(0xFF2040FF, 5));
         } },
        { "hairline", [](Canvas& c) { c.drawLine(QPointF(30.5, 40.2), QPointF(61.7, 44.9), Paint::stroke(0xFF00A000, 0)); } },
        { "square caps", [](Canvas& c) { c.drawLine(QPointF(45, 50), QPointF(55, 50), Paint::stroke(0xFFFFFFFF, 9, StrokeCap::square)); } },
        { "round caps", [](Canvas& c) { c.drawLine(QPointF(41.3, 57.8), QPointF(58.1, 43.4), Paint::stroke(0xFFFF40FF, 11, StrokeCap::round)); } },
        { "bevelled stroke", [](Canvas& c) {
             QPainterPath v;
             v.moveTo(40, 60);
             v.lineTo(47, 30);
             v.lineTo(54, 60);
             c.drawPath(v, Paint::stroke(0xFF2040FF, 5, StrokeCap::butt, StrokeJoin::bevel));
         } },
        { "blurred disc", [](Canvas& c) {
             Paint soft = Paint::fill(0xFF8000FF);
             soft.blurSigma = 4;
             c.drawCircle(QPointF(50, 50), 8, soft);
         } },
        { "text", [](Canvas& c) { c.drawText(QStringLiteral("Wj"), QPointF(40, 55), QFont(QStringLiteral("Sans"), 16), Paint::fill(0xFF000000)); } },
        { "turned picture", [&](Canvas& c) {
             c.translate(50, 50);
             c.rotate(0.4);
             c.drawImageRect(picture, QRectF(0, 0, 6, 6), QRectF(-10, -10, 20, 20));
         } },
        { "mesh", [&](Canvas& c) { c.drawMesh(mesh, picture); } },
        { "screen layer", [](Canvas& c) {
             c.saveLayer(std::nullopt, 0.7, BlendMode::screen, 3);
             c.drawOval(QRectF(40, 42, 20, 14), Paint::fill(0xFF40FF40));
             c.restore();
         } },
        { "inner clip", [](Canvas& c) {
             QPainterPath disc;
             disc.addEllipse(QPointF(50.5, 49.5), 7, 7);
             c.clipPath(disc);
             c.drawColor(0xFFFF0000);
         } },
    };
    // A busy backdrop, so a pixel laid down wrongly shows.
    const auto render = [](QImage::Format format, const Step& frame, const Step& draw, bool whole) {
        QImage image(100, 100, format);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                image.setPixel(x, y, qRgba((x * 7) & 255, (y * 5) & 255, (x * y) & 255, 255));
        paint(image, [&](Canvas& canvas) {
            frame.run(canvas);
            // A transparent fill changes no pixel but counts all of the frame as drawn on.
            if (whole)
                canvas.drawColor(0);
            draw.run(canvas);
        });
        return image;
    };
    for (const QImage::Format format : { QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32 })
        for (const Step& frame : frames)
            for (const Step& draw : draws)
                EXPECT_TRUE(render(format, frame, draw, false) == render(format, frame, draw, true))
                    << frame.name << " / " << draw.name << " / format " << format;
}

// A stroke that ends and turns round, flat or bevelled counts as drawn only within half
// its width of its path (and the anti-aliasing), however wide it is: the box a picture's ink
// is looked for in holds its ink, and little more where the stroke is not turned.
TEST(Canvas, AStrokeCountsAsDrawnWithinItsReach)
{
    struct Case {
        const char* name;
        StrokeCap cap;
        StrokeJoin join;
        double width;
    };
    const Case cases[] = {
        { "round", StrokeCap::round, StrokeJoin::round, 24 },
        { "flat and bevelled", StrokeCap::butt, StrokeJoin::bevel, 9 },
        { "thin", StrokeCap::round, StrokeJoin::round, 1.5 },
    };
    for (const Case& c : cases) {
        for (const bool turned : { false, true }) {
            QImage image = surface(200, 200);
            QRect drawn;
            paint(image, [&](Canvas& canvas) {
                canvas.translate(100, 100);
                canvas.rotate(turned ? 0.5 : 0.0);
                QPainterPath bend;
                bend.moveTo(-40, 20);
                bend.lineTo(-10, -15);
                bend.lineTo(30, 10);
                canvas.drawPath(bend, Paint::stroke(0xFF3060C0, c.width, c.cap, c.join));
                canvas.drawLine(QPointF(-30, 40), QPointF(35, 30), Paint::stroke(0x80FF0000, c.width, c.cap));
                drawn = canvas.takeDrawn();
            });
            const std::optional<QRect> inked = inkedBounds(image);
            ASSERT_TRUE(inked) << c.name;
            EXPECT_TRUE(drawn.contains(*inked)) << c.name << " turned " << turned;
            // A flat end's corners lie up to half the width beside the line's ends.
            const int slack = 3 + static_cast<int>(std::ceil(c.width / 2));
            if (!turned)
                EXPECT_TRUE(inked->adjusted(-slack, -slack, slack, slack).contains(drawn)) << c.name;
        }
    }
}

}
}

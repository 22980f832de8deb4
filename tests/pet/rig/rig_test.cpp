/*
 * Checks how a rig puts its parts on a canvas: the saves and transforms each layer paints under,
 * the parts that are left out, and the pixels the background leaves behind. The layer tests build
 * a rig of recording probes, set the config and the drive's pose, and paint through the fixture's
 * helper. Probes append to one log that the fixture owns, so a test reads it by index in paint
 * order and clears it before painting again. The background tests read pixels of the returned
 * image instead.
 */
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/rig.h"
#include "pet/rig/textures.h"
#include "pet/style/eye_style_specs.h"
#include "tests/support/event_loop.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace pemmo {
namespace {

// What a renderer saw of the canvas when it was asked to paint.
struct Seen {
    PartKind kind;
    int saveCount;
    QTransform transform;
};

// A renderer that only records its calls.
class ProbePart final : public PartRenderer {
public:
    ProbePart(PartKind kind, PartLayer layer, std::vector<Seen>& log)
        : m_kind(kind)
        , m_layer(layer)
        , m_log(log)
    {
    }
    PartLayer layer() const override { return m_layer; }
    // One fixed channel is enough for the union test, which expects exactly this one back from the
    // rig.
    ChannelSet channels() const override { return ChannelSet().set(indexOf(Channel::tail)); }
    void paint(const PartContext& context) const override
    {
        m_log.push_back({ m_kind, context.canvas.saveCount(), context.canvas.transform() });
    }

private:
    PartKind m_kind;
    PartLayer m_layer;
    // A reference, so the const paint() can still append; the log must outlive the probe, which
    // holds because the rigs are locals of tests and the log is a fixture member.
    std::vector<Seen>& m_log;
};

class RigTest : public testing::Test {
protected:
    Part probe(PartKind kind, PartLayer layer) { return { kind, std::make_shared<ProbePart>(kind, layer, m_seen) }; }

    // Paints the rig on a 100 x 100 transparent image; returns the image.
    QImage paint(const Rig& rig, QSizeF size, const EyeSceneParams& params)
    {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        {
            // The inner block ends the canvas before the painter it draws through, and the save
            // count has to be read while the canvas still exists.
            Canvas canvas(painter);
            rig.paint(canvas, size, params);
            m_saveCountAfter = canvas.saveCount();
        }
        return image;
    }

    EyeConfig m_config;
    EyeDrive m_drive;
    std::vector<Seen> m_seen;
    // An untouched canvas counts 1, so 1 after painting means every save was matched by a restore.
    int m_saveCountAfter = 0;
};

TEST_F(RigTest, EntersTheBodyLayerOnlyWhenScaleOrStretchLeaveRest)
{
    struct Case {
        double faceScale;
        double stretch;
        bool bodySaved;
    };
    // The second row is off rest by less than 0.001 in both channels and must still count as rest;
    // the last two are each off by 0.002 in one channel, so either alone must bring in the body
    // save.
    const Case cases[] = {
        { 1.0, 0.0, false },
        { 1.0005, 0.0009, false },
        { 1.002, 0.0, true },
        { 1.0, 0.002, true },
    };
    const Rig rig({ probe(PartKind::head, PartLayer::body), probe(PartKind::eyeLeft, PartLayer::features),
        probe(PartKind::mouth, PartLayer::features), probe(PartKind::emote, PartLayer::scene) });
    for (const Case& c : cases) {
        m_seen.clear();
        m_drive.reset(0.0);
        m_drive.pose.set(Channel::faceScale, c.faceScale);
        m_drive.pose.set(Channel::bodyStretch, c.stretch);
        paint(rig, QSizeF(100, 100), { .config = m_config, .drive = m_drive });
        // Stops the test here if a part went unpainted, since the checks below index the log.
        ASSERT_EQ(m_seen.size(), 4u);
        // With the body saved the four parts see counts 2, 3, 3, 1; at rest they see 1, 2, 2, 1.
        const int body = c.bodySaved ? 2 : 1;
        EXPECT_EQ(m_seen[0].saveCount, body) << c.faceScale;
        // Holds for 1.0005 too: a scale that close to rest is not applied at all, rather than
        // applied faintly.
        EXPECT_EQ(m_seen[0].transform.isIdentity(), !c.bodySaved) << c.faceScale;
        // The eyes and the mouth share one feature save; tilt 0 leaves it untransformed.
        EXPECT_EQ(m_seen[1].saveCount, body + 1);
        EXPECT_EQ(m_seen[2].saveCount, body + 1);
        EXPECT_EQ(m_seen[1].transform, m_seen[0].transform);
        // The scene part paints after the body and feature saves are undone, so the pet's scale
        // does not reach it.
        EXPECT_EQ(m_seen[3].saveCount, 1);
        EXPECT_TRUE(m_seen[3].transform.isIdentity());
        EXPECT_EQ(m_saveCountAfter, 1);
    }
}

TEST_F(RigTest, BodyTransformScalesAndTiltTurnsAboutTheFaceCentre)
{
    m_drive.reset(0.0);
    m_drive.pose.set(Channel::faceScale, 1.5);
    m_drive.pose.set(Channel::headTilt, 0.3);
    m_drive.pose.set(Channel::bodyOffsetX, 0.4);
    const Rig rig({ probe(PartKind::head, PartLayer::body), probe(PartKind::eyeLeft, PartLayer::features) });
    const EyeSceneParams params { .config = m_config, .drive = m_drive };
    paint(rig, QSizeF(100, 100), params);
    // Taken from the same size, params and pose as the paint, so the expected centre follows the
    // body offset without a number written here.
    const QPointF centre = FaceFrame::of(QSizeF(100, 100), params, m_config, styleSpec(m_config.style), m_drive.pose).centre;
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_NEAR(m_seen[0].transform.map(centre).x(), centre.x(), 1e-9);
    // The tilt must not reach the body layer: with it, m11 would be 1.5 * cos(0.3), about 1.43.
    EXPECT_NEAR(m_seen[0].transform.m11(), 1.5, 1e-9);
    // The feature transform stacks the tilt on the body's scale: a point 10 right of the centre
    // lands 15 away, about 14.33 across and 4.43 down.
    const QPointF turned = m_seen[1].transform.map(centre + QPointF(10, 0));
    EXPECT_NEAR(turned.x(), centre.x() + 15 * std::cos(0.3), 1e-9);
    EXPECT_NEAR(turned.y(), centre.y() + 15 * std::sin(0.3), 1e-9);
}

TEST_F(RigTest, SkipsTheWishWhenAskedAndDrawsNothingOnAnEmptyCanvas)
{
    const Rig rig({ probe(PartKind::head, PartLayer::body), probe(PartKind::wish, PartLayer::scene) });
    // An opaque colour, so that a background painted for an empty size below would show as a
    // nonzero pixel.
    m_config.backgroundColor = 0xFF336699;
    paint(rig, QSizeF(100, 100), { .config = m_config, .drive = m_drive, .showWish = false });
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].kind, PartKind::head);

    // The size is what the rig is told; the image stays 100 x 100, so its middle pixel can be read
    // even for a zero or negative side.
    for (const QSizeF size : { QSizeF(0, 100), QSizeF(100, 0), QSizeF(-5, 100) }) {
        m_seen.clear();
        const QImage image = paint(rig, size, { .config = m_config, .drive = m_drive, .paintBackground = true });
        EXPECT_TRUE(m_seen.empty());
        EXPECT_EQ(image.pixel(50, 50), 0u);
    }
}

TEST_F(RigTest, BackgroundAndWallpaperWithoutCharacter)
{
    const Rig rig({ probe(PartKind::head, PartLayer::body) });
    m_config.backgroundColor = 0xFF336699;
    QImage image = paint(rig, QSizeF(100, 100), { .config = m_config, .drive = m_drive, .paintBackground = true });
    EXPECT_EQ(image.pixel(50, 50), 0xFF336699u);
    EXPECT_EQ(m_seen.size(), 1u);

    m_seen.clear();
    m_config.wallpaperCharacter = false;
    // paintBackground is left at its default here, and the pixel stays transparent although a
    // colour is set.
    const EyeSceneParams wallpaper { .config = m_config, .drive = m_drive, .surface = EyeSurface::wallpaper };
    image = paint(rig, QSizeF(100, 100), wallpaper);
    EXPECT_EQ(image.pixel(50, 50), 0u);
    EXPECT_TRUE(m_seen.empty());
}

// A picture twice as wide as the canvas, red on its left half and blue on its right.
TEST_F(RigTest, WallpaperPictureIsZoomedAndPannedAsTheSettingsSay)
{
    QTemporaryDir dir;
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(0xFFFF0000);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixel(x, y, 0xFF0000FF);
    const QString path = dir.filePath(QStringLiteral("wall.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));
    // The textures are one shared instance, so it is reset before and after to keep pictures from
    // carrying over between tests.
    Textures::resetInstance();
    m_config.backgroundImage = path.toStdString();
    m_config.wallpaperCharacter = false;
    const Rig rig;
    const auto paintWall = [&] {
        return paint(rig, QSizeF(100, 100),
            { .config = m_config, .drive = m_drive, .surface = EyeSurface::wallpaper, .paintBackground = true });
    };
    // This paint is only for starting the picture's load; its image is dropped, and the wait below
    // lets the cases paint with the picture ready.
    paintWall();
    ASSERT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }));

    struct Case {
        std::int64_t mode;
        double panX;
        double zoom;
        QRgb at25;
        QRgb at75;
    };
    // At zoom 1 the picture fills the height and overhangs by 100 pixels. Centred, the canvas
    // shows picture columns 50 to 149, so x = 25 falls on column 75, red, and x = 75 on column
    // 125, blue. Pan 1 shows columns 0 to 99, all red, and pan -1 columns 100 to 199, all blue.
    const Case cases[] = {
        { 0, 1.0, 1.0, 0xFFFF0000, 0xFF0000FF }, // centred whatever the pan says
        { 1, 1.0, 1.0, 0xFFFF0000, 0xFFFF0000 }, // its left edge on the canvas's left edge
        { 1, -1.0, 1.0, 0xFF0000FF, 0xFF0000FF },
        { 0, 0.0, 0.5, 0xFFFF0000, 0xFF0000FF }, // a zoom below 1 draws as 1
    };
    for (const Case& c : cases) {
        m_config.backgroundMode = c.mode;
        m_config.backgroundPanX = c.panX;
        m_config.backgroundZoom = c.zoom;
        const QImage image = paintWall();
        EXPECT_EQ(image.pixel(25, 50), c.at25) << c.mode << " " << c.panX;
        EXPECT_EQ(image.pixel(75, 50), c.at75) << c.mode << " " << c.panX;
    }
    Textures::resetInstance();
}

TEST_F(RigTest, ChannelsAreTheUnionOfItsParts)
{
    // A part without a renderer adds no channels and must not break the union.
    const Rig rig({ probe(PartKind::head, PartLayer::body), { PartKind::wish, nullptr } });
    EXPECT_EQ(rig.channels(), ChannelSet().set(indexOf(Channel::tail)));
    EXPECT_TRUE(Rig().channels().none());
}

}
}

#include "pet/desk/pet_stage.h"

#include "pet/desk/motion/roam.h"
#include "pet/desk/painting/saying_painter.h"
#include "pet/mind/chatter.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "tests/pet/rig/style_pictures.h"
#include "tests/support/custom_docs.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/canvas.h"
#include "toolkit/text_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

using look::StylePicturesTest;

class PetStageTest : public testing::Test {
protected:
    Roam m_roam { Random(7) };
    PetStage m_stage { m_roam };
};

TEST_F(PetStageTest, BeforeTheScreensTheViewIsTheStage)
{
    m_stage.setViewSize(QSizeF(1280, 800));
    EXPECT_EQ(m_stage.window(), (DeskRect { 0, 0, 1280, 800 }));
    EXPECT_EQ(m_stage.origin(), QPointF(0, 0));
    EXPECT_EQ(m_stage.place(), std::nullopt);
    EXPECT_EQ(m_stage.petScreen(), (DeskRect { 0, 0, 1440, 900 })) << "the default desk";
    EXPECT_FALSE(m_stage.takeScreens({}));
}

TEST_F(PetStageTest, SizeIsKeptWithinItsRange)
{
    const std::pair<double, double> cases[] = { { 300, 260 }, { 20, 40 }, { 120, 120 } };
    for (const auto& [asked, taken] : cases) {
        EXPECT_EQ(m_stage.setSize(asked), taken);
        EXPECT_EQ(m_roam.room.size, taken);
    }
    EXPECT_EQ(m_stage.setSize(std::nan("")), 120);
}

TEST_F(PetStageTest, TheWindowFollowsThePetOntoTheNextScreen)
{
    const DeskRect first { 0, 0, 1440, 900 };
    const DeskRect second { 1440, 0, 1440, 900 };
    ASSERT_TRUE(m_stage.takeScreens({ first, second }));
    EXPECT_EQ(m_roam.room.deskW, 2880);
    m_stage.setViewSize(QSizeF(1440, 900));
    m_stage.setSize(100);
    m_roam.put(200, 300);
    EXPECT_EQ(m_stage.place(), std::nullopt) << "the window already covers the pet's screen";
    EXPECT_EQ(m_stage.headX(), 250);

    m_roam.put(2000, 300);
    const std::optional<DeskRect> narrower = m_stage.place();
    EXPECT_EQ(narrower, (DeskRect { 1440, 0, 1438, 900 }));
    EXPECT_EQ(m_stage.place(), std::nullopt) << "one request at a time";
    // Until the view takes the new size, the window shown is the first screen.
    EXPECT_EQ(m_stage.window(), first);
    EXPECT_EQ(m_stage.origin(), QPointF(0, 0));
    m_stage.placed();
    m_stage.setViewSize(QSizeF(1438, 900));
    EXPECT_EQ(m_stage.window(), *narrower);
    EXPECT_EQ(m_stage.origin(), QPointF(1440, 0));
    EXPECT_EQ(m_stage.headX(), 2050 - 1440);
    EXPECT_EQ(m_stage.place(), second);

    // The centre between screens (a gap) keeps the window on the stage.
    m_stage.placed();
    ASSERT_TRUE(m_stage.takeScreens({ first, DeskRect { 1500, 0, 1440, 900 } }));
    m_roam.put(1420, 300);
    EXPECT_EQ(m_stage.petScreen(), first);
}

TEST(DeskReach, CoversTheDrawing)
{
    // Bare eyes, a head and a picture: each reach lies around the square's centre and grows with the size.
    for (const EyeStyle style : { EyeStyle::googly, EyeStyle::marmalade4, EyeStyle::chick }) {
        const EyeConfig config = EyeConfig {}.withStyle(style);
        const Reach small = pet_stage::deskReach(config, 75);
        const Reach large = pet_stage::deskReach(config, 150);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_GT(small[i], 0) << styleId(style) << " " << i;
            EXPECT_NEAR(large[i], 2 * small[i], 1e-9) << styleId(style) << " " << i;
        }
        EXPECT_NEAR(pet_stage::deskEyeRadius(config, 100), 100 * 0.22 * styleSpec(style).faceSize * 0.85, 1e-9);
    }
}

// The speech bubble alone, box and tail, on a transparent square of `pixels`.
QImage sayingOn(int pixels, const Saying& line, const BubbleAnchor& anchor, TextImages& glyphs)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        Canvas canvas(painter);
        SayingPainter().paint(canvas, glyphs, &line, anchor);
    }
    painter.end();
    return image;
}

// Whether `image` shows anything within a pixel of (x, y).
bool drawnNear(const QImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint at(x + dx, y + dy);
            if (image.rect().contains(at) && qAlpha(image.pixel(at)) >= 8)
                return true;
        }
    }
    return false;
}

// What a pet wears on its head reaches no higher than `wornReach` says, and a speech bubble
// over the head, which the desk stands on that, keeps clear of it, its tail as well as its
// box: on every style that wears them. Painting each style with each head prop takes a few
// seconds.
TEST_F(StylePicturesTest, TheBubbleStandsClearOfWhatThePetWears)
{
    constexpr double size = 80;
    constexpr int pixels = 320;
    constexpr double middle = pixels / 2.0;
    // The pet's square of `size` in the middle of the picture, as the desk draws it.
    constexpr look::Framing framing { .side = pixels, .scale = 0.22 * size / pixels };
    Saying line { "🐟 🍓 🧶" };
    line.age = 1.0;
    TextImages glyphs;
    for (const EyeStyle style : look::offered()) {
        if (!styleSpec(style).crownProps)
            continue;
        look::loadPictures(style);
        const EyeConfig config = EyeConfig {}.withStyle(style);
        const Reach reach = pet_stage::deskReach(config, size);
        for (const FaceProp prop : { FaceProp::crown, FaceProp::partyHat, FaceProp::santaHat, FaceProp::headset }) {
            EyeDrive drive;
            look::pose(drive, "rest", prop);
            const std::optional<double> worn = pet_stage::wornReach(config, size, drive.pose.wardrobe());
            ASSERT_TRUE(worn) << styleId(style) << " " << enumName(prop);
            const BubbleAnchor anchor { .headX = middle,
                .headTop = SayingPainter::headTopWearing(middle - reach[1], middle - *worn, size),
                .feet = middle + reach[3],
                .size = size,
                .viewWidth = pixels };
            const std::optional<SayingPlace> placed = SayingPainter::place(&line, anchor);
            ASSERT_TRUE(placed && placed->above) << styleId(style) << " " << enumName(prop) << " " << anchor.headTop;
            const QImage props = look::paint(style, drive, look::only({ PartKind::props }), framing);
            const QImage bubble = sayingOn(pixels, line, anchor, glyphs);
            int highest = pixels;
            int underBubble = 0;
            for (int y = 0; y < pixels; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(props.constScanLine(y));
                for (int x = 0; x < pixels; ++x) {
                    if (qAlpha(row[x]) < 8)
                        continue;
                    highest = std::min(highest, y);
                    underBubble += drawnNear(bubble, x, y) ? 1 : 0;
                }
            }
            EXPECT_GE(highest, middle - *worn - 1) << styleId(style) << " " << enumName(prop);
            EXPECT_EQ(underBubble, 0) << styleId(style) << " " << enumName(prop);
        }
    }
}


// A custom pet whose head is a tall dome, rising three eye spacings above its eyes: far
// above the round body that stands in for a drawing not yet known.
ShapeDoc tallCustomDoc()
{
    const auto ellipse = [](ShapeRole role, QPointF centre, double rx, double ry) {
        CustomShape shape;
        shape.role = role;
        shape.fill = 0xFFF0C080;
        shape.stroke = 0xFF202020;
        shape.strokeWidth = 6;
        for (int i = 0; i < 40; ++i) {
            const double a = 2 * std::numbers::pi * i / 40;
            shape.points.emplace_back(centre.x() + rx * std::cos(a), centre.y() + ry * std::sin(a));
        }
        return shape;
    };
    return ShapeDoc::make(512, { 216, 300 }, { 296, 300 }, std::nullopt, "tall",
        { ellipse(ShapeRole::body, { 256, 400 }, 120, 80), ellipse(ShapeRole::head, { 256, 250 }, 130, 190) });
}

// The highest inked row of `image` between columns `left` and `right`; the picture's
// height where there is none.
int topInk(const QImage& image, int left, int right)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = std::max(left, 0); x <= std::min(right, image.width() - 1); ++x) {
            if (qAlpha(image.pixel(x, y)) >= 128)
                return y;
        }
    }
    return image.height();
}

// A custom pet is spoken over and crowned on its own drawing's top, as every other body
// is: the saying's box stands above the drawing, not over the round body that stands in
// for it (where the drawing covered the bubble's lower half), and the crown rests on the
// dome instead of inside it.
TEST_F(StylePicturesTest, ACustomPetIsSpokenOverAndCrownedOnItsOwnDrawing)
{
    constexpr double size = 80;
    constexpr int pixels = 480;
    constexpr double middle = pixels / 2.0;
    constexpr look::Framing framing { .side = pixels, .scale = 0.22 * size / pixels };
    test::TempEnginePrefs prefs;
    const test::FreshCustomStore fresh;
    ASSERT_TRUE(test::storeCustomDocs(prefs.store(), { tallCustomDoc() }));
    ASSERT_TRUE(test::waitUntil([] { return CustomStore::instance().doc() != nullptr; }));
    const EyeConfig config = EyeConfig {}.withStyle(EyeStyle::custom);

    EyeDrive drive;
    look::pose(drive, "rest", FaceProp::crown);
    const QImage body = look::paint(EyeStyle::custom, drive, look::body(), framing);
    const std::optional<QRect> drawn = inkedBounds(body, 128);
    ASSERT_TRUE(drawn);
    const Reach reach = pet_stage::deskReach(config, size);
    EXPECT_NEAR(middle - reach[1], drawn->top(), 2) << "the reach ends at the drawing's top";

    Saying line { "🐟 🍓 🧶" };
    line.age = 1.0;
    const BubbleAnchor anchor {
        .headX = middle, .headTop = middle - reach[1], .feet = middle + reach[3], .size = size, .viewWidth = pixels
    };
    const std::optional<SayingPlace> placed = SayingPainter::place(&line, anchor);
    ASSERT_TRUE(placed && placed->above) << "drawn from " << drawn->top() << ", reach " << reach[1];
    EXPECT_LE(placed->box.bottom(), drawn->top()) << "the saying stands over the drawing";

    // The crown's base rests within a few pixels of the dome's top over the head's middle.
    const QImage crown = look::paint(EyeStyle::custom, drive, look::only({ PartKind::props }), framing);
    const std::optional<QRect> worn = inkedBounds(crown, 128);
    ASSERT_TRUE(worn);
    const int domeTop = topInk(body, worn->left(), worn->right());
    EXPECT_LE(worn->bottom(), domeTop + 4) << "the crown's base at " << worn->bottom() << ", the dome's top at " << domeTop;
    const std::optional<double> wornTop = pet_stage::wornReach(config, size, drive.pose.wardrobe());
    ASSERT_TRUE(wornTop);
    EXPECT_LE(middle - *wornTop, worn->top() + 1) << "the desk knows how high the crown stands";
}

}
}

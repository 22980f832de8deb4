#include "pet/desk/pet_stage.h"

#include "pet/desk/motion/roam.h"
#include "pet/desk/painting/saying_painter.h"
#include "pet/mind/chatter.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "tests/pet/rig/style_pictures.h"
#include "toolkit/canvas.h"
#include "toolkit/text_images.h"

#include <gtest/gtest.h>

#include <algorithm>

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

}
}

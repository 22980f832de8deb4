#include "pet/desk/pet_stage.h"

#include "pet/desk/motion/roam.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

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

}
}

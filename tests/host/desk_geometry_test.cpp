#include "host/desk_geometry.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

// A laptop with a 32-point top panel and a 40-point bottom dock, and a monitor to
// its right that stands 200 points higher and has no panel.
const std::vector<ScreenArea> twoScreens {
    { QRectF(0, 0, 1920, 1080), QRectF(0, 32, 1920, 1008) },
    { QRectF(1920, -200, 1280, 1024), QRectF(1920, -200, 1280, 1024) },
};

TEST(DeskGeometry, TheDeskIsTheUnionOfTheScreensBelowTheirTopPanels)
{
    const DeskGeometry desk(twoScreens);
    EXPECT_EQ(desk.deskArea(), QRectF(0, -200, 3200, 1280));
    // The dock at the bottom stays part of the desk; only the top panel is cut.
    const std::vector<DeskRect> expected { { 0, 232, 1920, 1048 }, { 1920, 0, 1280, 1024 } };
    EXPECT_EQ(desk.screenRects(), expected);
}

TEST(DeskGeometry, ConvertsBetweenDeskAndScreen)
{
    const DeskGeometry desk(twoScreens);
    EXPECT_EQ(desk.toScreen({ 100, 300, 50, 60 }), QRectF(100, 100, 50, 60));
    EXPECT_EQ(desk.toDesk(QPointF(100, 100)), (DeskPoint { 100, 300 }));
    const QRectF back = desk.toScreen({ 2000, 10, 1, 1 });
    EXPECT_EQ(desk.toDesk(back.topLeft()), (DeskPoint { 2000, 10 }));
}

TEST(DeskGeometry, BrokenOrMissingScreensGiveAnEmptyDesk)
{
    EXPECT_TRUE(DeskGeometry().deskArea().isEmpty());
    EXPECT_TRUE(DeskGeometry().screenRects().empty());
    // A panel reported below the bottom of its screen leaves a screen of no height.
    const DeskGeometry odd({ { QRectF(0, 0, 800, 600), QRectF(0, 900, 800, 10) } });
    EXPECT_EQ(odd.screenRects(), (std::vector<DeskRect> { { 0, 0, 800, 0 } }));
}

}
}

/*
 * Runs placeWindow over a table of current window, wanted rect, screen bounds and margin. An empty
 * result means the window needs no change. The fifth and sixth rows from the top form a sequence:
 * the second call starts from the rect the first one returned.
 */
#include "pet/desk/motion/window_rect.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

using window_rect::placeWindow;

TEST(WindowRect, PlaceWindow)
{
    const DeskRect first { 0, 0, 1440, 900 };
    const DeskRect second { 1440, 0, 1440, 900 };
    const DeskRect small { 1440, 0, 1280, 800 };
    struct Case {
        const char* what;
        std::optional<DeskRect> current;
        DeskRect want;
        DeskRect bounds;
        double margin;
        std::optional<DeskRect> expected;
    };
    // In the second row the margin gives 90.4 to 160.4 across, and rounding outwards makes that 90
    // to 161, a width of 71. Where the size would stay the same, the width changes by 2: it grows
    // from 200 to 202 if there is room to the right, and otherwise shrinks from 1440 to 1438.
    const Case cases[] = {
        { "a wanted rect outside the bounds", std::nullopt, { 2000, 0, 100, 100 }, first, 64, std::nullopt },
        { "no window yet: the wanted rect, grown and snapped outwards", std::nullopt, { 100.4, 100.6, 50, 50 }, first,
            10, DeskRect { 90, 90, 71, 71 } },
        { "growing stops at the bounds", std::nullopt, { 0, 0, 50, 50 }, first, 64, DeskRect { 0, 0, 114, 114 } },
        { "the window already covers the screen", first, first, first, 75, std::nullopt },
        { "onto a screen of another size", first, small, small, 75, small },
        // Same size: first 2 points narrower, so the answer can be told from the request.
        { "onto a screen of the same size", first, second, second, 75, DeskRect { 1440, 0, 1438, 900 } },
        { "then the whole screen", DeskRect { 1440, 0, 1438, 900 }, second, second, 75, second },
        { "same size with room to the right grows right", DeskRect { 0, 0, 200, 150 }, { 500, 0, 100, 100 }, first, 50,
            DeskRect { 450, 0, 202, 150 } },
        { "a window far too large is replaced", first, { 0, 0, 10, 10 }, first, 0, DeskRect { 0, 0, 10, 10 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeWindow(c.current, c.want, c.bounds, c.margin), c.expected) << c.what;
}

}
}

/*
 * Pins down how far a hot rectangle may differ from the sent one before it counts as moved.
 */
#include "pet/desk/desk_host_link.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(DeskHostLink, TheHotRectangleGoesWhenAnEdgeMovedAPoint)
{
    const DeskRect sent { 100, 100, 75, 75 };
    struct Case {
        DeskRect hot;
        bool moved;
    };
    // Rows on both sides of the limit: 0.9 off in x and in y does not add up to a move, a full 1
    // in x, width or height does.
    const Case cases[] = {
        { { 100, 100, 75, 75 }, false },
        { { 100.9, 99.1, 75, 75 }, false },
        { { 101, 100, 75, 75 }, true },
        { { 100, 100, 76, 75 }, true },
        { { 100, 100, 75, 74.5 }, false },
        { { 100, 100, 75, 74 }, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeskHostLink::hotMoved(c.hot, sent), c.moved) << c.hot.x << "," << c.hot.y << " " << c.hot.w << "x" << c.hot.h;
}

}
}

/*
 * Runs lists of text arguments through panelArguments and compares the screen and day count that
 * come back, including lists that are empty, too long or hold no whole number.
 */
#include "pet/app/entry_points.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(PanelArgumentsTest, TheScreenIsTheFirstAndTheDaysTheSecondWhenItIsANumber)
{
    struct Case {
        std::vector<std::string> arguments;
        PanelArguments opened;
    };
    const Case cases[] = {
        { {}, { "room", 0 } },
        { { "hunt" }, { "hunt", 0 } },
        { { "room", "3" }, { "room", 3 } },
        { { "hunt", " 12 " }, { "hunt", 12 } },
        { { "room", "three" }, { "room", 0 } },
        { { "room", "2.5" }, { "room", 0 } },
        { { "room", "" }, { "room", 0 } },
        { { "", "7", "more" }, { "", 7 } },
    };
    for (const Case& c : cases) {
        // front() needs a non-empty vector, so the empty list prints "none".
        EXPECT_EQ(panelArguments(c.arguments), c.opened)
            << (c.arguments.empty() ? "none" : c.arguments.front()) << " " << c.arguments.size();
    }
}

}
}

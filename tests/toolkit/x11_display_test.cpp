/*
 * Asks x11DisplayProblem what stands in the way of a display, under different environments and
 * command lines, and compares its exact words or their absence. No QApplication is made, as the
 * check works from the environment and the arguments alone.
 */
#include "toolkit/x11_display.h"

#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::ScopedEnv;

TEST(X11Display, ADisplayThatCannotBeReachedIsSaidBeforeQtStarts)
{
    // Read before the loop puts other values in DISPLAY; the last case needs the real one, and is
    // left out where there is none.
    const QByteArray ownDisplay = qgetenv("DISPLAY");
    struct Case {
        const char* name;
        QByteArray platform;
        QByteArray display;
        std::vector<std::string> arguments;
        std::optional<std::string> problem;
    };
    std::vector<Case> cases = {
        { "no display", {}, {}, {}, "no X display (DISPLAY is not set)" },
        { "no server there", "xcb", ":65001", {}, "cannot open the X display \":65001\"" },
        { "another platform", "offscreen", {}, {}, std::nullopt },
        { "a display on the command line", {}, {}, { "-display", ":0" }, std::nullopt },
    };
    if (!ownDisplay.isEmpty())
        cases.push_back({ "the test's own display", "xcb", ownDisplay, {}, std::nullopt });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        const ScopedEnv display("DISPLAY", c.display);
        std::vector<std::string> words = { "pemmo" };
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        // The pointers lead into the strings of words, so they are taken after the last insert,
        // which could move the strings.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        EXPECT_EQ(x11DisplayProblem(argv), c.problem);
    }
}

}
}

/*
 * Runs a ScrollClock through timed reports to see at which one it asks for a nudge or a close,
 * then checks which addresses count as feeds and where the pet stands on a tab strip. Report i of
 * a run ends i times everyS seconds on the feed, which is how the expected report numbers follow
 * from the minutes set.
 */
#include "pet/desk/habits/shoo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pemmo {
namespace {

struct Verdicts {
    int firstNudge = 0; // 1-based number of the report, 0 for none
    int firstClose = 0;
    int nudges = 0;
};

// Feed reports every `everyS` seconds until the first close (at most `limit` reports).
Verdicts feedUntilClose(ScrollClock& clock, double everyS, int limit = 1000)
{
    Verdicts seen;
    // Stops at the first close and leaves the clock as it is, past its close time, which the reset
    // test builds on. If no close comes within the limit, firstClose stays 0 and matches no case.
    for (int i = 1; i <= limit && seen.firstClose == 0; ++i) {
        switch (clock.report(true, everyS)) {
        case Shoo::none:
            break;
        case Shoo::nudge:
            ++seen.nudges;
            if (seen.firstNudge == 0)
                seen.firstNudge = i;
            break;
        case Shoo::close:
            seen.firstClose = i;
            break;
        }
    }
    return seen;
}

TEST(ScrollClock, NudgesOnceThenClosesAtTheSettingsTimes)
{
    struct Case {
        bool fast;
        double nag;
        double close;
        double everyS;
        int nudgeReport;
        int closeReport;
    };
    // Report number times step gives the time: 60 * 15 = 900 s is 15 minutes. A nag that is not a
    // number acts as 15 minutes, and fast mode turns 15 and 20 minutes into 30 and 40 s.
    const Case cases[] = {
        { false, 15, 20, 15, 60, 80 }, // 900 s and 1200 s
        { true, 15, 20, 1, 30, 40 }, // 30 s and 40 s in fast mode
        { false, 0, 20, 15, 4, 80 }, // nag 0 counts as a minute
        { false, 5, 1, 15, 20, 24 }, // close comes a minute after the nag: 6 minutes
        { false, std::numeric_limits<double>::quiet_NaN(), 20, 15, 60, 80 },
    };
    for (const Case& c : cases) {
        ScrollClock clock(c.fast);
        clock.setMinutes(c.nag, c.close);
        const Verdicts seen = feedUntilClose(clock, c.everyS);
        EXPECT_EQ(seen.firstNudge, c.nudgeReport) << c.nag << " " << c.close << (c.fast ? " fast" : "");
        EXPECT_EQ(seen.firstClose, c.closeReport) << c.nag << " " << c.close << (c.fast ? " fast" : "");
        EXPECT_EQ(seen.nudges, 1);
    }
}

TEST(ScrollClock, ClosesAgainUntilResetAndRestartsAfterTimeOffFeeds)
{
    ScrollClock clock;
    clock.setMinutes(1, 2);
    feedUntilClose(clock, 15);
    EXPECT_EQ(clock.report(true, 15), Shoo::close) << "a close is asked at every report until the reset";

    // 105 s off feeds keep the count; 120 s reset it.
    clock.report(false, 60);
    clock.report(false, 45);
    // A feed report of 0 s asks for the verdict without adding to the count.
    EXPECT_EQ(clock.report(true, 0), Shoo::close);
    clock.report(false, 60);
    clock.report(false, 60);
    EXPECT_EQ(clock.scrolled(), 0);
    EXPECT_FALSE(clock.nudged());
    // Feed time between spells off the feed ends the spell.
    clock.report(false, 100);
    clock.report(true, 1);
    // 200 s off the feed in all, but neither spell reaches 120 s by itself, so the one second
    // scrolled stays.
    clock.report(false, 100);
    EXPECT_EQ(clock.scrolled(), 1);

    ScrollClock fast(true);
    fast.report(true, 20);
    fast.report(false, 10);
    EXPECT_EQ(fast.scrolled(), 0) << "10 s off feeds reset a fast clock";
}

TEST(Shoo, FeedsAreKnownSitesTheUsersSitesAndShortVideos)
{
    const std::vector<std::string> sites { " WWW.Example.ORG ", "", "www.", "news.test" };
    struct Case {
        const char* url;
        bool feed;
    };
    const Case cases[] = {
        { "https://x.com/home", true },
        { "https://a.x.com/", true },
        { "http://www.reddit.com/r/all", true },
        { "https://notx.com/", false },
        { "https://x.com.evil.test/", false },
        { "https://example.org/", true },
        { "https://a.example.org/feed", true },
        { "https://www.example.org/", true },
        { "https://news.test/today", true },
        { "https://www.youtube.com/shorts/abc", true },
        { "https://m.youtube.com/shorts", true },
        { "https://www.youtube.com/watch?v=1", false },
        { "https://www.youtube.com/", false },
        { "ftp://x.com/", false },
        { "file:///home/x.com", false },
        { "x.com", false },
        { "", false },
        { "https://", false },
        { "https://exa mple.org/", false },
        { "about:blank", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(shoo::isScrolly(std::string(c.url), sites), c.feed) << c.url;
    EXPECT_FALSE(shoo::isScrolly(std::nullopt, sites));
    EXPECT_FALSE(shoo::isScrolly(std::string("https://www.youtube.com/watch"), { "youtube.com" }))
        << "the video site's other pages are not feeds even when the user lists it";
}

TEST(Shoo, TabStripSpotStandsTheCentreInsideTheWindowsLeftEdge)
{
    struct Case {
        DeskRect window;
        std::optional<DeskRect> area;
        double size;
        DeskPoint spot;
    };
    // The centre stands a fifth of the window's width in, at most 240 and at least half a pet:
    // 1000 / 5 = 200, less 50 for half the pet. The top is 44 below the window's. With an area
    // given, the pet is held inside it: 1200 + 200 - 50 = 1350 becomes 1280 - 100 = 1180.
    const Case cases[] = {
        { { 0, 0, 3000, 900 }, std::nullopt, 100, { 240 - 50, 44 } },
        { { 100, 50, 1000, 700 }, std::nullopt, 100, { 100 + 200 - 50, 94 } },
        { { 0, 0, 300, 400 }, std::nullopt, 150, { 0, 44 } }, // half a pet beats 60 points
        { { -400, -30, 1000, 700 }, DeskRect { 0, 0, 1280, 800 }, 100, { 0, 14 } },
        { { 1200, 780, 1000, 700 }, DeskRect { 0, 0, 1280, 800 }, 100, { 1180, 700 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(shoo::tabStripSpot(c.window, c.area, c.size), c.spot) << c.window.x << "," << c.window.w;
}

}
}

/*
 * Checks the settings behind the browser guard: the site name taken from an address, the nag and
 * close times, the debugging port, the on switch and the snooze. Values go in through the setters
 * or straight into the store, and are read back through getters that replace unusable ones. The
 * close time has two forms, the one stored and the one in use, which is kept above the nag. The
 * last test looks up browsers by their window class.
 */
#include "host/guard/browser_table.h"
#include "host/guard/desk_browser.h"
#include "host/host_settings.h"
#include "tests/support/fake_clock.h"
#include "toolkit/prefs_store.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

class DeskBrowserTest : public ::testing::Test {
protected:
    std::unique_ptr<HostSettings> settings = HostSettings::inMemory();
    test::FakeClock clock { 1'700'000'000'000 };
    DeskBrowser browser { *settings, clock };

    // Goes past the setters, which lets a test store a wrong type or a number out of range.
    void store(const char* key, PrefValue value) { ASSERT_TRUE(settings->store().put(key, value)); }
};

TEST(DeskBrowserSite, IsTheLowerCasedHostWithoutOneLeadingWww)
{
    const struct {
        const char* url;
        std::optional<std::string> site;
    } cases[] = {
        { "https://WWW.Example.COM/x", "example.com" },
        { "https://wwwexample.com/", "wwwexample.com" },
        { "https://www.www.example.com/", "www.example.com" },
        { "http://news.example.org:8080/a?b", "news.example.org" },
        { "not a url", std::nullopt },
        { "mailto:someone@example.com", std::nullopt },
        { "file:///home/user/page.html", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeskBrowser::site(c.url), c.site) << c.url;
}

TEST_F(DeskBrowserTest, SettingTheNagMovesTheStoredCloseAboveIt)
{
    // A close that is not later than the new nag moves up to a later choice, as 20 moves to 30
    // under a nag of 20. A close that is already later stays, and lowering the nag does not pull
    // it down.
    const struct {
        std::int64_t storedClose;
        std::int64_t nag;
        std::int64_t closeAfter;
    } cases[] = {
        { 20, 20, 30 },
        { 45, 30, 45 },
        { 60, 60, 70 },
        { 30, 30, 45 },
        { 20, 5, 20 },
    };
    for (const auto& c : cases) {
        // The close goes in first, since setting the nag is what moves it. In the fourth round 30
        // is stored as it is while the nag is still 60, and the new nag of 30 then lifts it to 45.
        browser.setStoredCloseMinutes(c.storedClose);
        browser.setNagMinutes(c.nag);
        EXPECT_EQ(browser.nagMinutes(), c.nag);
        EXPECT_EQ(browser.storedCloseMinutes(), c.closeAfter) << "nag " << c.nag << " over close " << c.storedClose;
    }
}

TEST_F(DeskBrowserTest, TheCloseInUseIsAtLeastOneMinuteAfterTheNag)
{
    store(DeskBrowser::closeKey, std::int64_t { 10 });
    // The nag is at its default of 15, so the close in use is 15 + 1 = 16, while the stored 10 is
    // left alone. With a nag of 30 it becomes 31.
    EXPECT_EQ(browser.closeMinutes(), 16);
    EXPECT_EQ(browser.storedCloseMinutes(), 10);
    store(DeskBrowser::nagKey, std::int64_t { 30 });
    store(DeskBrowser::closeKey, std::int64_t { 20 });
    EXPECT_EQ(browser.closeMinutes(), 31);
}

TEST_F(DeskBrowserTest, DamagedValuesReadAsTheDefaults)
{
    EXPECT_EQ(browser.nagMinutes(), 15);
    EXPECT_EQ(browser.closeMinutes(), 20);
    EXPECT_EQ(browser.debugPort(), DeskBrowser::defaultDebugPort);
    store(DeskBrowser::nagKey, std::string("20"));
    store(DeskBrowser::closeKey, 25.0);
    store(DeskBrowser::debugPortKey, std::int64_t { 70000 });
    store(DeskBrowser::onKey, std::string("true"));
    // None of the four is converted: a number in a string, a fractional type, a port above 65535
    // and the word "true" all count as not set.
    EXPECT_EQ(browser.nagMinutes(), 15);
    EXPECT_EQ(browser.closeMinutes(), 20);
    EXPECT_EQ(browser.debugPort(), DeskBrowser::defaultDebugPort);
    EXPECT_FALSE(browser.isOn());
    // A nag at the top of the integers must not wrap the close time round.
    store(DeskBrowser::nagKey, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(browser.closeMinutes(), 20);
}

TEST_F(DeskBrowserTest, ASnoozeHoldsOnlyWhileItLiesInTheFuture)
{
    browser.setOn(true);
    EXPECT_TRUE(browser.active());
    browser.setSnoozedUntilMs(clock.nowMs() + 1000);
    EXPECT_EQ(browser.snoozedUntilMs(), clock.nowMs() + 1000);
    EXPECT_FALSE(browser.active());
    // The end itself no longer belongs to the snooze: when the clock reaches it exactly, the guard
    // is active again.
    clock.advance(1000);
    EXPECT_EQ(browser.snoozedUntilMs(), std::nullopt);
    EXPECT_TRUE(browser.active());

    browser.setSnoozedUntilMs(std::nullopt);
    // No snooze is stored as the integer 0, not by removing the key.
    EXPECT_EQ(settings->store().get(DeskBrowser::snoozeKey), PrefValue { std::int64_t { 0 } });
    store(DeskBrowser::snoozeKey, std::numeric_limits<double>::infinity());
    // An infinite end is not an integer and is ignored; taken as a time, it would silence the
    // guard for good.
    EXPECT_TRUE(browser.active());
}

TEST(BrowserTable, KnowsBrowsersByWindowClassWhateverTheCase)
{
    EXPECT_EQ(knownBrowser(QStringLiteral("Chromium"))->family, BrowserFamily::chromium);
    EXPECT_EQ(knownBrowser(QStringLiteral("firefox"))->family, BrowserFamily::firefox);
    // The name shown to the user comes from the table and need not be spelled like the window
    // class.
    EXPECT_EQ(knownBrowser(QStringLiteral("Google-chrome"))->displayName, "Google Chrome");
    EXPECT_EQ(knownBrowser(QStringLiteral("xterm")), std::nullopt);
    EXPECT_EQ(knownBrowser(QString()), std::nullopt);
}

}
}

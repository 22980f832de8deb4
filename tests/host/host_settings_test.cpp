/*
 * Checks what the host's settings read back when their store holds nothing, the wrong type or an
 * unusable number, and how changes reach the disk. Some tests put raw values straight into the
 * store, past the setters, to plant what a damaged or foreign file could hold. Others point
 * PEMMO_HOME at a temporary folder, and have to do so before anything asks for a default path.
 */
#include "host/host_settings.h"

#include "toolkit/app_folders.h"
#include "tests/support/event_loop.h"
#include "tests/support/wal_commits.h"
#include "toolkit/prefs_store.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pemmo {
namespace {

TEST(HostSettings, MissingOrMistypedValuesReadAsEachSettingsDefault)
{
    using Read = bool (HostSettings::*)() const;
    // Pairs each key with its getter as a member pointer, so one loop can run the same checks over
    // all six switches.
    struct Case {
        const char* key;
        Read read;
        bool whenMissing;
    };
    const Case cases[] = {
        { HostSettings::hiddenKey, &HostSettings::hidden, false },
        { HostSettings::hideInCallsKey, &HostSettings::hideInCalls, true },
        { HostSettings::quietKey, &HostSettings::quiet, false },
        { HostSettings::focusQuietKey, &HostSettings::focusQuiet, false },
        { HostSettings::meetingsKey, &HostSettings::meetings, false },
        { HostSettings::crashReportsKey, &HostSettings::crashReports, true },
    };
    // Chosen so that a getter that converted types would be caught for either default: 1 would
    // turn a false default true, and 0.0 would turn a true default false.
    const PrefValue mistyped[] = { PrefValue { std::string("true") }, PrefValue { std::string("false") },
        PrefValue { std::int64_t { 1 } }, PrefValue { 0.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::unique_ptr<HostSettings> settings = HostSettings::inMemory();
        EXPECT_EQ(((*settings).*c.read)(), c.whenMissing);
        for (const PrefValue& value : mistyped) {
            ASSERT_TRUE(settings->store().put(c.key, value));
            EXPECT_EQ(((*settings).*c.read)(), c.whenMissing);
        }
        // Both values are tried because one of them equals the default and would pass even if the
        // stored value were ignored.
        for (const bool stored : { true, false }) {
            ASSERT_TRUE(settings->store().put(c.key, PrefValue { stored }));
            EXPECT_EQ(((*settings).*c.read)(), stored);
        }
    }
}

TEST(HostSettings, HiddenUntilReadsWholeAndFractionalSecondsAndNothingElse)
{
    struct Case {
        const char* name;
        PrefValue stored;
        double reads;
    };
    // A quarter of a second has an exact binary form at this size, so the comparison can be exact.
    // The bad values come after good ones in the same store: reading 0 for the text shows that the
    // 1.7e9 before it is not remembered.
    const Case cases[] = {
        { "fractional seconds", PrefValue { 1.7e9 + .25 }, 1.7e9 + .25 },
        { "whole seconds stored as an integer", PrefValue { std::int64_t { 1'700'000'000 } }, 1.7e9 },
        { "text", PrefValue { std::string("1700000000") }, 0 },
        { "negative", PrefValue { -5.0 }, 0 },
        { "not a number", PrefValue { std::numeric_limits<double>::quiet_NaN() }, 0 },
        { "infinite", PrefValue { std::numeric_limits<double>::infinity() }, 0 },
    };
    const std::unique_ptr<HostSettings> settings = HostSettings::inMemory();
    EXPECT_EQ(settings->hiddenUntil(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settings->store().put(HostSettings::hiddenUntilKey, c.stored));
        EXPECT_EQ(settings->hiddenUntil(), c.reads);
    }
}

TEST(HostSettings, KeptInTheirOwnFileOfTheDataFolder)
{
    QTemporaryDir home;
    qputenv("PEMMO_HOME", home.path().toUtf8());
    {
        // The block destroys the first object before the file is opened again. Setters may hold a
        // write back for a while, so this also checks that pending changes are saved when the
        // settings go away.
        const std::unique_ptr<HostSettings> settings = HostSettings::openDefault();
        settings->setHidden(true);
        settings->setHiddenUntil(1.7e9);
        settings->setCrashReports(false);
    }
    const std::unique_ptr<HostSettings> reopened = HostSettings::openDefault();
    EXPECT_EQ(HostSettings::defaultPath(), home.filePath("host.sqlite"));
    EXPECT_TRUE(reopened->hidden());
    EXPECT_EQ(reopened->hiddenUntil(), 1.7e9);
    EXPECT_FALSE(reopened->crashReports());
    // Was not set above, so it still reads as its default beside the stored values.
    EXPECT_TRUE(reopened->hideInCalls());
    qunsetenv("PEMMO_HOME");
}

// A program on the session bus may flip a switch hundreds of times a second: each change
// is read at once, and the burst costs one write to the disk, of the last value.
TEST(HostSettings, ABurstOfChangesIsWrittenOnceWithTheLastValue)
{
    QTemporaryDir home;
    const QString path = home.filePath("host.sqlite");
    Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(path);
    ASSERT_TRUE(store);
    HostSettings settings(std::move(store).value());
    // Taken after the store is open, so commits made while opening it are not counted.
    const int before = test::walCommits(path);
    // The last round has i = 499, which is odd, so the value left to be written is false, the
    // opposite of the first one.
    for (int i = 0; i < 500; ++i) {
        settings.setFocusQuiet(i % 2 == 0);
        ASSERT_EQ(settings.focusQuiet(), i % 2 == 0);
    }
    // A second key changed within the burst has to share the same single commit.
    settings.setHidden(true);
    // The event loop has not run since the first change, so a delayed write has had no chance to
    // start.
    EXPECT_EQ(test::walCommits(path), before) << "nothing is written during the burst";
    EXPECT_TRUE(test::waitUntil([&] { return test::walCommits(path) > before; }, 10 * HostSettings::latestMs));
    // Waits on past the first commit, for twice the quiet time, so that a second write for the
    // same burst would show in the count below.
    test::spinEvents(HostSettings::quietMs * 2);
    EXPECT_EQ(test::walCommits(path), before + 1);
    const std::unique_ptr<PrefsStore> reopened = PrefsStore::open(path).value();
    EXPECT_EQ(reopened->getBool(HostSettings::focusQuietKey), false);
    EXPECT_EQ(reopened->getBool(HostSettings::hiddenKey), true);
}

TEST(HostSettings, CalendarFilesAreAFolderOfTheProgramsUntilTheUserNamesOthers)
{
    const QTemporaryDir home;
    qputenv("PEMMO_HOME", home.path().toUtf8());
    const std::unique_ptr<HostSettings> settings = HostSettings::inMemory();
    EXPECT_EQ(settings->calendarFiles(), QStringList { appDataFolder() + QStringLiteral("/calendars") });
    settings->setCalendarFiles({ QStringLiteral("/home/me/work.ics"), QStringLiteral("/home/me/calendars") });
    EXPECT_EQ(settings->calendarFiles(), (QStringList { QStringLiteral("/home/me/work.ics"), QStringLiteral("/home/me/calendars") }));
    // An empty list is a choice of its own: it is kept as empty and does not bring the default
    // folder back.
    settings->setCalendarFiles({});
    EXPECT_TRUE(settings->calendarFiles().isEmpty());
    qunsetenv("PEMMO_HOME");
}

}
}

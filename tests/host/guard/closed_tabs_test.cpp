/*
 * Checks the stored list of closed tabs: how it is written, what is read back from a damaged file,
 * and how an entry is shown and opened again. load() reads the file afresh and changes nothing,
 * while add() reads the list, puts the new tab in front and writes the result. A file that cannot
 * be a list is moved aside by add() before a new one takes its place. The last two tests need no
 * file and cover the text for a closing time and the check on addresses to reopen.
 */
#include "host/guard/closed_tabs.h"
#include "tests/host/host_rig.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace pemmo {
namespace {

class ClosedTabsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The order of these members matters: the path needs the directory, and the store needs the
    // path.
    QString path = dir.filePath(QStringLiteral("closed-tabs.json"));
    ClosedTabs tabs { path };

    // Tab n was closed n seconds after 2023-11-14T22:13:20Z, so a higher number is newer and
    // tab(1) equals an entry written with 22:13:21Z.
    static ClosedTab tab(int n)
    {
        return { QDateTime::fromSecsSinceEpoch(1'700'000'000 + n, Qt::UTC), "https://feed.example/" + std::to_string(n),
            "Post " + std::to_string(n), "Chromium" };
    }
    void writeFile(const QByteArray& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A file that cannot be opened gives empty text, so a comparison with expected contents fails
    // instead of the read.
    QByteArray fileText() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ClosedTabsTest, KeepsTheNewest200NewestFirstInUtcWholeSeconds)
{
    EXPECT_TRUE(tabs.load().empty());
    ClosedTab withMs = tab(0);
    // The 750 ms must be cut off, not rounded up: the file still says 20 seconds, not 21.
    withMs.at = withMs.at.addMSecs(750);
    withMs.title.clear();
    tabs.add(withMs);
    EXPECT_TRUE(fileText().contains("\"at\": \"2023-11-14T22:13:20Z\"")) << fileText().constData();
    EXPECT_TRUE(fileText().contains("\"title\": \"\"")) << "an empty title is stored, not left out";

    // A full list as the store writes it, oldest last.
    QByteArray full = "[";
    // Writing the file in one go saves 200 calls of add(). Entry 200 comes first and has no comma
    // before it. Adding tab 201 makes 201 entries, so tab 1 drops out and 201 down to 2 remain.
    for (int n = 200; n >= 1; --n)
        full += QByteArray(n < 200 ? "," : "") + "{\"at\": \"" + tab(n).at.toString(Qt::ISODate).toUtf8() + "\", \"url\": \""
            + QByteArray::fromStdString(tab(n).url) + "\", \"title\": \"" + QByteArray::fromStdString(tab(n).title)
            + "\", \"browser\": \"Chromium\"}";
    writeFile(full + "]");
    tabs.add(tab(201));
    const std::vector<ClosedTab> kept = tabs.load();
    ASSERT_EQ(kept.size(), 200u);
    EXPECT_EQ(kept.front(), tab(201));
    EXPECT_EQ(kept.back(), tab(2)) << "the oldest fell off the end";
}

TEST_F(ClosedTabsTest, ADamagedEntryLosesOnlyItself)
{
    writeFile(R"([
        {"at": "2023-11-14T22:13:21Z", "url": "https://feed.example/1", "title": "Post 1", "browser": "Chromium", "extra": 1},
        {"at": "2023-11-14T22:13:22Z", "url": "https://feed.example/2", "browser": "Chromium"},
        {"at": "yesterday", "url": "https://feed.example/3", "title": "", "browser": "Chromium"},
        {"at": "2023-11-14T22:13:24Z", "url": 4, "title": "", "browser": "Chromium"},
        "not an entry",
        {"at": "2023-11-15T00:13:25+02:00", "url": "https://feed.example/5", "title": "Post 5", "browser": "Chromium"}
    ])");
    // An unknown extra key does no harm. Dropped are the entry with no title, the one with an
    // unreadable time, the one whose address is a number and the plain string. The last entry
    // survives because 00:13:25 at +02:00 is 22:13:25Z, the time of tab(5).
    const std::vector<ClosedTab> read = tabs.load();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], tab(1));
    // Reading keeps the order of the file and does not sort by time: tab(5) is newer than tab(1)
    // but stays behind it.
    EXPECT_EQ(read[1], tab(5));

    // The save writes back the entries that could be read, so the damaged ones are gone from the
    // file from here on.
    tabs.add(tab(6));
    EXPECT_EQ(tabs.load(), (std::vector<ClosedTab> { tab(6), tab(1), tab(5) }));
}

// A time whose UTC year has no four-digit form could not be written back: it reads as
// damaged, rather than as a tab the next save turns into an unreadable entry.
TEST_F(ClosedTabsTest, ATimeBeyondTheYearsATimeCanBeWrittenInIsDamaged)
{
    writeFile(R"([
        {"at": "9999-12-31T23:30:00-02:00", "url": "https://feed.example/late", "title": "", "browser": "Chromium"},
        {"at": "0001-01-01T00:30:00+01:00", "url": "https://feed.example/early", "title": "", "browser": "Chromium"},
        {"at": "2023-11-14T22:13:21Z", "url": "https://feed.example/1", "title": "Post 1", "browser": "Chromium"}
    ])");
    // In UTC the first time is 01:30 on the first day of the year 10000, and the second falls at
    // 23:30 on the day before year 1 begins.
    EXPECT_EQ(tabs.load(), (std::vector<ClosedTab> { tab(1) }));
    tabs.add(tab(6));
    EXPECT_EQ(tabs.load(), (std::vector<ClosedTab> { tab(6), tab(1) }));
}

TEST_F(ClosedTabsTest, AFileThatIsNoListIsKeptAsideBeforeANewListReplacesIt)
{
    writeFile("[{\"at\": broken");
    EXPECT_TRUE(tabs.load().empty());
    EXPECT_EQ(fileText(), "[{\"at\": broken") << "reading changes nothing";
    // The first save after the damage moves the old bytes aside, so they can still be read after
    // the new list is in place.
    tabs.add(tab(1));
    EXPECT_EQ(tabs.load(), std::vector<ClosedTab> { tab(1) });
    QFile aside(ClosedTabs::damagedPath(path));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "[{\"at\": broken");
}

TEST_F(ClosedTabsTest, WhatIsNoFileTheListCouldBeIsNotReadAndMovedAsideOnAdding)
{
    // Each of these would do harm if simply read: a pipe with no writer blocks the open, /dev/zero
    // never ends, and the last file is one byte over the size limit.
    const std::function<bool()> makes[] = {
        [&] { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
        [&] { return QFile::link("/dev/zero", path); },
        [&] {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.resize(ClosedTabs::largestFileBytes + 1);
        },
    };
    for (const auto& make : makes) {
        // Clears away the list saved in the round before. In the first round there is no file, and
        // the failed removal does not matter.
        QFile::remove(path);
        ASSERT_TRUE(make());
        // This object reads while the fixture's own one adds. It sees the new tab below because
        // load() goes back to the file and keeps no list in memory.
        const ClosedTabs kept { path };
        // Made inside the loop, so the count covers this round's two loads only; the second of
        // them must stay silent.
        const test::LogCapture log;
        EXPECT_TRUE(kept.load().empty());
        EXPECT_TRUE(kept.load().empty());
        EXPECT_EQ(log.countContaining(QFile::encodeName(path).toStdString()), 1u) << "said once";
        tabs.add(tab(1));
        EXPECT_EQ(kept.load(), std::vector<ClosedTab> { tab(1) });
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_TRUE(QFileInfo::exists(ClosedTabs::damagedPath(path)));
    }
}

TEST_F(ClosedTabsTest, AddsAndClearsFromTwoThreadsLoseNothing)
{
    // Two threads make 30 entries, far below the limit of 200, so a missing entry can only be one
    // that was lost. Starting at 0 and at 1000 keeps their numbers apart.
    constexpr int perThread = 15;
    auto adder = [this](int first) {
        for (int n = first; n < first + perThread; ++n)
            tabs.add(tab(n));
    };
    std::thread one(adder, 0);
    std::thread two(adder, 1000);
    one.join();
    two.join();
    EXPECT_EQ(tabs.load().size(), 2u * perThread) << "every add read the list the other wrote";

    std::thread clearing([this] { tabs.clear(); });
    clearing.join();
    EXPECT_TRUE(tabs.load().empty());
}

TEST(ClosedTabsWhen, ShowsTheTimeAloneOnlyOnTheSameDay)
{
    const test::TimeZoneGuard zone("UTC");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime closed(QDate(2024, 5, 1), QTime(23, 59), Qt::UTC);
    // Taken from the locale and not spelled out, as the kind of space before "PM" differs between
    // sets of locale data. The check after it makes sure of the twelve-hour form.
    const QString time = QLocale().toString(QTime(23, 59), QLocale::ShortFormat);
    EXPECT_TRUE(time.startsWith(QLatin1String("11:59"))) << qPrintable(time);
    EXPECT_EQ(ClosedTabs::when(closed, closed.addSecs(30)), time);
    // 90 seconds after 23:59:00 is 00:00:30 on the next day. The date is added because the day
    // changed, not because much time passed.
    EXPECT_EQ(ClosedTabs::when(closed, closed.addSecs(90)), QStringLiteral("May 1 ") + time);
    QLocale::setDefault(QLocale::German);
    EXPECT_EQ(ClosedTabs::when(closed, closed.addDays(3)), QStringLiteral("1 Mai 23:59"));
    // The default locale belongs to the whole process, so German would otherwise leak into later
    // tests.
    QLocale::setDefault(QLocale::c());
}

TEST(ClosedTabsReopen, OpensOnlyWebPages)
{
    test::FakeOpener opener;
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        { "https://feed.example/a", true },
        { "HTTP://feed.example/", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "x-scheme-handler:run", false },
        { "https://", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClosedTabs::reopen(c.url, opener), c.opens) << c.url;
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[0], QUrl(QStringLiteral("https://feed.example/a")));
}

}
}

#include "host/crash_log_file.h"

#include "tests/support/log_capture.h"
#include "toolkit/value.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace pemmo {
namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string entryNumbered(int number)
{
    return "[runtime] 2026-01-01 00:00:00 \u00b7 view\nerror " + std::to_string(number) + "\n  " + std::string(480, 's');
}

TEST(CrashLogFile, AppendsEntriesInOrder)
{
    QTemporaryDir dir;
    CrashLogFile log(dir.filePath("nested/crash.log"));
    ASSERT_TRUE(log.append("[runtime] first\nline"));
    ASSERT_TRUE(log.appendFromCall(Value(ValueMap { { "entry", std::string("[runtime] second") } })));
    EXPECT_EQ(contents(log.path()), "[runtime] first\nline\n[runtime] second\n");

    for (const Value& bad : { Value(), Value(std::string("text")), Value(ValueMap { { "entry", 5 } }) })
        EXPECT_FALSE(log.appendFromCall(bad)) << bad.debugText();
    EXPECT_EQ(contents(log.path()), "[runtime] first\nline\n[runtime] second\n");
}

TEST(CrashLogFile, StaysUnderOneMegabyteByDroppingTheOldestHalf)
{
    QTemporaryDir dir;
    CrashLogFile log(dir.filePath("crash.log"));
    int written = 0;
    const qint64 recordSize = static_cast<qint64>(entryNumbered(0).size()) + 1;
    // Fill it until the next entry would pass the limit.
    while (QFile(log.path()).size() + recordSize <= CrashLogFile::maxBytes)
        ASSERT_TRUE(log.append(entryNumbered(written++)));
    const qint64 fullSize = QFile(log.path()).size();
    ASSERT_TRUE(log.append(entryNumbered(written++)));

    const QByteArray kept = contents(log.path());
    EXPECT_LT(kept.size(), CrashLogFile::maxBytes);
    EXPECT_LE(kept.size(), fullSize / 2 + 600);
    EXPECT_GE(kept.size(), fullSize / 2 - 600);
    // Whole entries only: it starts at an entry and ends with the newest one.
    EXPECT_TRUE(kept.startsWith("[runtime]"));
    EXPECT_TRUE(kept.endsWith(QByteArray::fromStdString(entryNumbered(written - 1) + "\n")));
    EXPECT_FALSE(kept.contains("\nerror 0\n"));
}

// A crash log grown far past its bound (gigabytes of holes, say) comes back under it,
// from its newest entries, read no further than the bound.
TEST(CrashLogFile, ALogGrownPastItsBoundComesBackUnderIt)
{
    QTemporaryDir dir;
    CrashLogFile log(dir.filePath("crash.log"));
    QFile grown(log.path());
    ASSERT_TRUE(grown.open(QIODevice::WriteOnly));
    ASSERT_TRUE(grown.seek(40LL * 1024 * 1024));
    grown.write("\n[runtime] an entry far back\n");
    const QByteArray last = "\n[runtime] the last entry before\n";
    ASSERT_TRUE(grown.seek(64LL * 1024 * 1024 - last.size()));
    grown.write(last);
    grown.close();

    ASSERT_TRUE(log.append("[runtime] a new entry"));
    EXPECT_EQ(contents(log.path()), "[runtime] the last entry before\n[runtime] a new entry\n");
}

// Only a plain file is the crash log: a pipe in its place (which no one reads) leaves the
// pet's thread free at once, and a device or a folder takes no entry; said once.
TEST(CrashLogFile, AnythingButAPlainFileInItsPlaceIsLeftAlone)
{
    struct Case {
        const char* what;
        void (*make)(const QString& path);
    };
    const Case cases[] = {
        { "a pipe", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); } },
        { "a link to a device", [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path)); } },
        { "a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("crash.log");
        c.make(path);
        const test::LogCapture said;
        CrashLogFile log(path);
        auto appended = std::async(std::launch::async, [&log] { return log.append("[runtime] one") || log.append("[runtime] two"); });
        if (appended.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Release the writer waiting for a reader.
            const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
            appended.wait();
            ::close(reader);
            ADD_FAILURE() << "the append waited for a reader";
            continue;
        }
        EXPECT_FALSE(appended.get());
        EXPECT_EQ(said.countContaining(path.toStdString() + ": "), 1u);
    }
}

TEST(CrashLogFile, CutsAnOversizedEntryAtACharacter)
{
    QTemporaryDir dir;
    CrashLogFile log(dir.filePath("crash.log"));
    std::string entry = "[x]";
    // Three bytes of head put every later cut point in the middle of a two-byte character.
    for (int i = 0; i < CrashLogFile::maxEntryBytes; ++i)
        entry += "\u00e9";
    ASSERT_TRUE(log.append(entry));
    const QByteArray kept = contents(log.path());
    EXPECT_LE(kept.size(), CrashLogFile::maxEntryBytes + 1);
    EXPECT_TRUE(QString::fromUtf8(kept).toUtf8() == kept);
}

}
}

#include "host/crash_log_file.h"

#include "toolkit/value.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

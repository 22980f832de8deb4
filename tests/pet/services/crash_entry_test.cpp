/*
 * Checks the text written about a crash in two forms: a short entry for reading and a report with
 * named fields. Both are built from fixed input, so whole strings can be compared, and the limits
 * on length and stack lines are tested with input that goes beyond them.
 */
#include "pet/services/crash_entry.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

// A fixed time with one-digit parts, so the entry also shows that they are padded with zeros.
const QDateTime at(QDate(2026, 3, 7), QTime(9, 5, 2));

TEST(CrashEntry, HeadErrorAndThreeNonEmptyStackLines)
{
    // Blank lines are skipped and do not use up the three. Spaces and tabs around a line are
    // trimmed before the indent of two is added, and the fifth frame is dropped.
    const std::string stack = "#0 first frame  \n\n   #2 third frame\n\t#3 fourth\n#4 fifth";
    EXPECT_EQ(crashEntry(CrashSource::view, "bad value", stack, at),
        "[runtime] 2026-03-07 09:05:02 \u00b7 view\nbad value\n  #0 first frame\n  #2 third frame\n  #3 fourth");
    EXPECT_EQ(crashEntry(CrashSource::runtime, "gone", "", at), "[runtime] 2026-03-07 09:05:02 \u00b7 runtime\ngone");
    // A stack of nothing but white space counts as empty and leaves no line break at the end.
    EXPECT_EQ(crashEntry(CrashSource::runtime, "gone", " \n\t\n", at), "[runtime] 2026-03-07 09:05:02 \u00b7 runtime\ngone");
}

TEST(CrashEntry, CutToSevenHundredCharacters)
{
    const std::string entry = crashEntry(CrashSource::view, std::string(2000, 'x'), "", at);
    // The head's middle dot is one character of two bytes.
    EXPECT_EQ(entry.size(), 701u);
    EXPECT_EQ(QString::fromStdString(entry).size(), 700);

    // A cut never splits a character.
    std::string accents;
    for (int i = 0; i < 800; ++i)
        accents += "\u00e9";
    const std::string wide = crashEntry(CrashSource::view, accents, "", at);
    EXPECT_EQ(QString::fromUtf8(wide.data(), static_cast<qsizetype>(wide.size())).size(), 700);
    // Half a character at the end would decode to a replacement mark and not come back as the same
    // bytes.
    EXPECT_EQ(QString::fromUtf8(wide.data(), static_cast<qsizetype>(wide.size())).toStdString(), wide);
    // The second character takes four bytes and counts as one. The literal is split because the b
    // would otherwise be read as part of the hex escape.
    EXPECT_EQ(firstCharacters("a\xf0\x9f\x90\xb1" "b", 2), "a\xf0\x9f\x90\xb1");
    EXPECT_EQ(firstCharacters("short", 700), "short");
    // Malformed text from an exception still makes a readable entry.
    EXPECT_EQ(firstCharacters("bad \xc3", 700), "bad \ufffd");
}

TEST(CrashReport, KeysInOrderWithCutMessageAndStack)
{
    std::string stack;
    for (int line = 0; line < 40; ++line)
        stack += "frame " + std::to_string(line) + (line == 3 ? "\n\n" : "\n");
    // The limits show in the numbers: 1200 characters of message are cut to 1000, and 41 lines of
    // stack to 30.
    const auto report = crashReport(CrashSource::runtime, std::string(1200, 'm'), stack, true, "1.2+34");
    std::vector<std::string> keys;
    for (const auto& item : report.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string> { "kind", "platform", "build", "where", "fatal", "message", "stack" }));
    EXPECT_EQ(report["kind"], "crash");
    EXPECT_EQ(report["platform"], "linux");
    EXPECT_EQ(report["build"], "1.2+34");
    EXPECT_EQ(report["where"], "runtime");
    EXPECT_EQ(report["fatal"], true);
    EXPECT_EQ(report["message"].get<std::string>().size(), 1000u);
    const std::string sentStack = report["stack"];
    // Blank lines count among the 30.
    EXPECT_EQ(std::count(sentStack.begin(), sentStack.end(), '\n'), 29);
    EXPECT_TRUE(sentStack.starts_with("frame 0\nframe 1\nframe 2\nframe 3\n\nframe 4"));
    // Frames 0 to 3, the blank line and frames 4 to 28 make 4 + 1 + 25 = 30 lines, with 29 breaks
    // between them.
    EXPECT_TRUE(sentStack.ends_with("frame 28"));

    // Without a stack the key is still there, holding an empty string.
    EXPECT_EQ(crashReport(CrashSource::view, "x", "", false, "")["stack"], "");
}

}
}

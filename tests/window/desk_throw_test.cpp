// The pet program thrown into the top-left corner of a desktop by a hand on the pointer,
// with a window manager and a compositing manager and without the latter: the screen shows
// the desktop and the pet, and no block of black or white where the window drew nothing
// stays on it, where the window once grew past the screen and such blocks covered it for
// seconds.

#include "tests/support/event_loop.h"
#include "tests/support/own_display.h"
#include "tests/support/pemmo_process.h"
#include "tests/support/scoped_env.h"
#include "tests/window/x_screen.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace pemmo {
namespace {

using test::OwnDisplay;
using test::startTimeoutMs;

constexpr QRgb desktop = qRgb(40, 120, 200);
constexpr int tile = 48;

// The tiles of the screen wholly black or wholly white: a window's pixels that nobody drew,
// as a compositing manager or the X server shows them. The pet draws no such tile.
int blocksOn(const QImage& screen)
{
    int blocks = 0;
    for (int top = 0; top + tile <= screen.height(); top += tile) {
        for (int left = 0; left + tile <= screen.width(); left += tile) {
            bool black = true;
            bool white = true;
            for (int y = top; y < top + tile && (black || white); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
                for (int x = left; x < left + tile; ++x) {
                    black = black && (row[x] & 0xFFFFFF) == 0;
                    white = white && (row[x] & 0xFFFFFF) == 0xFFFFFF;
                }
            }
            blocks += black || white ? 1 : 0;
        }
    }
    return blocks;
}

// The middle of what the screen shows beside the desktop: the pet, where nothing else is.
std::optional<QPoint> petOn(const QImage& screen)
{
    qint64 x = 0;
    qint64 y = 0;
    qint64 count = 0;
    for (int row = 0; row < screen.height(); ++row) {
        const auto* pixels = reinterpret_cast<const QRgb*>(screen.constScanLine(row));
        for (int column = 0; column < screen.width(); ++column) {
            if ((pixels[column] & 0xFFFFFF) != (desktop & 0xFFFFFF)) {
                x += column;
                y += row;
                ++count;
            }
        }
    }
    if (count < 500)
        return std::nullopt;
    return QPoint(static_cast<int>(x / count), static_cast<int>(y / count));
}

// Pressed on the pet, six quick moves up and to the left, and let go.
QStringList throwFrom(QPoint at)
{
    QStringList steps { "mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.3", "mousedown", "1",
        "sleep", "0.05" };
    for (int i = 0; i < 6; ++i)
        steps << "mousemove_relative" << "--" << "-70" << "-30" << "sleep" << "0.01";
    return steps << "mouseup" << "1";
}

TEST(DeskThrow, APetThrownIntoTheTopLeftCornerLeavesNoBlocksOnTheScreen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed (tools/install-deps installs it)";
    for (const bool composited : { true, false }) {
        SCOPED_TRACE(composited ? "composited" : "without a compositor");
        OwnDisplay display(QSize(1280, 800), OwnDisplay::Manager::openbox);
        if (!display.isRunning())
            GTEST_SKIP() << display.why().toStdString();
        test::XScreen screen(display.name());
        ASSERT_TRUE(screen.isOpen());
        screen.paintDesktop(desktop);
        if (composited) {
            if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
                continue;
            display.start(QStringLiteral("xcompmgr"), {});
            ASSERT_TRUE(test::waitUntil([&] { return screen.isComposited(); }, startTimeoutMs));
        }
        const test::ScopedEnv onDisplay("DISPLAY", display.name().toUtf8());
        test::PemmoProcess pet;
        ASSERT_TRUE(test::waitUntil([&] { return pet.shown(); }, startTimeoutMs)) << "the pet never showed";
        std::optional<QPoint> before;
        ASSERT_TRUE(test::waitUntil([&] { return (before = petOn(screen.grab())).has_value(); }, startTimeoutMs))
            << "the pet never appeared on the screen";
        // Its greeting and first steps over, the pet stands still to be picked up.
        test::spinEvents(3000);
        before = petOn(screen.grab());
        ASSERT_TRUE(before.has_value());
        ASSERT_EQ(blocksOn(screen.grab()), 0) << "blocks before the throw";

        QProcess hand;
        hand.setProcessEnvironment(display.environment());
        hand.start("xdotool", throwFrom(*before));
        ASSERT_TRUE(hand.waitForFinished(startTimeoutMs));
        ASSERT_EQ(hand.exitCode(), 0);
        // The pet flies, lands and settles within a few seconds. The window manager carries
        // out each change of the window's size and shape on a frame window of its own, after
        // the pet's frame for it: its frame's own background may show for a moment before the
        // window follows, and what the pet laid outside the frame's old shape is cleared when
        // the manager copies the new one, until the expose is drawn (a plain window of a few
        // lines does the same). A look may catch that moment, but never two looks in a row.
        int looks = 0;
        int blocked = 0;
        int worst = 0;
        int streak = 0;
        int longestStreak = 0;
        int farthest = 0;
        QElapsedTimer since;
        since.start();
        for (; since.elapsed() < 6000; ++looks) {
            const QImage seen = screen.grab();
            const int blocks = blocksOn(seen);
            blocked += blocks > 0 ? 1 : 0;
            worst = std::max(worst, blocks);
            streak = blocks > 0 ? streak + 1 : 0;
            longestStreak = std::max(longestStreak, streak);
            if (const std::optional<QPoint> at = petOn(seen))
                farthest = std::max(farthest, (*at - *before).manhattanLength());
            test::spinEvents(50);
        }
        EXPECT_GT(farthest, 100) << "the throw did not move the pet";
        EXPECT_LE(longestStreak, 1) << blocked << " of " << looks << " looks showed blocks of black or white, "
                                    << longestStreak << " in a row, at most " << worst << " tiles of " << tile << " pixels";
        ::testing::Test::RecordProperty(composited ? "composited_looks_with_blocks" : "shaped_looks_with_blocks", blocked);
    }
}

}
}

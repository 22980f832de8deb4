// The pet program on a desktop of its own, moved by a hand on the pointer. Thrown into the
// top-left corner, with a window manager and a compositing manager and without the latter,
// the screen shows the desktop and the pet, and no block of black or white where the window
// drew nothing stays on it, where the window once grew past the screen and such blocks
// covered it for seconds. Without a compositing manager, with a window manager and without
// one, the screen as a monitor shows it never shows the pet black, where it once flashed as
// a black silhouette every few seconds while it moved.

#include "tests/support/event_loop.h"
#include "tests/support/frame_file.h"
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
#include <array>
#include <functional>
#include <optional>
#include <string>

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

// Pressed on the pet, carried to the middle of a 1280 x 800 screen in two seconds, swept to
// and fro on the way, and let go.
QStringList carryFrom(QPoint at)
{
    QStringList steps { "mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.3", "mousedown", "1",
        "sleep", "0.2" };
    constexpr int moves = 60;
    const QPoint toward = (QPoint(640, 400) - at) / moves;
    for (int i = 0; i < moves; ++i) {
        const int dx = toward.x() + ((i / 10) % 2 == 0 ? 12 : -12);
        const int dy = toward.y() + ((i / 5) % 2 == 0 ? 6 : -6);
        steps << "mousemove_relative" << "--" << QString::number(dx) << QString::number(dy) << "sleep" << "0.03";
    }
    return steps << "mouseup" << "1";
}

// The pet's menu opened on it, and "Make It Move", "Dash" picked by the keyboard.
QStringList dashFrom(QPoint at)
{
    QStringList steps { "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3", "sleep", "1",
        "key", "--delay", "150" };
    // The first row past the pet's name, down to "Make It Move"; into it, and down past
    // "Whatever It Likes" and six moves to "Dash".
    for (int i = 0; i < 6; ++i)
        steps << "Down";
    steps << "Right";
    for (int i = 0; i < 7; ++i)
        steps << "Down";
    return steps << "Return";
}

// A pixel nothing of the pet's is as dark as.
bool nearBlack(QRgb pixel)
{
    constexpr int darkest = 24;
    return qRed(pixel) <= darkest && qGreen(pixel) <= darkest && qBlue(pixel) <= darkest;
}

// The squares of 8 pixels, one every 4 pixels each way, wholly near black: a window's clear
// pixels shown on a screen that cannot blend, where the pet draws none.
int blackSquaresOn(const QImage& screen)
{
    constexpr int side = 8;
    constexpr int step = 4;
    int squares = 0;
    for (int top = 0; top + side <= screen.height(); top += step) {
        for (int left = 0; left + side <= screen.width(); left += step) {
            bool black = true;
            for (int y = top; y < top + side && black; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
                black = std::all_of(row + left, row + left + side, nearBlack);
            }
            squares += black ? 1 : 0;
        }
    }
    return squares;
}

// The looks at the screen with black squares, of all looks, while the pet was watched.
struct BlackLooks {
    int looks = 0;
    int black = 0;
    int worst = 0;
    std::string first;
};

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

// Without a compositing manager the screen as a monitor shows it (the X server's own
// framebuffer, read every 50 ms; a look through the server hides what a grab holds back)
// shows the pet as it draws itself while it is left alone, carried, thrown and dashing,
// with openbox and without a window manager: never a block of black. The window once
// showed the pet's shape filled black wherever the server exposed it (a new shape, the
// window manager carrying out a change of the window) until the pet drew its pixels there,
// and the window manager's frame showed its own black through the shape the pet had just
// given up until it copied the new one.
TEST(DeskThrow, WithoutACompositorTheScreenNeverShowsThePetBlack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed (tools/install-deps installs it)";
    for (const OwnDisplay::Manager manager : { OwnDisplay::Manager::openbox, OwnDisplay::Manager::none }) {
        SCOPED_TRACE(manager == OwnDisplay::Manager::openbox ? "openbox" : "without a window manager");
        OwnDisplay display(QSize(1280, 800), manager, 1, OwnDisplay::Screen::inFile);
        if (!display.isRunning())
            GTEST_SKIP() << display.why().toStdString();
        test::XScreen screen(display.name());
        ASSERT_TRUE(screen.isOpen());
        screen.paintDesktop(desktop);
        test::FrameFile frames(display.screenFolder());
        const test::ScopedEnv onDisplay("DISPLAY", display.name().toUtf8());
        // Awake all along: a nap would hold the pet still.
        const test::ScopedEnv awake("PEMMO_AWAKE", "1");
        test::PemmoProcess pet;
        ASSERT_TRUE(test::waitUntil([&] { return pet.shown(); }, startTimeoutMs)) << "the pet never showed";
        std::optional<QPoint> at;
        ASSERT_TRUE(test::waitUntil([&] { return (at = petOn(frames.read())).has_value(); }, startTimeoutMs))
            << "the pet never appeared on the screen";

        BlackLooks seen;
        // Looks at the screen every 50 ms for `ms`, and while the hand (when there is one) moves.
        const auto watch = [&](const char* scene, int ms, const std::function<QStringList(QPoint)>& hand) {
            at = petOn(frames.read());
            QProcess moving;
            if (hand && at) {
                moving.setProcessEnvironment(display.environment());
                moving.start("xdotool", hand(*at));
            }
            const std::optional<QPoint> from = at;
            int farthest = 0;
            QElapsedTimer since;
            since.start();
            for (qint64 look = 1; (since.elapsed() < ms || moving.state() != QProcess::NotRunning) && since.elapsed() < startTimeoutMs;
                 ++look) {
                const QImage screenNow = frames.read();
                const int squares = blackSquaresOn(screenNow);
                if (const std::optional<QPoint> now = petOn(screenNow); now && from)
                    farthest = std::max(farthest, (*now - *from).manhattanLength());
                ++seen.looks;
                if (squares > 0 && seen.black++ == 0)
                    seen.first = std::string(scene) + " at " + std::to_string(since.elapsed()) + " ms";
                seen.worst = std::max(seen.worst, squares);
                test::spinEvents(static_cast<int>(std::clamp<qint64>(50 * look - since.elapsed(), 1, 50)));
            }
            if (hand) {
                EXPECT_TRUE(at && moving.exitStatus() == QProcess::NormalExit && moving.exitCode() == 0)
                    << "the hand found no pet " << scene;
                EXPECT_GT(farthest, 60) << "the pet did not move " << scene;
            }
        };
        watch("left alone", 15000, {});
        watch("carried", 2000, carryFrom);
        watch("dashing", 6000, dashFrom);
        watch("thrown", 5000, throwFrom);
        EXPECT_EQ(seen.black, 0) << seen.black << " of " << seen.looks << " looks showed black squares, the first "
                                 << seen.first << ", at most " << seen.worst;
    }
}

}
}

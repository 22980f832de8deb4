#include "host/panel_host.h"
#include "host/share_host.h"

#include "tests/build_paths.h"
#include "tests/support/event_loop.h"
#include "tests/support/own_display.h"
#include "tests/support/pemmo_process.h"
#include "tests/support/scoped_env.h"

#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::OwnDisplay;
using test::startTimeoutMs;

const QString pemmoProgram = QStringLiteral(PEMMO_BINARY_DIR "/pemmo");

// The window's frame on the screen as the window manager drew it: the client area by
// xwininfo grown by the frame's extents.
std::optional<QRect> frameOf(const OwnDisplay& display, const QString& window)
{
    const std::optional<QString> info = display.run(QStringLiteral("xwininfo"), { "-id", window });
    const std::optional<QString> extents = display.run(QStringLiteral("xprop"), { "-id", window, "_NET_FRAME_EXTENTS" });
    if (!info || !extents)
        return std::nullopt;
    const auto number = [&](const char* label) {
        const QRegularExpressionMatch match = QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)")).match(*info);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    const QRegularExpressionMatch sides = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(*extents);
    if (!sides.hasMatch())
        return std::nullopt;
    const QRect client(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
    return client.adjusted(-sides.captured(1).toInt(), -sides.captured(3).toInt(), sides.captured(2).toInt(),
        sides.captured(4).toInt());
}

// The window of that name once it shows on the display; none when it never showed.
QString shownWindow(const OwnDisplay& display, const QString& name)
{
    QString window;
    test::waitUntil(
        [&] {
            const QStringList found = display.windowsNamed(name);
            window = found.isEmpty() ? QString() : found.front();
            return !window.isEmpty();
        },
        startTimeoutMs);
    return window;
}

// A window's frame as last seen, and whether it came to stand whole on the screen.
struct FrameSeen {
    std::optional<QRect> frame;
    bool fits = false;

    [[nodiscard]] std::string said() const
    {
        return "the frame stands at " + std::to_string(frame ? frame->y() : -1) + " and is "
            + std::to_string(frame ? frame->height() : -1) + " high";
    }
};

// Waits for the window's whole frame to stand on the screen, at least `leastHeight` high.
FrameSeen waitForFit(const OwnDisplay& display, const QString& window, const QRect& screen, int leastHeight)
{
    FrameSeen seen;
    seen.fits = test::waitUntil(
        [&] {
            seen.frame = frameOf(display, window);
            return seen.frame && seen.frame->height() > leastHeight && screen.contains(*seen.frame);
        },
        startTimeoutMs);
    return seen;
}

// Opens the room panel; its window on the display, none when it never showed.
QString openRoom(const OwnDisplay& display, PanelHost& panels)
{
    panels.open(PanelScreen::room, 3);
    return shownWindow(display, QStringLiteral("Room"));
}

// Whether what xdotool does with these arguments (keys, at the end) closes the panel.
bool closesOn(const OwnDisplay& display, PanelHost& panels, const QStringList& xdotool)
{
    bool closed = false;
    QObject::connect(&panels, &PanelHost::closed, [&] { closed = true; });
    return display.run(QStringLiteral("xdotool"), xdotool) && test::waitUntil([&] { return closed; }, startTimeoutMs);
}

// On a 1366 x 768 screen under a window manager, as a laptop user has it: the panel's
// title bar and close button show, its bottom too, and Esc or Ctrl+W closes it.
TEST(PanelFrame, OnASmallScreenTheWholeFrameShowsAndEscOrCtrlWCloses)
{
    const OwnDisplay display(QSize(1366, 768), OwnDisplay::Manager::openbox);
    if (!display.isRunning())
        GTEST_SKIP() << display.why().toStdString();
    const QTemporaryDir home;
    const test::ScopedEnv ownHome("PEMMO_HOME", home.path().toUtf8());
    // The panel's process is started on the test's own display.
    const test::ScopedEnv onDisplay("DISPLAY", display.name().toUtf8());
    const QRect screen(0, 0, 1366, 768);

    for (const char* keys : { "Escape", "ctrl+w" }) {
        SCOPED_TRACE(keys);
        PanelHost panels([](const PanelMessage&) { }, pemmoProgram);
        const QString room = openRoom(display, panels);
        ASSERT_FALSE(room.isEmpty());
        const FrameSeen seen = waitForFit(display, room, screen, 700);
        EXPECT_TRUE(seen.fits) << seen.said();

        EXPECT_TRUE(closesOn(display, panels, { "windowactivate", "--sync", room, "key", "--clearmodifiers", keys }))
            << "the key did not close the panel";
        EXPECT_TRUE(display.windowsNamed(QStringLiteral("Room")).isEmpty());
    }
}

// On a screen as small as a bare virtual X server's (640 x 480), under a window manager:
// the room's, the hunt's and the share window's whole frames show, their bottoms too (where
// the room's Feed, Groom, Dress up, Play and Nap are), and the hunt with nothing to dig is
// no taller than what it shows.
TEST(PanelFrame, OnA640x480ScreenEveryPanelShowsWhole)
{
    const OwnDisplay display(QSize(640, 480), OwnDisplay::Manager::openbox);
    if (!display.isRunning())
        GTEST_SKIP() << display.why().toStdString();
    const QTemporaryDir home;
    const test::ScopedEnv ownHome("PEMMO_HOME", home.path().toUtf8());
    const test::ScopedEnv onDisplay("DISPLAY", display.name().toUtf8());
    const QRect screen(0, 0, 640, 480);

    // The hunt with nothing to dig is as tall as its card (the title, the shovel, "Nothing
    // to dig yet" and three lines under it), where it stood as high as the screen, empty
    // below them.
    struct Panel {
        PanelScreen screen;
        int leastHeight;
        int mostHeight;
    };
    for (const Panel panel : { Panel { PanelScreen::room, 400, 480 }, Panel { PanelScreen::hunt, 150, 300 } }) {
        const QString title = PanelHost::titleOf(panel.screen);
        SCOPED_TRACE(title.toStdString());
        PanelHost panels([](const PanelMessage&) { }, pemmoProgram);
        panels.open(panel.screen, 3);
        const QString window = shownWindow(display, title);
        ASSERT_FALSE(window.isEmpty());
        const FrameSeen seen = waitForFit(display, window, screen, panel.leastHeight);
        EXPECT_TRUE(seen.fits) << seen.said();
        EXPECT_LE(seen.frame.value_or(QRect()).height(), panel.mostHeight) << seen.said();
        panels.close();
    }

    ShareHost share(pemmoProgram, home.filePath(QStringLiteral("clips")));
    share.open();
    const QString window = shownWindow(display, QStringLiteral("Share a Clip"));
    ASSERT_FALSE(window.isEmpty());
    const FrameSeen seen = waitForFit(display, window, screen, 400);
    EXPECT_TRUE(seen.fits) << seen.said();
    share.close();
}

// On a bare X server, where no window manager hands out the focus: the panel takes the
// keyboard as it opens, so Esc and Ctrl+W close it without a click.
TEST(PanelFrame, WithoutAWindowManagerThePanelTakesTheKeyboardAsItOpens)
{
    const OwnDisplay display(QSize(1280, 800), OwnDisplay::Manager::none);
    if (!display.isRunning())
        GTEST_SKIP() << display.why().toStdString();
    const QTemporaryDir home;
    const test::ScopedEnv ownHome("PEMMO_HOME", home.path().toUtf8());
    const test::ScopedEnv onDisplay("DISPLAY", display.name().toUtf8());
    for (const char* keys : { "Escape", "ctrl+w" }) {
        SCOPED_TRACE(keys);
        PanelHost panels([](const PanelMessage&) { }, pemmoProgram);
        const QString room = openRoom(display, panels);
        ASSERT_FALSE(room.isEmpty());
        EXPECT_TRUE(test::waitUntil([&] { return display.focusedWindow() == room; }, startTimeoutMs))
            << "the focus is on " << display.focusedWindow().value_or(QStringLiteral("nothing")).toStdString();
        EXPECT_TRUE(closesOn(display, panels, { "key", "--clearmodifiers", keys })) << "the key did not close the panel";
    }
}

}
}

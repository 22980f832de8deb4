#include "host/panel_window.h"

#include "tests/support/event_loop.h"
#include "toolkit/engine.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>

namespace pemmo {
namespace {

class NoMessenger final : public BinaryMessenger {
public:
    void send(const std::string&, const QByteArray&, BinaryReply) override { }
    void setMessageHandler(const std::string&, BinaryHandler) override { }
};

TEST(PanelWindow, IsAFixedWindowTitledAfterItsScreen)
{
    struct Case {
        EntryPoint entryPoint;
        std::vector<std::string> arguments;
        QString title;
        // The hunt is as tall as its content, here none: its least height.
        std::optional<int> height;
    };
    const Case cases[] = {
        { EntryPoint::panelMain, { "hunt", "3" }, QStringLiteral("Treasure Hunt"), huntLeast },
        { EntryPoint::panelMain, { "room", "3" }, QStringLiteral("Room") },
        { EntryPoint::panelMain, {}, QStringLiteral("Room") },
        { EntryPoint::gifMain, {}, QStringLiteral("untouched") },
    };
    NoMessenger messenger;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QWidget window;
        window.setWindowTitle(QStringLiteral("untouched"));
        const Engine engine(c.entryPoint, c.arguments, messenger);
        framePanelWindow(window, engine);
        EXPECT_EQ(window.windowTitle(), c.title);
        if (c.entryPoint != EntryPoint::panelMain)
            continue;
        const QScreen* screen = QGuiApplication::primaryScreen();
        QSize size = screen ? panelSize(screen->availableGeometry()) : QSize(420, 820);
        if (c.height)
            size.setHeight(std::min(size.height(), *c.height));
        EXPECT_EQ(window.minimumSize(), size);
        EXPECT_EQ(window.maximumSize(), size);
        if (screen) {
            EXPECT_EQ(window.geometry(), panelPlacement(size, screen->availableGeometry()));
        }
    }
}

// Room, Treasure Hunt and the Share a Clip window all close on Esc and on Ctrl+W.
TEST(PanelWindow, EveryPanelClosesOnEscAndCtrlW)
{
    NoMessenger messenger;
    for (const EntryPoint entryPoint : { EntryPoint::panelMain, EntryPoint::gifMain }) {
        for (const QKeySequence& keys : { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) }) {
            SCOPED_TRACE(keys.toString().toStdString() + (entryPoint == EntryPoint::gifMain ? " in the share window" : " in a panel"));
            QWidget window;
            const Engine engine(entryPoint, {}, messenger);
            framePanelWindow(window, engine);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QTest::keySequence(&window, keys);
            EXPECT_TRUE(test::waitUntil([&] { return !window.isVisible(); })) << "left it open";
        }
    }
}

// The treasure hunt is as tall as what it shows, its few lines with nothing to dig as much
// as a patch, up to the panel's height, and follows it; the room keeps the panel's height.
TEST(PanelWindow, TheTreasureHuntIsAsTallAsWhatItShows)
{
    NoMessenger messenger;
    // The room's height: the panel's, less the window manager's frame where there is one.
    int tallest = 0;
    for (const char* panel : { "room", "hunt" }) {
        SCOPED_TRACE(panel);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget(&window);
        content->setFixedHeight(300);
        column->addWidget(content);
        const Engine engine(EntryPoint::panelMain, { panel, "3" }, messenger);
        framePanelWindow(window, engine);
        window.show();
        const bool isHunt = std::string_view(panel) == "hunt";
        if (!isHunt) {
            test::spinEvents(50);
            tallest = window.height();
            ASSERT_GT(tallest, 500);
        }
        for (const int height : { 300, 500, 150, 2000 }) {
            content->setFixedHeight(height);
            const int wanted = isHunt ? std::clamp(height, huntLeast, tallest) : tallest;
            EXPECT_TRUE(test::waitUntil([&] { return window.height() == wanted; })) << height << ": " << window.height();
            EXPECT_EQ(window.width(), 420);
        }
    }
}

// A screen less high than the panel gets a shorter panel, so its buttons at the bottom
// stay in view; a very small one still gets room for the pet.
TEST(PanelWindow, IsAsHighAsTheFreeAreaAllowsUpTo820)
{
    struct Case {
        int freeHeight;
        int height;
    };
    const Case cases[] = { { 1080, 820 }, { 820, 820 }, { 800, 800 }, { 736, 736 }, { 480, 480 }, { 300, 400 } };
    for (const Case& c : cases)
        EXPECT_EQ(panelSize(QRect(0, 0, 1366, c.freeHeight)), QSize(420, c.height)) << c.freeHeight;
    // A window manager's title bar and borders come off the free height too.
    const QMargins frame(1, 22, 1, 4);
    EXPECT_EQ(panelSize(QRect(0, 0, 1366, 768), frame), QSize(420, 742));
    EXPECT_EQ(panelSize(QRect(0, 0, 1920, 1080), frame), QSize(420, 820));
    EXPECT_EQ(panelSize(QRect(0, 0, 640, 480), frame), QSize(420, 454)) << "a bare virtual X server's screen";
}

TEST(PanelWindow, SitsInTheMiddleOfTheFreeAreaWithItsTopInView)
{
    struct Case {
        QRect area;
        QRect placed;
    };
    const Case cases[] = {
        { QRect(0, 0, 1920, 1080), QRect(750, 130, 420, 820) },
        { QRect(0, 0, 1280, 820), QRect(430, 0, 420, 820) },
        // Taller than the screen: the title and header stay in view, the bottom is cut.
        { QRect(0, 0, 1280, 800), QRect(430, 0, 420, 820) },
        { QRect(0, 32, 1366, 736), QRect(473, 32, 420, 820) },
        { QRect(1920, 0, 1366, 768), QRect(2393, 0, 420, 820) },
        // Narrower too: its left edge stays on the screen.
        { QRect(100, 50, 400, 600), QRect(100, 50, 420, 820) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::make_tuple(c.area.x(), c.area.y(), c.area.width(), c.area.height())));
        EXPECT_EQ(panelPlacement(QSize(420, 820), c.area), c.placed);
    }
}

}
}

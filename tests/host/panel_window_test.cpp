#include "host/panel_window.h"

#include "toolkit/engine.h"

#include "tests/support/event_loop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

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
    };
    const Case cases[] = {
        { EntryPoint::panelMain, { "hunt", "3" }, QStringLiteral("Treasure Hunt") },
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
        const QSize size = screen ? panelSize(screen->availableGeometry()) : QSize(420, 820);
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

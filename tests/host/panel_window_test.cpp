#include "host/panel_window.h"

#include "toolkit/engine.h"

#include <QGuiApplication>
#include <QScreen>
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
        EXPECT_EQ(window.minimumSize(), QSize(420, 820));
        EXPECT_EQ(window.maximumSize(), QSize(420, 820));
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            EXPECT_EQ(window.geometry().center(), screen->availableGeometry().center());
        }
    }
}

}
}

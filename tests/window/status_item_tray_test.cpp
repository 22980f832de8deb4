#include "tests/support/event_loop.h"
#include "tests/support/status_rig.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

constexpr int trayTimeoutMs = 10000;

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// A system tray on the test's display, as a desktop panel has one.
class Tray {
public:
    Tray()
    {
        m_tray.start(QStringLiteral("trayer"),
            { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right") });
    }
    ~Tray()
    {
        m_tray.terminate();
        if (!m_tray.waitForFinished(3000))
            m_tray.kill();
        m_tray.waitForFinished(1000);
    }

private:
    QProcess m_tray;
};

// The window the tray embedded for the item.
QWidget* trayIcon()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Right-clicks the item until its menu stays open and holds the keyboard: a tray may
// still be re-docking the item, which closes its menu. trayer keeps pointer presses on its
// panel for itself under Xvfb, so the click is handed to the item's window through Qt;
// the keys that follow are the X server's.
bool openMenu(const QMenu& menu)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        QWidget* icon = nullptr;
        if (!test::waitUntil([&] { return (icon = trayIcon()) != nullptr; }, 2000))
            continue;
        QTest::mouseClick(icon, Qt::RightButton, {}, QPoint(4, 4));
        if (!test::waitUntil([&] { return QApplication::activePopupWidget() == &menu; }, 2000))
            continue;
        test::spinEvents(300);
        if (QApplication::activePopupWidget() == &menu)
            return true;
    }
    return false;
}

TEST(StatusItemTray, TheItemSitsInTheTrayAndItsMenuWorksFromTheKeyboard)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "trayer is not installed (tools/install-deps installs it)";
    const Tray tray;
    ASSERT_TRUE(test::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, trayTimeoutMs)) << "no tray came up";

    test::StatusRig rig;
    rig.item.show();
    ASSERT_TRUE(test::waitUntil([&] { return !rig.item.tray().geometry().isEmpty() && trayIcon(); }, trayTimeoutMs))
        << "the tray never took the item";

    struct Pick {
        const char* what;
        QStringList keys;
        std::function<bool()> done;
    };
    const Pick picks[] = {
        { "Fetch", { QStringLiteral("Down"), QStringLiteral("Return") }, [&] { return rig.fetches == 1; } },
        { "Hide Pet", { QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return") },
            [&] { return rig.settings->hidden(); } },
        { "Send Crash Reports", { QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return") },
            [&] { return !rig.settings->crashReports(); } },
        // The shortcut the row shows works while the menu holds the keyboard.
        { "Quit Pemmo", { QStringLiteral("ctrl+q") }, [&] { return rig.quits == 1; } },
    };
    // The pointer stays off the menu, so no row is under it.
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("5"), QStringLiteral("700") }));
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.what);
        ASSERT_TRUE(openMenu(rig.item.menu())) << "no menu";
        ASSERT_TRUE(xdotool(QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50") } + pick.keys));
        EXPECT_TRUE(test::waitUntil(pick.done, trayTimeoutMs));
        EXPECT_TRUE(test::waitUntil([&] { return !rig.item.menu().isVisible(); }, trayTimeoutMs));
    }
    EXPECT_EQ(rig.title(StatusItem::Row::hidePet), QStringLiteral("Show Pet"));
}

}
}

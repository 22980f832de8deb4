// Where the pet program takes clicks, under a window manager, composited and not: a right
// click on what a pet draws beyond its round body (a tree's star, branch tips and trunk, a
// custom pet's ears) opens the pet's menu, and a click just beside its drawing reaches the
// window below, where the window once took clicks in a square around the body alone.

#include "tests/support/custom_docs.h"
#include "tests/support/event_loop.h"
#include "tests/support/own_display.h"
#include "tests/support/pemmo_process.h"
#include "tests/support/scoped_env.h"
#include "tests/window/x_screen.h"
#include "toolkit/prefs_store.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace pemmo {
namespace {

using test::OwnDisplay;
using test::startTimeoutMs;

constexpr QRgb desktop = qRgb(40, 120, 200);
// A pixel this far from the desktop's colour in some channel shows the pet; one this far
// surely does (not the faint rim of an edge).
constexpr int faint = 24;
constexpr int strong = 64;
// A point is beside the drawing when nothing shows within this many pixels of it.
constexpr int besideRadius = 7;
// The grid the screen is looked at in, pixels.
constexpr int gridStep = 4;

int distance(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

// The screen as the pet shows on it.
class Seen {
public:
    explicit Seen(QImage screen)
        : m_screen(std::move(screen))
    {
        for (int y = 0; y < m_screen.height(); ++y) {
            for (int x = 0; x < m_screen.width(); ++x) {
                if (showsPet(QPoint(x, y), faint))
                    m_bounds |= QRect(x, y, 1, 1);
            }
        }
    }

    [[nodiscard]] const QRect& bounds() const { return m_bounds; }
    [[nodiscard]] bool showsPet(QPoint at, int by = strong) const
    {
        return m_screen.rect().contains(at) && distance(m_screen.pixel(at), desktop) >= by;
    }
    // Nothing of the pet shows within `radius` of the point.
    [[nodiscard]] bool isClearAround(QPoint at, int radius) const
    {
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                if (showsPet(at + QPoint(dx, dy), faint))
                    return false;
            }
        }
        return true;
    }
    // The pet shows strongly at the point and all around it.
    [[nodiscard]] bool isDrawnAround(QPoint at) const
    {
        for (const QPoint by : { QPoint(0, 0), QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1) }) {
            if (!showsPet(at + by))
                return false;
        }
        return true;
    }
    // The first point from `from` along `step` with nothing of the pet around it.
    [[nodiscard]] std::optional<QPoint> besideFrom(QPoint from, QPoint step) const
    {
        for (QPoint at = from; m_screen.rect().contains(at); at += step) {
            if (isClearAround(at, besideRadius))
                return at;
        }
        return std::nullopt;
    }

    // The outermost point the pet shows strongly at toward `out` (a unit step), within the
    // columns or rows of `within`; a pixel inward from it, where the pet is drawn all around.
    [[nodiscard]] std::optional<QPoint> tip(QPoint out, const QRect& within) const
    {
        std::optional<QPoint> best;
        const auto reach = [&](QPoint at) { return at.x() * out.x() + at.y() * out.y(); };
        for (int y = within.top(); y <= within.bottom(); ++y) {
            for (int x = within.left(); x <= within.right(); ++x) {
                const QPoint at(x, y);
                if (isDrawnAround(at) && (!best || reach(at) > reach(*best)))
                    best = at;
            }
        }
        return best;
    }

private:
    QImage m_screen;
    QRect m_bounds;
};

// A pet drawn past its round body, as it stands still on the screen.
struct Subject {
    const char* name;
    std::function<bool(PrefsStore&)> seed;
    // Its tips: the way out from its drawing, and the half of its bounds to look in.
    struct Tip {
        const char* name;
        QPoint out;
        enum class Half : std::uint8_t { all, left, right } half;
    };
    std::vector<Tip> tips;
};

QRect halfOf(const QRect& bounds, Subject::Tip::Half half)
{
    switch (half) {
    case Subject::Tip::Half::all:
        return bounds;
    case Subject::Tip::Half::left:
        return bounds.adjusted(0, 0, -bounds.width() / 2, 0);
    case Subject::Tip::Half::right:
        return bounds.adjusted(bounds.width() / 2, 0, 0, 0);
    }
    return bounds;
}

// A grid over the pet and around it, held against where the window takes clicks.
struct Grid {
    int drawn = 0;
    int drawnTaking = 0;
    int beside = 0;
    int besidePassing = 0;
    QPoint firstMissed;
    QPoint firstTaken;
};

Grid gridOver(const Seen& seen, const QRegion& clickable)
{
    Grid grid;
    const QRect bounds = seen.bounds();
    for (int y = bounds.top() - 24; y <= bounds.bottom() + 24; y += gridStep) {
        for (int x = bounds.left() - 24; x <= bounds.right() + 24; x += gridStep) {
            const QPoint at(x, y);
            const bool takes = clickable.contains(at);
            if (seen.isDrawnAround(at)) {
                if (!takes && grid.drawn == grid.drawnTaking)
                    grid.firstMissed = at;
                ++grid.drawn;
                grid.drawnTaking += takes ? 1 : 0;
            } else if (seen.isClearAround(at, besideRadius)) {
                if (takes && grid.beside == grid.besidePassing)
                    grid.firstTaken = at;
                ++grid.beside;
                grid.besidePassing += takes ? 0 : 1;
            }
        }
    }
    return grid;
}

// The pet's window on the display, by its name and the program's id.
std::optional<std::uint32_t> petWindow(qint64 pid)
{
    const QStringList found = test::visibleWindows(QStringLiteral("Pemmo"), pid);
    if (found.isEmpty())
        return std::nullopt;
    return found.front().toUInt();
}

// Clicks with `button` at a screen point, by xdotool on the display.
bool clickAt(const OwnDisplay& display, QPoint at, int button)
{
    return display
        .run(QStringLiteral("xdotool"),
            { "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", QString::number(button) })
        .has_value();
}

TEST(DeskClicks, APetTakesClicksWhereItIsDrawnAndLetsThemThroughBeside)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed (tools/install-deps installs it)";
    using Half = Subject::Tip::Half;
    const std::array subjects {
        Subject { "pine2",
            [](PrefsStore& prefs) { return prefs.put("style", PrefValue(std::string("pine2"))); },
            { { "the star's tip", QPoint(0, -1), Half::all }, { "the left arm's tip", QPoint(-1, 0), Half::all },
                { "the right arm's tip", QPoint(1, 0), Half::all }, { "the trunk", QPoint(0, 1), Half::all } } },
        Subject { "a custom pet",
            [](PrefsStore& prefs) {
                return prefs.put("style", PrefValue(std::string("custom")))
                    && test::storeCustomDocs(prefs, { test::busyCustomDoc() });
            },
            { { "the left ear's tip", QPoint(0, -1), Half::left }, { "the right ear's tip", QPoint(0, -1), Half::right } } },
    };
    for (const bool composited : { false, true }) {
        for (const Subject& subject : subjects) {
            SCOPED_TRACE(std::string(subject.name) + (composited ? ", composited" : ", without a compositor"));
            OwnDisplay display(QSize(1280, 800), OwnDisplay::Manager::openbox);
            if (!display.isRunning())
                GTEST_SKIP() << display.why().toStdString();
            test::XScreen screen(display.name());
            ASSERT_TRUE(screen.isOpen());
            screen.paintDesktop(desktop);
            screen.catchClicks(desktop);
            if (composited) {
                if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
                    continue;
                display.start(QStringLiteral("xcompmgr"), {});
                ASSERT_TRUE(test::waitUntil([&] { return screen.isComposited(); }, startTimeoutMs));
            }
            // A pet paused holds still where it first stands.
            QTemporaryDir home;
            {
                Result<std::unique_ptr<PrefsStore>> prefs = PrefsStore::open(home.filePath("prefs.sqlite"));
                ASSERT_TRUE(prefs);
                ASSERT_TRUE(subject.seed(**prefs));
                ASSERT_TRUE((*prefs)->put("paused", PrefValue(true)));
            }
            const test::ScopedEnv onDisplay("DISPLAY", display.name().toUtf8());
            const test::ScopedEnv noSound("PULSE_SERVER", "unix:/nonexistent/pemmo-test");
            QProcess pet;
            QByteArray said;
            ASSERT_TRUE(test::startPemmo(pet, home, &said)) << said.toStdString();
            std::optional<std::uint32_t> window;
            ASSERT_TRUE(test::waitUntil([&] { return (window = petWindow(pet.processId())).has_value(); }, startTimeoutMs))
                << "the pet never showed";
            // The pet is on the screen once it shows as much as it will.
            std::optional<Seen> seen;
            int steady = 0;
            ASSERT_TRUE(test::waitUntil(
                [&] {
                    Seen now(screen.grab());
                    steady = seen && now.bounds() == seen->bounds() && now.bounds().width() > 40 ? steady + 1 : 0;
                    seen.emplace(std::move(now));
                    test::spinEvents(100);
                    return steady >= 5;
                },
                startTimeoutMs))
                << "the pet never stood still on the screen";
            const QRect bounds = seen->bounds();

            // Every point of a grid over the pet and around it: those where the pet shows
            // take clicks, those beside it let them through, once the pet has told the window
            // where it is drawn.
            Grid grid;
            const bool right = test::waitUntil(
                [&] {
                    grid = gridOver(*seen, screen.clickable(*window));
                    return grid.drawnTaking == grid.drawn && grid.besidePassing == grid.beside;
                },
                startTimeoutMs);
            std::cout << "click grid over " << subject.name << (composited ? ", composited: " : ", shaped: ")
                      << grid.drawnTaking << " of " << grid.drawn << " points over the drawing take the click, "
                      << grid.besidePassing << " of " << grid.beside << " beside it pass through\n";
            EXPECT_TRUE(right) << "the first point over the drawing that does not take the click at ("
                               << grid.firstMissed.x() << ", " << grid.firstMissed.y()
                               << "), the first beside it that takes it at (" << grid.firstTaken.x() << ", "
                               << grid.firstTaken.y() << ")";

            // A user's clicks on each tip, and just beside it on both sides.
            for (const Subject::Tip& tip : subject.tips) {
                SCOPED_TRACE(tip.name);
                const std::optional<QPoint> on = seen->tip(tip.out, halfOf(bounds, tip.half));
                ASSERT_TRUE(on.has_value()) << "no tip found";
                const int popUps = screen.popUps();
                ASSERT_TRUE(clickAt(display, *on, 3));
                EXPECT_TRUE(test::waitUntil([&] { return screen.popUps() > popUps; }, startTimeoutMs))
                    << "a right click at (" << on->x() << ", " << on->y() << ") opened no menu, and the window below took "
                    << screen.caught() << " clicks";
                ASSERT_TRUE(display.run(QStringLiteral("xdotool"), { "key", "Escape" }).has_value());
                ASSERT_TRUE(test::waitUntil([&] { return screen.popUps() == popUps; }, startTimeoutMs))
                    << "the menu never closed";
                const QPoint side(tip.out.y(), tip.out.x());
                for (const QPoint step : { side, -side }) {
                    const std::optional<QPoint> near = seen->besideFrom(*on, step);
                    ASSERT_TRUE(near.has_value());
                    const int caught = screen.caught();
                    ASSERT_TRUE(clickAt(display, *near, 1));
                    EXPECT_TRUE(test::waitUntil([&] { return screen.caught() > caught; }, startTimeoutMs))
                        << "a click at (" << near->x() << ", " << near->y() << "), beside the tip at (" << on->x() << ", "
                        << on->y() << "), never reached the window below";
                }
            }
            pet.terminate();
            ASSERT_TRUE(pet.waitForFinished(startTimeoutMs));
        }
    }
}

}
}

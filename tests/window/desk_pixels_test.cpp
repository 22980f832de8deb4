// What the screen shows of the desk window is what the pet draws in that frame, with a
// compositing manager and without one: the screen is read back after each scripted moment
// and held against the pet drawn directly, where once it showed blocks of black or white,
// a bubble frozen in its fade, or a closed menu's pixels.

#include "host/desk_window.h"
#include "pet/desk/desk_view.h"
#include "pet/desk/motion/moves.h"
#include "pet/desk/motion/roam.h"
#include "pet/desk/painting/saying_painter.h"
#include "tests/support/desk_pet_fixture.h"
#include "tests/window/x_screen.h"
#include "toolkit/x11_render_pictures.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pemmo {
namespace {

constexpr QRgb desktop = qRgb(40, 120, 200);

// Where a look at the screen shows what the pet does not draw.
struct Off {
    int wrong = 0;
    QPoint first;
    int drawn = 0;
};

// How far a part may lie from where the pet draws it now, device pixels: a sleeping pet's
// part is shown again once it moved by 1.5 points.
constexpr int reachPx = 2;
// A channel off by more than this is not the drawing's, however its pictures were resampled.
constexpr int farStep = 48;

int stepBetween(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

// `meant` (premultiplied) over the desktop.
QRgb over(QRgb meant)
{
    const int clear = 255 - qAlpha(meant);
    return qRgb(qRed(meant) + qRed(desktop) * clear / 255, qGreen(meant) + qGreen(desktop) * clear / 255,
        qBlue(meant) + qBlue(desktop) * clear / 255);
}

// Whether `shown` can be the pixel `meant` (premultiplied) on the screen. Composited, it is
// the drawing over the desktop. Without a compositing manager a clear pixel is the
// desktop's and an opaque one the pet's; one in between lies in the window's shape or not,
// and shows as the desktop, as drawn or as its colour made opaque.
bool canShow(QRgb shown, QRgb meant, bool composited)
{
    if (composited || qAlpha(meant) == 0)
        return stepBetween(shown, over(meant)) <= farStep;
    if (stepBetween(shown, meant) <= farStep)
        return true;
    if (qAlpha(meant) == 255)
        return false;
    return stepBetween(shown, desktop) <= farStep || stepBetween(shown, qUnpremultiply(meant) | 0xFF000000U) <= farStep;
}

// The pixels of the stage's first `rows` that show a part-clear pixel of the drawing
// darkened, as a window that cannot blend shows it where it draws it as it is: those whose
// colour made opaque is far brighter, and which show close to it as drawn.
int darkenedPixels(const QImage& seen, const QImage& meant, int rows)
{
    int darkened = 0;
    for (int y = 0; y < std::min(rows, meant.height()); ++y) {
        const auto* drawn = reinterpret_cast<const QRgb*>(meant.constScanLine(y));
        const auto* shown = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
        for (int x = 0; x < meant.width(); ++x) {
            const int alpha = qAlpha(drawn[x]);
            const QRgb opaque = qUnpremultiply(drawn[x]) | 0xFF000000U;
            darkened += alpha >= 64 && alpha <= 224 && stepBetween(opaque, drawn[x]) > 80
                    && stepBetween(shown[x], drawn[x]) <= 40 ? 1 : 0;
        }
    }
    return darkened;
}

// The pixels a drawing covers.
int inkOf(const QImage& drawing)
{
    int ink = 0;
    for (int y = 0; y < drawing.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
        for (int x = 0; x < drawing.width(); ++x)
            ink += qAlpha(row[x]) > 0 ? 1 : 0;
    }
    return ink;
}

// The screen over the stage against the pet drawn directly. The pet's pieces are laid on
// whole pixels and resampled where they turn, and a still pet is shown again only once a
// part moved by a point or two: a pixel counts as shown right where it can be one of the
// drawing's pixels within `reachPx` of its place.
Off offBetween(const QImage& seen, const QImage& meant, bool composited)
{
    Off off;
    const int width = meant.width();
    const int height = meant.height();
    for (int y = 0; y < height; ++y) {
        const auto* shown = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            off.drawn += qAlpha(meant.pixel(x, y)) > 0 ? 1 : 0;
            bool right = false;
            for (int dy = -reachPx; dy <= reachPx && !right; ++dy) {
                for (int dx = -reachPx; dx <= reachPx && !right; ++dx) {
                    const int nx = std::clamp(x + dx, 0, width - 1);
                    const int ny = std::clamp(y + dy, 0, height - 1);
                    right = canShow(shown[x], reinterpret_cast<const QRgb*>(meant.constScanLine(ny))[nx], composited);
                }
            }
            if (!right && off.wrong++ == 0)
                off.first = QPoint(x, y);
        }
    }
    return off;
}

class DeskPixels : public test::DeskPetFixture {
protected:
    // A stage smaller than the screen, at its corner: the screen beyond it shows the desktop.
    static constexpr QRect stage { 0, 0, 560, 400 };

    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server";
        if (!X11RenderPictures::open())
            GTEST_SKIP() << "the X server has no RENDER extension";
        test::DeskPetFixture::SetUp();
        m_screen = std::make_unique<test::XScreen>(qEnvironmentVariable("DISPLAY"));
        ASSERT_TRUE(m_screen->isOpen());
        if (m_screen->isComposited())
            GTEST_SKIP() << "another compositing manager runs on this display";
        m_screen->paintDesktop(desktop);
    }

    void TearDown() override
    {
        if (m_view)
            m_view->showPet(nullptr);
        m_window.reset();
        if (m_compositor.state() != QProcess::NotRunning) {
            m_compositor.terminate();
            m_compositor.waitForFinished(test::patientMs);
            (void)test::waitUntil([&] { return !m_screen->isComposited(); }, test::patientMs);
        }
        test::DeskPetFixture::TearDown();
    }

    // Starts a compositing manager; false where none starts.
    bool composite()
    {
        const QString manager = QStandardPaths::findExecutable("xcompmgr");
        if (manager.isEmpty())
            return false;
        m_compositor.start(manager, {});
        return m_compositor.waitForStarted(test::patientMs)
            && test::waitUntil([&] { return m_screen->isComposited(); }, test::patientMs);
    }

    // Stops the compositing manager started here; false where it stays.
    bool stopCompositing()
    {
        m_compositor.terminate();
        return m_compositor.waitForFinished(test::patientMs)
            && test::waitUntil([&] { return !m_screen->isComposited(); }, test::patientMs);
    }

    // Takes the pet and its window away, for another to be shown.
    void closePet()
    {
        m_view->showPet(nullptr);
        m_window.reset();
        m_view = nullptr;
        m_pet.reset();
    }

    // The pet shown through a desk window over the stage, as the host shows it; shaped to
    // the pet where no compositing manager runs.
    DeskPet& showPet(EyeStyle style)
    {
        DeskPet& pet = startPet(style);
        pet.wander().cancelWander();
        m_window = std::make_unique<DeskWindow>();
        m_view = new DeskView;
        m_window->setRootView(m_view);
        m_view->setStageWindow(m_window.get());
        m_window->setFrame(stage);
        m_view->setShaped(!m_screen->isComposited());
        m_view->showPet(&pet);
        // After the view, which shows each frame as the pet asks for it.
        m_lastShown = QImage();
        QObject::connect(&pet, &DeskPet::repaintNeeded, m_view, [this] { m_lastShown = meant(); });
        m_window->orderFront();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return pet;
    }

    // The stage as the pet draws it now, directly.
    QImage meant() const
    {
        QImage image(stage.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        m_pet->paint(canvas);
        canvas.end();
        return image;
    }

    // Whether the screen comes to show the pet as it drew itself in the frame it showed last:
    // it is read again while the X server and the compositing manager catch up, however
    // long a loaded machine keeps them, the pet standing still. What changed the pet after
    // that frame (its own timers, moved on with the test's clock) shows at its next step,
    // as it would within a frame on the real clock. A few pixels may differ where a picture
    // was resampled; a fault covers hundreds, and stays.
    ::testing::AssertionResult showsThePet(const char* moment)
    {
        const QImage drawn = m_lastShown.isNull() ? meant() : m_lastShown;
        const bool composited = m_screen->isComposited();
        Off off;
        const bool shown = test::waitUntil(
            [&] {
                test::spinEvents(5);
                const QImage seen = m_screen->grab(stage);
                if (seen.isNull())
                    return false;
                off = offBetween(seen, drawn, composited);
                return off.wrong <= std::max(20, off.drawn / 200);
            },
            test::patientMs);
        if (shown)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << moment << ", " << (composited ? "composited" : "without a compositor")
                                             << ": " << off.wrong << " pixels show what the pet does not draw (of "
                                             << off.drawn << " it draws), the first at (" << off.first.x() << ", "
                                             << off.first.y() << ") of the stage";
    }

    // The pet living `totalMs` at its own pace: a step whenever its pacer has one due.
    void live(std::int64_t totalMs)
    {
        for (std::int64_t t = 0; t < totalMs; t += 2) {
            m_timers.advance(2);
            if (m_clock.monotonicUs() >= m_pet->nextStepUs())
                m_pet->step();
        }
    }

    // The pet living for `totalMs`, the screen looked at every `everyMs`; the first moment
    // that fails, counted from the start.
    ::testing::AssertionResult showsThePetThrough(std::int64_t totalMs, std::int64_t everyMs, const char* scene)
    {
        for (std::int64_t t = 0; t < totalMs; t += everyMs) {
            live(everyMs);
            const std::string moment = std::string(scene) + " at " + std::to_string(t + everyMs) + " ms";
            ::testing::AssertionResult shown = showsThePet(moment.c_str());
            if (!shown)
                return shown;
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<test::XScreen> m_screen;
    // The pet as it drew itself when it last asked to be shown.
    QImage m_lastShown;
    std::unique_ptr<DeskWindow> m_window;
    DeskView* m_view = nullptr;
    QProcess m_compositor;
};

// A pet thrown into each corner and against each edge of the stage draws its traces past
// the stage: the window grows no further than the stage, and all of it is the pet or clear,
// composited or shaped.
TEST_F(DeskPixels, APetThrownIntoEachCornerAndEdgeShowsOnlyWhatItDraws)
{
    // Six moves of the pointer 10 ms apart, pressed on the body, then let go.
    struct Throw {
        const char* into;
        QPointF move;
    };
    constexpr std::array throws { Throw { "the top-left corner", { -70, -30 } }, Throw { "the top-right corner", { 70, -30 } },
        Throw { "the bottom-left corner", { -70, 30 } }, Throw { "the bottom-right corner", { 70, 30 } },
        Throw { "the left edge", { -70, 0 } }, Throw { "the right edge", { 70, 0 } }, Throw { "the top edge", { 0, -40 } },
        Throw { "the bottom edge", { 0, 40 } } };
    for (const bool composited : { true, false }) {
        if (composited && !composite())
            continue;
        DeskPet& pet = showPet(EyeStyle::googly);
        for (const Throw& thrown : throws) {
            SCOPED_TRACE(std::string(composited ? "composited, " : "shaped, ") + "into " + thrown.into);
            pet.roam().put(250, 150);
            live(1500);
            ASSERT_TRUE(showsThePet("before the throw"));
            QPointF at = pet.petTopLeft() + QPointF(40, 40);
            std::int64_t stamp = m_clock.nowMs();
            pet.panStart(at, stamp);
            for (int i = 0; i < 6; ++i) {
                runFrames(10, 10);
                at += thrown.move;
                stamp += 10;
                pet.panUpdate(at, stamp);
            }
            pet.panEnd();
            const QRect stagePixels(QPoint(0, 0), stage.size() * m_view->devicePixelRatioF());
            for (int look = 0; look < 20; ++look) {
                live(50);
                EXPECT_TRUE(stagePixels.contains(m_view->box())) << "the window reaches past the stage";
                ASSERT_TRUE(showsThePet(("after the throw, look " + std::to_string(look)).c_str()));
            }
        }
        closePet();
        if (composited) {
            ASSERT_TRUE(stopCompositing());
        }
    }
}

// What comes and goes around an awake pet, and what a sleeping one shows, composited and
// shaped: a long leap across the stage, a dash and its after-images, a speech bubble, and
// the glyphs rising over a pet asleep in its nightcap. The screen is looked at every 100 ms through each.
TEST_F(DeskPixels, WhatComesAndGoesShowsAsDrawn)
{
    struct Scene {
        const char* name;
        EyeStyle style;
        bool asleep;
        std::function<void(DeskPet&)> begin;
        std::int64_t lastsMs;
    };
    const std::vector<Scene> scenes {
        { "a long leap", EyeStyle::googly, false, [](DeskPet& pet) { pet.roam().travelTo(420, 120, Route::pounce); }, 3000 },
        { "a dash", EyeStyle::googly, false, [](DeskPet& pet) { pet.wander().startMove(Move::dash); }, 4000 },
        { "a speech bubble", EyeStyle::googly, false, [](DeskPet& pet) { pet.model().sayLine("Hello there, friend!", true); },
            9000 },
        { "glyphs over a nightcap", EyeStyle::twinkle3, true, [](DeskPet&) {}, 8000 },
    };
    for (const bool composited : { true, false }) {
        if (composited && !composite())
            continue;
        for (const Scene& scene : scenes) {
            SCOPED_TRACE(std::string(composited ? "composited, " : "shaped, ") + scene.name);
            DeskPet& pet = showPet(scene.style);
            pet.model().desk.napsKept = scene.asleep;
            pet.model().desk.dozing = scene.asleep;
            pet.roam().put(180, 200);
            pet.repace();
            live(scene.asleep ? 8000 : 1500);
            ASSERT_TRUE(showsThePet("before"));
            scene.begin(pet);
            pet.repace();
            ASSERT_TRUE(showsThePetThrough(scene.lastsMs, 100, scene.name));
            closePet();
        }
        if (composited) {
            ASSERT_TRUE(stopCompositing());
        }
    }
}

// A find put down on the ground beside the pet grows in, stays and fades away, composited
// and shaped: the screen shows it as drawn while it comes and goes, and nothing of it once
// it has gone.
TEST_F(DeskPixels, AFindOnTheGroundComesAndGoes)
{
    for (const bool composited : { true, false }) {
        if (composited && !composite())
            continue;
        SCOPED_TRACE(composited ? "composited" : "shaped");
        DeskPet& pet = showPet(EyeStyle::googly);
        pet.roam().put(180, 200);
        live(1500);
        ASSERT_TRUE(showsThePet("before"));
        const int alone = inkOf(meant());
        const QPointF foot = pet.petTopLeft() + QPointF(180, 120);
        pet.errands().showFind("pebble", DeskPoint { foot.x(), foot.y() });
        pet.repace();
        ASSERT_TRUE(showsThePetThrough(1000, 100, "as the find comes"));
        ASSERT_GT(inkOf(meant()), alone + 100) << "no find is drawn";
        // It stays 28 s, and fades over the next two.
        live(26500);
        ASSERT_TRUE(pet.errands().shownFind().has_value()) << "the find went early";
        ASSERT_TRUE(showsThePetThrough(4000, 100, "as the find goes"));
        EXPECT_FALSE(pet.errands().shownFind().has_value()) << "the find never went";
        closePet();
        if (composited) {
            ASSERT_TRUE(stopCompositing());
        }
    }
}

// A sleeping pet's dream cloud comes, shows and fades without a compositing manager: the
// pet under it shows as drawn all the while, and nothing of the cloud stays. The window's
// shape follows the cloud's puffs frame by frame, and the X server clears the box around
// what each new shape takes in, the pet's pixels in it too.
TEST_F(DeskPixels, ADreamCloudComesAndGoesOverASleepingPetWithoutACompositor)
{
    for (const EyeStyle style : { EyeStyle::pine2, EyeStyle::chick }) {
        SCOPED_TRACE(static_cast<int>(style));
        DeskPet& pet = showPet(style);
        pet.roam().put(220, 200);
        runFrames(200);
        ASSERT_TRUE(showsThePet("awake"));
        pet.model().dreamNow();
        bool clouded = false;
        // A dream's length is rolled: some run past half a minute.
        for (int second = 0; second < 120 && !(clouded && !pet.model().bubbles().dream()); ++second) {
            ASSERT_TRUE(showsThePetThrough(1000, 100, "dreaming"));
            clouded = clouded || pet.model().bubbles().dream().has_value();
        }
        EXPECT_TRUE(clouded) << "no dream cloud came";
        EXPECT_FALSE(pet.model().bubbles().dream().has_value()) << "the dream cloud never went";
        ASSERT_TRUE(showsThePetThrough(500, 100, "once the cloud is gone"));
        closePet();
    }
}

// A line the pet talks in its sleep fades to its end with a compositing manager: no frame of
// its fade stays on the screen.
TEST_F(DeskPixels, ALineTalkedInSleepFadesToItsEnd)
{
    if (!composite())
        GTEST_SKIP() << "xcompmgr is not installed (tools/install-deps installs it)";
    DeskPet& pet = showPet(EyeStyle::googly);
    pet.roam().put(220, 200);
    runFrames(200);
    // Asleep, its dream's cloud gone.
    pet.model().dreamNow();
    for (int i = 0; i < 300 && pet.model().bubbles().dream(); ++i)
        live(100);
    ASSERT_FALSE(pet.model().bubbles().dream().has_value());
    pet.model().sayDream(DreamKind::happy);
    ASSERT_TRUE(pet.model().saying().has_value()) << "the pet said nothing";
    ASSERT_TRUE(showsThePetThrough(300, 100, "as it begins to talk"));
    for (int i = 0; i < 300 && pet.model().saying(); ++i)
        live(100);
    ASSERT_FALSE(pet.model().saying().has_value()) << "the line never ended";
    EXPECT_TRUE(showsThePetThrough(1000, 100, "once the line is gone"));
}

// Without a compositing manager a window cannot blend with the desktop: a speech bubble
// fading in and out shows its own colours, fewer of its pixels as it fades, never greyed
// toward black.
TEST_F(DeskPixels, ABubbleFadesByItsShapeWithoutACompositor)
{
    DeskPet& pet = showPet(EyeStyle::googly);
    pet.roam().put(220, 200);
    runFrames(200);
    pet.model().sayLine("Hello there, friend!", true);
    ASSERT_TRUE(pet.model().saying().has_value()) << "the pet said nothing";
    // The bubble stands above the pet; its fade is looked at each frame of it.
    const int above = static_cast<int>(pet.petTopLeft().y());
    int frames = 0;
    while (pet.model().saying() && frames < 1000) {
        live(10);
        ++frames;
        test::spinEvents(5);
        const int darkened = darkenedPixels(m_screen->grab(stage), meant(), above);
        ASSERT_LE(darkened, 10) << "the bubble showed darkened at " << frames * 10 << " ms";
    }
    ASSERT_FALSE(pet.model().saying().has_value()) << "the line never ended";
    EXPECT_TRUE(showsThePetThrough(500, 100, "once the line is gone"));
}

// Without a compositing manager a speech bubble at full strength stands whole on a dark
// desktop: its paper, drawn nearly opaque, shows no desktop anywhere inside it, where it
// once showed a grid of holes every 8 pixels and a dashed outline for its whole life.
TEST_F(DeskPixels, ABubbleAtFullStrengthIsWholeWithoutACompositor)
{
    constexpr QRgb dark = qRgb(16, 18, 24);
    constexpr QRgb paper = qRgb(255, 251, 245);
    m_screen->paintDesktop(dark);
    DeskPet& pet = showPet(EyeStyle::googly);
    pet.roam().put(220, 200);
    runFrames(200);
    pet.model().sayLine("Hello there, friend!", true);
    ASSERT_TRUE(pet.model().saying().has_value()) << "the pet said nothing";
    for (int i = 0; i < 1000 && !SayingPainter::settled(*pet.model().saying()); ++i)
        live(10);
    ASSERT_TRUE(SayingPainter::settled(*pet.model().saying())) << "the bubble never stood at full strength";
    const QImage drawn = meant();
    // The paper: pixels drawn in its colour, nearly opaque, as are all within 2 pixels of them.
    const auto isPaper = [&](int x, int y) {
        const QRgb pixel = drawn.pixel(x, y);
        return qAlpha(pixel) >= 240 && stepBetween(qUnpremultiply(pixel), paper) <= 16;
    };
    std::vector<QPoint> inside;
    for (int y = 2; y < drawn.height() - 2; ++y) {
        for (int x = 2; x < drawn.width() - 2; ++x) {
            bool within = true;
            for (int dy = -2; dy <= 2 && within; ++dy) {
                for (int dx = -2; dx <= 2 && within; ++dx)
                    within = isPaper(x + dx, y + dy);
            }
            if (within)
                inside.emplace_back(x, y);
        }
    }
    ASSERT_GT(inside.size(), 200U) << "no bubble's paper is drawn";
    int holes = 0;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            test::spinEvents(5);
            const QImage seen = m_screen->grab(stage);
            if (seen.isNull())
                return false;
            // The screen shows the bubble once most of its paper is there.
            holes = static_cast<int>(std::ranges::count_if(
                inside, [&](QPoint at) { return stepBetween(seen.pixel(at), dark) <= 40; }));
            const auto papered = std::ranges::count_if(inside, [&](QPoint at) { return stepBetween(seen.pixel(at), paper) <= 24; });
            return papered + holes == static_cast<std::ptrdiff_t>(inside.size());
        },
        3000))
        << "the screen never showed the bubble";
    EXPECT_EQ(holes, 0) << holes << " of " << inside.size() << " pixels inside the bubble's paper show the desktop";
}

// The pet's menu closed over it without a compositing manager: what it covered is the pet
// again, not the menu's pixels, also where the row picked with Return has the pet show
// something new (a card, a bubble) the moment the menu goes.
TEST_F(DeskPixels, AClosedMenuLeavesThePetAsDrawn)
{
    for (const bool picked : { false, true }) {
        SCOPED_TRACE(picked ? "a row picked with Return" : "closed");
        DeskPet& pet = showPet(EyeStyle::googly);
        pet.roam().put(220, 200);
        runFrames(200);
        ASSERT_TRUE(showsThePet("before the menu"));
        QMenu menu;
        for (const char* row : { "Pat", "Feed", "Play a game", "Settings", "Quit" })
            menu.addAction(row);
        QObject::connect(menu.actions().front(), &QAction::triggered, [&] {
            pet.model().sayLine("Rock! You chose paper: you win this round.", true);
            pet.repace();
            live(20);
        });
        menu.popup(pet.petTopLeft().toPoint() + QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        test::spinEvents(100);
        if (picked) {
            QTest::keyClick(&menu, Qt::Key_Down);
            QTest::keyClick(&menu, Qt::Key_Return);
        } else {
            menu.close();
        }
        ASSERT_TRUE(test::waitUntil([&] { return !menu.isVisible(); }));
        EXPECT_TRUE(showsThePet("after the menu closed"));
        if (picked) {
            EXPECT_TRUE(pet.model().saying().has_value()) << "the row was not picked";
        }
        closePet();
    }
}
}
}

/*
 * Tests the treasure hunt from its texts and garden geometry through its painters to the whole
 * screen. The painter tests draw into transparent images and compare pixels. The screen tests use
 * HuntRig, which stands in for the client: a tap sends a dig to the rig, the rig takes the next
 * scripted answer, updates its state and calls back, and the screen then shows the result.
 * Animations are shortened by a time scale, so the tests wait for the screen to stop being busy
 * before they check what it says.
 */
#include "pet/panels/hunt_garden.h"
#include "pet/panels/hunt_painters.h"
#include "pet/panels/hunt_screen.h"

#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/canvas.h"
#include "toolkit/prefs_store.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace pemmo {
namespace {

constexpr std::int64_t now = 1'750'000'000'000;
constexpr std::int64_t hourMs = 3'600'000;

HuntPatch patchOf(std::string from, std::string name, std::int64_t at)
{
    HuntPatch patch;
    patch.from = std::move(from);
    patch.name = std::move(name);
    patch.pet = "dino2";
    patch.at = at;
    // 72 hours ahead of the fixed clock, which the header shows as "3 days left".
    patch.until = now + 72 * hourMs;
    return patch;
}

TEST(HuntTexts, GreetingsAndHeaders)
{
    HuntPatch patch = patchOf("u1", "Ana", 1);
    EXPECT_EQ(hunt::greeting(nullptr, 3), "");
    EXPECT_EQ(hunt::greeting(&patch, 3), "Ana's pet buried four things here. Where to dig?");
    // The message depends on an order of checks: a finished patch comes first, even with no digs
    // left, then an empty supply of digs, then whether any cell has been dug.
    EXPECT_EQ(hunt::greeting(&patch, 0), "No digs left today. Back tomorrow.");
    patch.dug[4] = "cold";
    EXPECT_EQ(hunt::greeting(&patch, 2), "Where next?");
    patch.done = true;
    EXPECT_EQ(hunt::greeting(&patch, 0), "All four found. Ana's pet will be pleased.");
    // Once done is set, neither the count of finds nor the time left is shown.
    EXPECT_EQ(hunt::patchLine(patch, now), "Dug out");

    struct Case {
        std::int64_t untilMs;
        const char* line;
    };
    // Part days are shown as whole ones: 36 hours are 1.5 days and read as 2, and 20 hours read as
    // a day. A time already past stays at 0, and 240 hours, or 10 days, stop at 7.
    const Case cases[] {
        { now + 36 * hourMs, "2 of 4 found · 2 days left" },
        { now + 20 * hourMs, "2 of 4 found · a day left" },
        { now - 5 * hourMs, "2 of 4 found · 0 days left" },
        { now + 240 * hourMs, "2 of 4 found · 7 days left" },
    };
    HuntPatch open = patchOf("u1", "Ana", 1);
    open.found = 2;
    for (const Case& c : cases) {
        open.until = c.untilMs;
        EXPECT_EQ(hunt::patchLine(open, now), c.line);
    }
    EXPECT_EQ(hunt::buriedLine({}), "");
    EXPECT_EQ(hunt::buriedLine({ "Ana" }), "Your pet buried some of its treasures for Ana.");
    EXPECT_EQ(hunt::buriedLine({ "Ana", "Bo" }), "Your pet buried some of its treasures for Ana and Bo.");
    EXPECT_EQ(hunt::buriedLine({ "Ana", "Bo", "Cy" }), "Your pet buried some of its treasures for Ana, Bo and Cy.");
}

TEST(HuntTexts, WhatADigReveals)
{
    struct Case {
        DigResult dig;
        bool isNew;
        const char* line;
        EyeGesture gesture;
        const char* kind;
    };
    // The fields of a dig are its result, the digs left, the finds so far and whether the patch is
    // finished. With 0 digs left, a miss adds that today's digs are over. Finishing the patch
    // decides the line and the gesture, but kind still describes the find itself, here "again". A
    // rare find is announced as such even when it is not new.
    const Case cases[] {
        { { "hot", 2, 0, false }, false, "Ooh! One is right next to here.", EyeGesture::sparkleExcited, "hot" },
        { { "warm", 2, 0, false }, false, "Something's around here somewhere…", EyeGesture::curious, "warm" },
        { { "cold", 0, 0, false }, false, "Nothing near here. That's today's digs.", EyeGesture::shrug, "cold" },
        { { "find:apple", 2, 1, false }, true, "A new one! an apple 🍎, into the treasures.", EyeGesture::starryEyed, "new" },
        { { "find:apple", 2, 1, false }, false, "Another apple 🍎. Still counts.", EyeGesture::happy, "again" },
        { { "find:gem", 2, 1, false }, false, "A rare one! a gem 💎.", EyeGesture::starryEyed, "rare" },
        { { "find:apple", 0, 4, true }, false, "All four found! Ana's pet will be pleased.", EyeGesture::party, "again" },
    };
    for (const Case& c : cases) {
        const hunt::Reveal said = hunt::reveal(c.dig, c.isNew, "Ana");
        EXPECT_EQ(said.line, c.line) << c.dig.result;
        EXPECT_EQ(said.gesture, c.gesture) << c.dig.result;
        EXPECT_EQ(said.kind, c.kind) << c.dig.result;
    }
    // Without a name, the line falls back to "Your friend's".
    EXPECT_EQ(hunt::reveal({ "find:apple", 0, 4, true }, false, "").line, "All four found! Your friend's pet will be pleased.");
}

TEST(HuntGarden, WalksTakeAStepPerCell)
{
    // A walk takes 280 ms plus 140 ms a step. A diagonal move counts as one step: from 0 to 35 is
    // five rows and five columns, yet five steps, or 980 ms.
    EXPECT_EQ(hunt::walkMs(GardenGeometry::home, 20), 3 * 140 + 280); // from home: 700 ms
    EXPECT_EQ(hunt::walkMs(14, 15), 420); // the next cell over
    EXPECT_EQ(hunt::walkMs(14, 28), 560); // two down and two across
    EXPECT_EQ(hunt::walkMs(0, 35), 5 * 140 + 280);

    const GardenGeometry g { 388 };
    // Cells 0 and 35 are the first and last, so the conversion between cell and point is checked
    // at both ends. Home lies outside the cells.
    EXPECT_EQ(g.cellAt(g.centreOf(0)), 0);
    EXPECT_EQ(g.cellAt(g.centreOf(35)), 35);
    EXPECT_EQ(g.cellAt(g.homePoint()), std::nullopt);
    // At rest at a cell, the face stands half a cell above its centre.
    const hunt::PetPose pose = hunt::petPose(g, 7, 7, std::nullopt, std::nullopt);
    EXPECT_NEAR(pose.topLeft.x(), g.centreOf(7).x() - g.petSide() / 2, 1e-9);
    EXPECT_NEAR(pose.topLeft.y(), g.centreOf(7).y() - g.cell() / 2 - 0.82 * g.petSide(), 1e-9);
}

// Paints with one painter into a picture of `size`.
QImage painted(QSize size, const std::function<void(Canvas&)>& paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Clearing it makes equal drawings compare equal and lets
    // isEmpty take any alpha above 0 as paint.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        // The inner block ends the canvas before the image is handed back.
        Canvas canvas(painter);
        paint(canvas);
    }
    return image;
}

bool isEmpty(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

TEST(HuntPainters, DrawTheSamePictureEveryTime)
{
    const auto lawn = [] { return painted(QSize(388, 480), [](Canvas& c) { gardenpaint::grass(c, QSizeF(388, 480), 56.9); }); };
    EXPECT_EQ(lawn(), lawn());
    const auto cell = [](int number, bool dug) {
        return painted(QSize(60, 60), [&](Canvas& c) { gardenpaint::mound(c, 60, dug, number); });
    };
    EXPECT_EQ(cell(9, false), cell(9, false));
    // Neither 9 nor 10 leaves a remainder of 2 when divided by 5, so no sprout is involved and the
    // pebbles must make the difference.
    EXPECT_NE(cell(9, false), cell(10, false)) << "pebbles differ by cell";
    // Only every fifth cell from the third sprouts, and never once dug; the sprout reaches
    // above the mound's top.
    const auto sprouts = [&](int number, bool dug) {
        const QImage image = cell(number, dug);
        // Looks for paint in the top 15 of the 60 rows, where the mound itself does not reach.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 60; ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    return true;
        return false;
    };
    // The cells with a sprout are 2, 7, 12, 17, 22, 27 and 32.
    for (int number = 0; number < 36; ++number)
        EXPECT_EQ(sprouts(number, false), number % 5 == 2) << number;
    // Cell 7 sprouts while undug, so it can show that digging removes the sprout.
    EXPECT_FALSE(sprouts(7, true));
}

TEST(HuntPainters, DirtSparkleAndConfettiComeAndGo)
{
    const QSize box(200, 200);
    const QPointF centre(100, 120);
    const auto shovelOnly = [&](double a) {
        // Repeats the shovel as dirt draws it for a size of 50: shifted by 21 and -7.5, 27.5 long,
        // swinging three times as a goes from 0 to 1. The numbers must match those in dirt, since
        // the pictures are compared pixel by pixel.
        return painted(box, [&](Canvas& c) { gardenpaint::shovel(c, centre + QPointF(0.42 * 50, -0.15 * 50), 0.55 * 50, std::sin(a * 3.141592653589793 * 6) * 0.35 - 0.5); });
    };
    const auto dirt = [&](double a) { return painted(box, [&](Canvas& c) { gardenpaint::dirt(c, centre, 50, a); }); };
    EXPECT_EQ(dirt(0), shovelOnly(0)) << "no clod at the start";
    EXPECT_EQ(dirt(1), shovelOnly(1)) << "nor at the end";
    // Halfway through, the shovel is back at its middle angle, so the difference comes from the
    // flying clods.
    EXPECT_NE(dirt(0.5), shovelOnly(0.5));

    const auto sparkle = [&](double v) { return painted(box, [&](Canvas& c) { gardenpaint::sparkle(c, 200, v); }); };
    EXPECT_FALSE(isEmpty(sparkle(0.3)));
    // The sparkle is over at five sevenths of its time; the tiny addition steps past that border
    // despite rounding.
    EXPECT_TRUE(isEmpty(sparkle(5.0 / 7.0 + 1e-9)));

    const auto confetti = [&](double t) { return painted(QSize(300, 300), [&](Canvas& c) { gardenpaint::confetti(c, QSizeF(300, 300), t); }); };
    EXPECT_TRUE(isEmpty(confetti(0)));
    EXPECT_FALSE(isEmpty(confetti(0.5)));
    EXPECT_TRUE(isEmpty(confetti(1))) << "all land faded at the end";
}

// A hunt screen over a scripted client: the patches, the digs and their answers.
struct HuntRig {
    test::TempEnginePrefs prefs;
    test::FakeClock clock { now };
    HuntState state;
    std::vector<std::string> buriedFor;
    std::vector<Result<DigResult>> answers; // the next digs' answers, in order
    std::vector<std::pair<std::string, int>> digs;
    std::vector<std::string> found;

    HuntRig()
    {
        // Ana's patch has the larger at, which makes it the newest and the one the screen opens
        // on.
        state.patches = { patchOf("u1", "Ana", 2), patchOf("u2", "Bo", 1) };
        state.digsLeft = 4;
    }

    std::unique_ptr<HuntScreen> open(double timeScale = 0.01)
    {
        HuntSources sources;
        sources.load = [this](const std::vector<std::string>&, std::function<void(const std::optional<HuntState>&)> done) {
            done(state);
        };
        sources.bury = [this](const Hunt::FindCounts&, const std::string&, std::function<void(std::vector<std::string>)> done) {
            done(buriedFor);
        };
        sources.dig = [this](const std::string& from, int cell, const std::vector<std::string>&,
                          std::function<void(Result<DigResult>)> done) {
            // Logged before the answer is known, so failed digs count as well.
            digs.emplace_back(from, cell);
            Result<DigResult> answer
                = answers.empty() ? Result<DigResult>(Failure { "hunt", "Could not dig. Are you online?" }) : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            if (answer)
                state = state.withDig(from, cell, answer.value());
            done(answer);
        };
        sources.state = [this] { return std::optional<HuntState>(state); };
        sources.found = [this](const std::string&, const std::string& find) { found.push_back(find); };
        sources.clock = &clock;
        sources.prefs = &prefs.store();
        sources.face.seed = 3;
        sources.timeScale = timeScale;
        // The pet already owns an apple, so digging up another one is not a new find.
        auto screen = std::make_unique<HuntScreen>(EyeConfig {}, Finds::decode("", "apple:1:1"), sources);
        // The screen is handed out once it has loaded, so tests can tap and read it straight away.
        EXPECT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
        return screen;
    }
};

TEST(HuntScreen, OpensOnTheNewestPatchWithItsShovelsAndPicker)
{
    HuntRig rig;
    rig.state.digsLeft = 3;
    rig.buriedFor = { "Cy", "Di" };
    const auto screen = rig.open();
    EXPECT_EQ(screen->selected(), "u1");
    EXPECT_EQ(screen->speech(), "Ana's pet buried four things here. Where to dig?");
    EXPECT_EQ(screen->headerLine(), "0 of 4 found · 3 days left");
    EXPECT_EQ(screen->pickerChips(), 2);
    EXPECT_EQ(screen->buried(), (std::vector<std::string> { "Cy", "Di" }));
    EXPECT_EQ(screen->shovelOpacity(0), 1.0);
    EXPECT_EQ(screen->shovelOpacity(2), 1.0);
    // Three digs are left, so shovels 0 to 2 are solid and the fourth is faded.
    EXPECT_EQ(screen->shovelOpacity(3), 0.22);

    HuntRig single;
    single.state.patches.pop_back();
    // With a single patch there is nothing to choose between, so no chips are shown.
    EXPECT_EQ(single.open()->pickerChips(), 0);

    HuntRig none;
    none.state.patches.clear();
    const auto empty = none.open();
    EXPECT_EQ(empty->patch(), nullptr);
    EXPECT_TRUE(empty->emptyText().startsWith("When a friend's pet buries treasures for yours"));
}

TEST(HuntScreen, TheFirstTapWalksFromHomeAndTapsWaitForTheDig)
{
    HuntRig rig;
    rig.answers = { Result<DigResult>(DigResult { "cold", 3, 0, false }) };
    const auto screen = rig.open(0.2);
    screen->tap(20);
    // The walk's full length is reported, although the time scale of 0.2 makes it run faster.
    EXPECT_EQ(screen->walkDurationMs(), 700);
    EXPECT_TRUE(screen->isBusy());
    screen->tap(21); // a second tap while the dig runs: nothing
    // No event loop has run since the tap, so the dig is sent at once, without waiting for the
    // walk to end.
    EXPECT_EQ(rig.digs.size(), 1u);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }, 5000));
    EXPECT_EQ(screen->speech(), "Nothing near here.");
    screen->tap(21);
    // One step from cell 20, where the first walk ended, and not from home.
    EXPECT_EQ(screen->walkDurationMs(), 420);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }, 5000));
    EXPECT_EQ(screen->speech(), "Could not dig. Are you online?") << "the script had no answer left";
}

TEST(HuntScreen, DigsRevealFindsAndTheLastOneDigsThePatchOut)
{
    HuntRig rig;
    rig.answers = {
        Result<DigResult>(DigResult { "find:apple", 3, 1, false }),
        Result<DigResult>(Failure { "hunt", "Already dug there." }),
        Result<DigResult>(DigResult { "find:acorn", 2, 4, true }),
    };
    const auto screen = rig.open();
    screen->tap(5);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_EQ(screen->speech(), "Another apple 🍎. Still counts.");
    // The treasure is reported by its bare name, without the "find:" in front.
    EXPECT_EQ(rig.found, (std::vector<std::string> { "apple" }));
    screen->tap(5);
    // No waiting is needed: the screen knows from the patch that the cell is dug and sends
    // nothing.
    EXPECT_EQ(screen->speech(), "Already dug there.") << "a dug cell is not dug again";
    screen->tap(6);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
    // The same words as before, but this time they come from the scripted failure for cell 6.
    EXPECT_EQ(screen->speech(), "Already dug there.");
    EXPECT_EQ(screen->petCell(), 6) << "the pet stays where it walked";
    screen->tap(7);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_EQ(screen->speech(), "All four found! Ana's pet will be pleased.");
    EXPECT_TRUE(screen->have().contains("acorn"));
    EXPECT_EQ(rig.prefs.store().getBool("hunt.dugOut"), true);
    EXPECT_EQ(screen->headerLine(), "Dug out");
    screen->tap(8); // a dug-out patch takes no more digs
    // Cells 5, 6 and 7 were sent. Neither the repeated tap on 5 nor the tap on the finished patch
    // reached the client.
    EXPECT_EQ(rig.digs.size(), 3u);

    screen->select("u2");
    // Choosing another patch puts the pet back home without a walk, and the greeting starts afresh
    // because nothing has been dug there.
    EXPECT_EQ(screen->petCell(), GardenGeometry::home);
    EXPECT_EQ(screen->walkDurationMs(), 0);
    EXPECT_EQ(screen->speech(), "Bo's pet buried four things here. Where to dig?");
}

}
}

#include "pet/desk/desk_pet.h"

#include "pet/cloud/cloud_pets.h"
#include "pet/custom/custom_store.h"
#include "pet/desk/motion/carry.h"
#include "pet/desk/painting/saying_painter.h"
#include "pet/face/eyes_model.h"
#include "pet/rig/textures.h"
#include "tests/support/custom_docs.h"
#include "tests/support/desk_pet_fixture.h"
#include "toolkit/canvas.h"
#include "toolkit/inked_bounds.h"
#include "toolkit/pixel_rect.h"

#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <vector>

namespace pemmo {
namespace {

TEST(DeskSense, BatteryAndMeetingOnTheFirstPollAndOnceAMinute)
{
    for (int tick = 0; tick < 40; ++tick)
        EXPECT_EQ(desk_sense::readsPower(tick), tick == 0 || tick == 12 || tick == 24 || tick == 36) << tick;
}

using DeskPetTest = test::DeskPetFixture;

TEST_F(DeskPetTest, StartUpRestoresTheStoredDeskOnceTheScreensAreKnown)
{
    ASSERT_TRUE(m_prefs.store().put(deskKey::x, 300.0));
    ASSERT_TRUE(m_prefs.store().put(deskKey::y, 200.0));
    ASSERT_TRUE(m_prefs.store().put(deskKey::size, 300.0));
    putText("deskFinds:googly", "fourLeaf:1000");
    putText("deskMilestones:googly", "3,x,7");

    DeskPet& pet = startPet();
    EXPECT_EQ(pet.stage().size(), 260);
    EXPECT_EQ(pet.roam().x(), 300);
    EXPECT_EQ(pet.roam().y(), 200);
    EXPECT_EQ(pet.habits().finds.recent().size(), 1u);
    EXPECT_EQ(pet.habits().milestones, (std::vector<std::int64_t> { 3, 7 }));
    EXPECT_EQ(pet.model().mind(), &TemperStore::forPet("googly")) << "the face is linked to the pet's mind";
    EXPECT_EQ(pet.pace(), Pace::awake);

    // The screens are asked first; the hot rectangle follows the restored pet.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().method, deskCall::screens);
    ASSERT_FALSE(hotRects().empty());
    EXPECT_EQ(hotRects().back(), (DeskRect { 300, 200, 260, 260 }));

    // A keep after the restore adds to the stored habits.
    EXPECT_EQ(tell(deskNotice::fromPanel, PanelMessage { "huntFind", ValueMap { { "find", "iceCube" } } }.toValue()),
        MethodReply::success({}));
    EXPECT_EQ(m_prefs.store().getText("deskFinds:googly"), "fourLeaf:1000,iceCube:1700000000000");
    EXPECT_EQ(m_prefs.store().getText("deskDiary:googly"), "hunt:iceCube|1700000000000");
    EXPECT_EQ(m_prefs.store().getText("deskMilestones:googly"), "3,7");
}

TEST_F(DeskPetTest, AFailedScreensCallKeepsTheStoredHabits)
{
    m_host.screensFail = true;
    putText("deskFinds:googly", "fourLeaf:1000");
    ASSERT_TRUE(m_prefs.store().put(deskKey::x, 300.0));
    ASSERT_TRUE(m_prefs.store().put(deskKey::y, 200.0));

    DeskPet& pet = startPet();
    EXPECT_EQ(pet.habits().finds.recent().size(), 1u);
    tell(deskNotice::fromPanel, PanelMessage { "huntFind", ValueMap { { "find", "iceCube" } } }.toValue());
    EXPECT_EQ(m_prefs.store().getText("deskFinds:googly"), "fourLeaf:1000,iceCube:1700000000000");
    m_pet.reset();
    EXPECT_EQ(m_prefs.store().getDouble(deskKey::x), 300.0) << "the position stays where it was";
}

TEST_F(DeskPetTest, RestartingKeepsThePlace)
{
    startPet();
    tell(deskNotice::fetch);
    const double x = m_pet->roam().x();
    const double y = m_pet->roam().y();
    EXPECT_EQ(x, 640 - 75.0 / 2) << "fetched to the middle of the first screen";
    m_pet.reset();

    calls.clear();
    DeskPet& again = startPet();
    EXPECT_EQ(again.roam().x(), x);
    EXPECT_EQ(again.roam().y(), y);
}

TEST_F(DeskPetTest, HostMessages)
{
    DeskPet& pet = startPet();

    // A fetch sends the hot rectangle again even when the pet stays where it is.
    tell(deskNotice::fetch);
    const std::size_t sent = hotRects().size();
    tell(deskNotice::fetch);
    EXPECT_EQ(hotRects().size(), sent + 1);

    // Hidden, the pet does not step; shown again, it takes up its pace.
    tell(deskNotice::shown, false);
    EXPECT_EQ(pet.pace(), Pace::stopped);
    EXPECT_TRUE(pet.hostLink().isHidden());
    tell(deskNotice::shown, true);
    EXPECT_NE(pet.pace(), Pace::stopped);

    // New screens keep the pet on one of them.
    tell(deskNotice::screens, screenListValue({ DeskRect { 0, 0, 400, 300 } }));
    EXPECT_LE(pet.roam().x() + pet.stage().size(), 400);
    EXPECT_LE(pet.roam().y() + pet.stage().size(), 300);

    // The size slider.
    tell(deskNotice::slider, SliderMove { "slider", 120 }.toValue());
    EXPECT_EQ(pet.stage().size(), 120);
    EXPECT_EQ(m_prefs.store().getDouble(deskKey::size), 120.0);

    // Unusable arguments change nothing.
    EXPECT_EQ(tell(deskNotice::slider, ValueMap { { "value", "huge" } }).kind, MethodReply::Kind::error);
    EXPECT_EQ(pet.stage().size(), 120);
}

// Where the pet takes clicks is where it is drawn: past its square (a tree's star, branch
// tips and trunk, a cat's hat, ear tips and tail, a custom pet's ears) as within it, and nowhere a few points beside its
// drawing, its square's bare corners among them. Standing still, it tells the host nothing
// more.
TEST_F(DeskPetTest, ThePetTakesClicksWhereItIsDrawn)
{
    const test::FreshCustomStore fresh;
    ASSERT_TRUE(test::storeCustomDocs(m_prefs.store(), { test::busyCustomDoc() }));
    CustomStore::serveTemperPetId();
    ASSERT_TRUE(test::waitUntil([] { return CustomStore::instance().doc() != nullptr; }));
    // Pixels this far from the drawing are beside it; the host grows the shape by 2 points.
    constexpr int besidePx = 6;
    constexpr double hostMargin = 2;
    for (const EyeStyle style : { EyeStyle::pine2, EyeStyle::marmalade4, EyeStyle::custom }) {
        SCOPED_TRACE(std::string(styleId(style)));
        DeskPet& pet = startPet(style);
        pet.wander().cancelWander();
        pet.roam().put(400, 250);
        // Its pictures arrive and it settles where it stands.
        runFrames(1500);
        test::spinEvents(50);
        runFrames(500);
        ASSERT_FALSE(hotAreas().empty());
        const HotArea hot = hotAreas().back();
        ASSERT_FALSE(hot.shape.empty()) << "no shape was told";
        QRegion takes;
        for (const DeskRect& part : hot.shape)
            takes += coveringPixels(QRectF(hot.rect.x + part.x, hot.rect.y + part.y, part.w, part.h)
                    .adjusted(-hostMargin, -hostMargin, hostMargin, hostMargin));

        QImage drawn(1280, 800, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            Canvas canvas(painter);
            canvas.translate(pet.roam().x(), pet.roam().y());
            DeskScene::paintPetAtRest(canvas, pet.stage().size(), pet.model().config);
            canvas.end();
        }
        const auto inked = [&](int x, int y, int alpha) {
            return drawn.rect().contains(x, y) && qAlpha(drawn.pixel(x, y)) >= alpha;
        };
        const QRectF square(pet.roam().x(), pet.roam().y(), pet.stage().size(), pet.stage().size());
        int onDrawing = 0;
        int missed = 0;
        int pastSquare = 0;
        int beside = 0;
        int taken = 0;
        for (int y = 0; y < drawn.height(); y += 2) {
            for (int x = 0; x < drawn.width(); x += 2) {
                if (inked(x, y, 128)) {
                    ++onDrawing;
                    missed += takes.contains(QPoint(x, y)) ? 0 : 1;
                    pastSquare += square.contains(x, y) ? 0 : 1;
                    continue;
                }
                bool near = false;
                for (int dy = -besidePx; dy <= besidePx && !near; ++dy) {
                    for (int dx = -besidePx; dx <= besidePx && !near; ++dx)
                        near = inked(x + dx, y + dy, 1);
                }
                if (!near && square.adjusted(-100, -100, 100, 100).contains(x, y)) {
                    ++beside;
                    taken += takes.contains(QPoint(x, y)) ? 1 : 0;
                }
            }
        }
        EXPECT_GT(pastSquare, 100) << "the pet is drawn within its square: the check shows nothing";
        EXPECT_EQ(missed, 0) << "of " << onDrawing << " points of the drawing";
        EXPECT_EQ(taken, 0) << "of " << beside << " points beside the drawing";

        const std::size_t told = hotAreas().size();
        runFrames(3000);
        EXPECT_EQ(hotAreas().size(), told) << "a pet standing still told the host of its place again";
    }
}

// A custom pet keeps its records under its own id, where the cloud backs them up and the
// room and hunt read them; what every custom pet once kept under the style id becomes the
// shown custom pet's at its start.
TEST_F(DeskPetTest, ACustomPetKeepsItsRecordsUnderItsOwnId)
{
    const test::FreshCustomStore fresh;
    ASSERT_TRUE(test::storeCustomDocs(m_prefs.store(), { test::customDoc("a") }));
    CustomStore::serveTemperPetId();
    ASSERT_TRUE(test::waitUntil([] { return CustomStore::instance().doc() != nullptr; }));
    putText("deskFinds:custom", "fourLeaf:1000");
    putText("deskMilestones:custom", "3");

    DeskPet& pet = startPet(EyeStyle::custom);
    EXPECT_EQ(pet.petId(), "custom:id-a");
    EXPECT_EQ(pet.habits().finds.recent().size(), 1u);
    EXPECT_EQ(pet.habits().milestones, std::vector<std::int64_t> { 3 });
    EXPECT_FALSE(m_prefs.store().contains("deskFinds:custom"));
    tell(deskNotice::fromPanel, PanelMessage { "huntFind", ValueMap { { "find", "iceCube" } } }.toValue());

    const CloudPets cloud(m_prefs.store(), [this] { return m_clock.nowMs(); }, {});
    EXPECT_EQ(cloud.habitsOf("custom:id-a").at("finds"), "fourLeaf:1000,iceCube:1700000000000");
    EXPECT_EQ(cloud.habitsOf("custom:id-a").at("milestones"), "3");
    const DeskHabits shown = test::awaitReply<DeskHabits>(
        [](auto done) { NativeBridge::habits(TemperStore::identity("custom"), done); });
    EXPECT_EQ(shown.finds, "fourLeaf:1000,iceCube:1700000000000");
}

TEST_F(DeskPetTest, AHuntFindWithoutAFindIdRecordsNothing)
{
    DeskPet& pet = startPet();
    const ValueMap messages[] = {
        {},
        { { "find", "" } },
        { { "find", 5 } },
        { { "find", "notAFind" } },
    };
    for (const ValueMap& args : messages)
        EXPECT_EQ(tell(deskNotice::fromPanel, PanelMessage { "huntFind", args }.toValue()), MethodReply::success({}));
    EXPECT_TRUE(pet.habits().finds.recent().empty());
    EXPECT_TRUE(pet.habits().diary.entries().empty()) << "no \"hunt:\" of nothing in the diary";
    EXPECT_FALSE(m_prefs.store().contains("deskDiary:googly"));
}

// The pet says hello a little after it shows; held at that moment, it says it once put down.
TEST_F(DeskPetTest, TheHelloOfAPetHeldThenComesWhenItIsPutDown)
{
    DeskPet& pet = startPet();
    pet.panStart(QPointF(pet.roam().x() + 30, pet.roam().y() + 30), std::nullopt);
    m_timers.advance(4000);
    EXPECT_FALSE(pet.model().saying());
    pet.panEnd();
    ASSERT_TRUE(pet.model().saying()) << "the hello was dropped";
}

// A hard landing strains the body far wider than it stands: squashed so, and settling back,
// the pet draws within the area the desk repaints for it, so that no arc of its outline
// stays behind beyond the body once it has settled.
TEST_F(DeskPetTest, AStrainedPetDrawsWithinItsReach)
{
    const double hardest = std::exp(Carry::strainMax()) - 1;
    for (const EyeStyle style : { EyeStyle::googly, EyeStyle::marmalade4, EyeStyle::bumble2 }) {
        m_pet.reset();
        DeskPet& pet = startPet(style);
        pet.wander().cancelWander();
        pet.roam().put(500, 300);
        for (const double stretch : { 0.3, 0.6, hardest }) {
            for (const double axis : { 0.0, 0.8, std::numbers::pi / 2 }) {
                EyeDrive& drive = pet.model().drive();
                drive.setStretch(stretch);
                drive.setStretchAngle(axis);
                const std::optional<QRect> ink = inkedBounds(painted());
                ASSERT_TRUE(ink);
                EXPECT_TRUE(pet.reach().contains(*ink)) << styleId(style) << " stretched " << stretch << " at " << axis
                                                         << " drew beyond its reach";
            }
        }
    }
}

TEST_F(DeskPetTest, ATravellingPetStepsAtTheDisplayRate)
{
    DeskPet& pet = startPet();
    EXPECT_EQ(pet.pace(), Pace::awake);
    pet.roam().travelTo(600, 300);
    pet.repace();
    EXPECT_EQ(pet.pace(), Pace::ticker);
}

// Paused, the pet stands as it is: a travel under way waits, nothing is painted again and
// no hot rect goes out, however long its timers run; unpaused, it goes on.
TEST_F(DeskPetTest, APausedPetStandsStillUntilItIsUnpaused)
{
    DeskPet& pet = startPet();
    pet.roam().put(500, 300);
    runFrames(500);
    EyeConfig config = pet.model().config;
    config.paused = true;
    pet.setConfig(config);
    pet.roam().travelTo(900, 300);
    test::spinEvents(20);
    const double x = pet.roam().x();
    const std::int64_t repaints = pet.repaints();
    const std::size_t hot = hotRects().size();
    runFrames(6000);
    test::spinEvents(20);
    EXPECT_EQ(pet.roam().x(), x);
    EXPECT_EQ(pet.repaints(), repaints);
    EXPECT_EQ(hotRects().size(), hot);

    config.paused = false;
    pet.setConfig(config);
    runFrames(500);
    EXPECT_GT(pet.roam().x(), x);
}

// While its menu is open the pet holds still: a travel under way stops where the pet
// stands, and it sets off nowhere however long the menu stays; closed, it wanders again.
TEST_F(DeskPetTest, ThePetHoldsStillWhileItsMenuIsOpen)
{
    DeskPet& pet = startPet();
    m_host.keepMenusOpen = true;
    pet.roam().put(300, 300);
    pet.roam().travelTo(900, 300);
    runFrames(100);
    ASSERT_EQ(pet.roam().motion(), RoamMotion::travel);

    pet.openMenu();
    const DeskPoint stopped { pet.roam().x(), pet.roam().y() };
    EXPECT_EQ(pet.roam().motion(), RoamMotion::rest);
    ASSERT_TRUE(test::waitUntil([&] { return !m_host.openMenus.empty(); }));
    runFrames(30'000, 50);
    EXPECT_EQ((DeskPoint { pet.roam().x(), pet.roam().y() }), stopped);
    EXPECT_FALSE(pet.wander().isWanderArmed());

    m_host.openMenus.front().success();
    ASSERT_TRUE(test::waitUntil([&] { return pet.wander().isWanderArmed(); })) << "closed without a pick";
    EXPECT_FALSE(pet.isHeld());
}

// A speech bubble is painted with every frame while it pops in and fades, and once it
// stands as it will until it fades, only when something else changed.
TEST_F(DeskPetTest, ASettledSpeechBubbleIsNotPaintedAgainEveryFrame)
{
    DeskPet& pet = startPet();
    pet.roam().put(500, 300);
    pet.model().sayLine("🍎🍐🍊", true);
    int settledFrames = 0;
    int settledPaints = 0;
    while (pet.model().saying()) {
        const std::int64_t before = pet.repaints();
        const bool settled = SayingPainter::settled(*pet.model().saying());
        runFrames(33, 33);
        if (!pet.model().saying())
            break;
        if (settled && SayingPainter::settled(*pet.model().saying())) {
            ++settledFrames;
            settledPaints += pet.repaints() > before ? 1 : 0;
        }
    }
    EXPECT_GT(settledFrames, 30);
    EXPECT_LT(settledPaints, settledFrames / 2) << settledPaints << " of " << settledFrames;
}

// Stepped on the pacer's own deadlines, the step that lets a fading bubble go paints it away:
// its last frame, part-way through its fade, does not stay until something else is shown.
TEST_F(DeskPetTest, TheStepThatLetsAFadingBubbleGoPaintsItAway)
{
    for (const bool asleep : { false, true }) {
        DeskPet& pet = startPet();
        pet.wander().cancelWander();
        pet.roam().put(500, 300);
        if (asleep) {
            pet.model().dreamNow();
            while (pet.model().bubbles().dream())
                runFrames(100, 100);
            pet.model().sayDream(DreamKind::happy);
        } else {
            pet.model().sayLine("🍎🍐🍊", true);
        }
        ASSERT_TRUE(pet.model().saying().has_value());
        bool gone = false;
        bool painted = false;
        for (int step = 0; step < 10000 && !gone; ++step) {
            const std::int64_t waitUs = std::max<std::int64_t>(pet.nextStepUs() - m_clock.monotonicUs(), 1000);
            m_timers.advance((waitUs + 999) / 1000);
            const std::int64_t before = pet.repaints();
            pet.step();
            gone = !pet.model().saying();
            painted = pet.repaints() > before;
        }
        ASSERT_TRUE(gone) << "the line never ended";
        EXPECT_TRUE(painted) << (asleep ? "asleep" : "awake") << ": the bubble's last frame stayed";
        m_pet.reset();
    }
}

// Over `stretchUs` of a still pet stepped on the pacer's own deadlines: how many steps came,
// how many painted nothing, and how many pixels changed where nothing was painted again.
struct StillStretch {
    int steps = 0;
    int empty = 0;
    int missed = 0;
};

StillStretch stepStill(DeskPet& pet, test::ClockTimers& timers, const test::FakeClock& clock,
    const std::function<QImage()>& painted, std::int64_t stretchUs)
{
    QRegion repainted;
    int asked = 0;
    const QMetaObject::Connection counting = QObject::connect(&pet, &DeskPet::repaintNeeded, [&](const QRect& area) {
        repainted += area;
        ++asked;
    });
    QImage before = painted();
    std::vector<bool> changed(static_cast<std::size_t>(before.width() * before.height()));
    StillStretch stretch;
    const std::int64_t end = clock.monotonicUs() + stretchUs;
    while (clock.monotonicUs() < end) {
        // A deadline that does not move the clock on still ends the stretch.
        const std::int64_t waitUs = std::max<std::int64_t>(pet.nextStepUs() - clock.monotonicUs(), 1000);
        timers.advance((waitUs + 999) / 1000);
        const int askedBefore = asked;
        pet.step();
        ++stretch.steps;
        stretch.empty += asked == askedBefore ? 1 : 0;
        const QImage after = painted();
        for (int y = 0; y < after.height(); ++y) {
            const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
            const auto* is = reinterpret_cast<const QRgb*>(after.constScanLine(y));
            for (int x = 0; x < after.width(); ++x) {
                if (was[x] != is[x])
                    changed[static_cast<std::size_t>(y * after.width() + x)] = true;
            }
        }
        before = after;
    }
    QObject::disconnect(counting);
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x)
            stretch.missed += changed[static_cast<std::size_t>(y * before.width() + x)] && !repainted.contains(QPoint(x, y)) ? 1 : 0;
    }
    return stretch;
}

// A sleeping pet is stepped when something it draws is due to have moved by its threshold
// (its breath, the sway of a limb, a dream cloud's bob), as what it draws will be then tells,
// not guessed from how fast it moved: over a long nap, on the pacer's own deadlines, at most
// one step in ten paints nothing, or one in two seconds for a pet stepped less often than
// that (the face's own times, a fidget rolled, come besides); and every pixel that changed
// lies in an area painted again.
TEST_F(DeskPetTest, ASleepingPetStepsWhenADrawnChangeIsDue)
{
    constexpr std::int64_t napUs = 60'000'000;
    for (const EyeStyle style : { EyeStyle::marmalade4, EyeStyle::googly, EyeStyle::chick2, EyeStyle::valentine }) {
        DeskPet& pet = startPet(style);
        pet.roam().put(500, 300);
        pet.model().desk.dozing = true;
        pet.repace();
        // Into the nap: the yawn, the lids falling.
        runFrames(8000, 50);
        ASSERT_EQ(pet.pace(), Pace::asleep) << styleId(style);
        const StillStretch nap = stepStill(pet, m_timers, m_clock, [&] { return painted(); }, napUs);
        EXPECT_LE(nap.empty, std::max(nap.steps / 10, static_cast<int>(napUs / 2'000'000)))
            << styleId(style) << ": " << nap.empty << " of " << nap.steps << " steps painted nothing";
        EXPECT_EQ(nap.missed, 0) << styleId(style) << ": pixels changed where nothing was painted again";
        m_pet.reset();
    }
}

// Awake and still, the pet is stepped as its sleep is: when what it draws (its breath, a
// sway, the face's slow motions, its eyes) will have moved by a threshold, at most at the
// still life's cap. Every pixel that changed lies in an area painted again, and few steps
// paint nothing: one in twenty for the default pet, whose steps its drawing's motions set;
// for other styles, whose face's own moments (a saccade, a blink, a gesture) and eased
// motions are not all seen coming, one in three.
TEST_F(DeskPetTest, AnAwakeStillPetStepsWhenADrawnChangeIsDue)
{
    constexpr std::int64_t stillUs = 30'000'000;
    for (const EyeStyle style : { EyeConfig {}.style, EyeStyle::googly, EyeStyle::chick2, EyeStyle::valentine }) {
        DeskPet& pet = startPet(style);
        pet.model().desk.napsKept = false;
        pet.wander().cancelWander();
        pet.roam().put(500, 300);
        pet.repace();
        runFrames(2000, 50);
        ASSERT_EQ(pet.pace(), Pace::awake) << styleId(style);
        const StillStretch still = stepStill(pet, m_timers, m_clock, [&] { return painted(); }, stillUs);
        ASSERT_EQ(pet.pace(), Pace::awake) << styleId(style);
        EXPECT_GT(still.steps, static_cast<int>(stillUs / 1'000'000)) << styleId(style);
        EXPECT_LE(still.empty, style == EyeConfig {}.style ? still.steps / 20 : still.steps / 3)
            << styleId(style) << ": " << still.empty << " of " << still.steps << " steps painted nothing";
        EXPECT_EQ(still.missed, 0) << styleId(style) << ": pixels changed where nothing was painted again";
        m_pet.reset();
    }
}

// A still pet whose eyes swirl by themselves is stepped at the moments its drawing has moved
// by half a point and when its face changes, as other pets are, not at every step the still
// life's cap allows (18 a second), and every pixel that changed lies in an area painted
// again.
TEST_F(DeskPetTest, APetWhoseDrawingMovesByItselfIsShownAMomentAtATime)
{
    constexpr std::int64_t stillUs = 10'000'000;
    DeskPet& pet = startPet(EyeStyle::starryNight);
    pet.model().desk.napsKept = false;
    pet.wander().cancelWander();
    pet.roam().put(500, 300);
    pet.repace();
    runFrames(2000, 50);
    ASSERT_EQ(pet.pace(), Pace::awake);
    const StillStretch still = stepStill(pet, m_timers, m_clock, [&] { return painted(); }, stillUs);
    EXPECT_LT(still.steps, static_cast<int>(desk_pace::awakeHz * stillUs / 1'000'000 * 2 / 3));
    EXPECT_LE(still.empty, still.steps / 3) << still.empty << " of " << still.steps << " steps painted nothing";
    EXPECT_EQ(still.missed, 0) << "pixels changed where nothing was painted again";
}

TEST_F(DeskPetTest, AThrowLeavesTracesThatCostNothingOnceGone)
{
    DeskPet& pet = startPet();
    pet.roam().put(500, 300);
    QRect lastArea;
    QObject::connect(&pet, &DeskPet::repaintNeeded, [&](const QRect& area) { lastArea = area; });
    const auto frames = [&](int count) {
        int lines = 0;
        int puffs = 0;
        for (int i = 0; i < count; ++i) {
            m_clock.advance(16);
            pet.step();
            (void)painted();
            lines = std::max(lines, pet.streaks().linesDrawn());
            puffs = std::max(puffs, pet.marks().puffsDrawn());
        }
        return std::pair(lines, puffs);
    };

    // Thrown at the right edge: speed lines behind it, dust where it hits.
    pet.roam().fling(3000, 0);
    const auto [lines, puffs] = frames(60);
    EXPECT_GT(lines, 0);
    EXPECT_GT(puffs, 0);
    EXPECT_FALSE(pet.marks().empty());
    EXPECT_GT(lastArea.width(), 2 * pet.stage().size()) << "the repaint covers the traces";

    // Once the marks have faded nothing of them is drawn, and after the repaint that clears
    // them (the gate repaints a still pet at least once a second) only the pet's area is asked for.
    frames(200);
    EXPECT_TRUE(pet.marks().empty());
    lastArea = QRect();
    EXPECT_EQ(frames(190), std::pair(0, 0));
    EXPECT_FALSE(lastArea.isEmpty());
    EXPECT_LT(lastArea.width(), 3 * pet.stage().size());
}

}
}

namespace pemmo {
namespace {

// Pets of one style on an 800 x 600 view, each reporting the last area it asked to repaint.
class DeskPetRepaint : public testing::Test {
protected:
    void SetUp() override { TemperStore::resetForTests(); }
    void TearDown() override { TemperStore::resetForTests(); }

    std::unique_ptr<DeskPet> makePet(EyeStyle style)
    {
        auto pet = std::make_unique<DeskPet>(
            EyeConfig {}.withStyle(style), DeskPetServices { .clock = m_clock, .host = m_channel, .seed = 2 });
        QObject::connect(pet.get(), &DeskPet::repaintNeeded, [this](const QRect& asked) { m_area = asked; });
        return pet;
    }

    // Where the pet draws on the view now.
    static std::optional<QRect> drawnBounds(DeskPet& pet)
    {
        QImage view(800, 600, QImage::Format_ARGB32_Premultiplied);
        view.fill(Qt::transparent);
        {
            QPainter painter(&view);
            painter.setRenderHint(QPainter::Antialiasing);
            Canvas canvas(painter);
            pet.paint(canvas);
        }
        return inkedBounds(view);
    }

    test::TempEnginePrefs m_prefs;
    test::FakeClock m_clock { 1'700'000'000'000 };
    test::FakeDeskHost m_host;
    DeskChannel m_channel { m_host.engine() };
    QRect m_area;
};

// A repaint must cover all the pet draws, or its old pixels would stay behind when it moves.
TEST_F(DeskPetRepaint, TheAreaCoversTheWholeDrawing)
{
    for (const EyeStyle style : { EyeStyle::googly, EyeStyle::slink, EyeStyle::valentine, EyeStyle::marmalade4 }) {
        const std::unique_ptr<DeskPet> pet = makePet(style);
        pet->setViewSize(QSizeF(800, 600));
        pet->roam().put(300, 200);
        // The pictures of a painted style arrive after a first paint asks for them.
        (void)drawnBounds(*pet);
        ASSERT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }, 10000));
        pet->resize(120);
        ASSERT_FALSE(m_area.isEmpty());

        const std::optional<QRect> drawn = drawnBounds(*pet);
        ASSERT_TRUE(drawn) << styleId(style);
        EXPECT_TRUE(m_area.contains(*drawn)) << styleId(style) << ": drew " << drawn->x() << "," << drawn->y() << " "
                                             << drawn->width() << "x" << drawn->height() << ", repainted " << m_area.x()
                                             << "," << m_area.y() << " " << m_area.width() << "x" << m_area.height();
    }
}

// A still pet weighs what moved against thresholds of its size from the first, not only
// once it is started: a pet stepped before (as in a benchmark) repainted at every step.
TEST_F(DeskPetRepaint, AStillPetNotYetStartedRepaintsOnlyWhatMoved)
{
    const std::unique_ptr<DeskPet> pet = makePet(EyeStyle::googly);
    pet->setViewSize(QSizeF(800, 600));
    pet->roam().put(300, 200);
    pet->wander().cancelWander();
    int repaints = 0;
    QObject::connect(pet.get(), &DeskPet::repaintNeeded, [&] { ++repaints; });
    constexpr int steps = 180;
    for (int i = 0; i < steps; ++i) {
        m_clock.advance(56);
        pet->step();
    }
    EXPECT_LT(repaints, steps / 2);
}

// A new pet (a new style builds one) is first painted with the whole view, wherever it
// stands before its place is known; the repaint after it moves must clear that drawing,
// or a still copy of the pet stays in the corner of a full-screen window.
TEST_F(DeskPetRepaint, ThePetDrawnByAWholeViewPaintIsClearedWhenItMoves)
{
    const std::unique_ptr<DeskPet> pet = makePet(EyeStyle::twinkle);
    pet->roam().put(0, 0);
    pet->setViewSize(QSizeF(800, 600));
    const std::optional<QRect> drawn = drawnBounds(*pet);
    ASSERT_TRUE(drawn);
    pet->roam().put(400, 300);
    pet->resize(120);
    EXPECT_TRUE(m_area.contains(*drawn));
}

TEST_F(DeskPetTest, AStretchedLeashPullsTheBodyTowardItsPeg)
{
    DeskPet& pet = startPet();
    pet.roam().leashTo({ 100, 100 }, 200, 0);
    pet.roam().put(600, 400);
    m_clock.advance(16);
    pet.step();
    const DeskPoint c = pet.roam().centre();
    EXPECT_EQ(pet.carry().pull(), 1) << "far beyond its length";
    EXPECT_DOUBLE_EQ(pet.carry().pullAngle(), std::atan2(100 - c.y, 100 - c.x));

    pet.roam().unleash();
    m_clock.advance(16);
    pet.step();
    EXPECT_EQ(pet.carry().pull(), 0);
}

TEST_F(DeskPetTest, TabReportsDriveTheWalkToTheTabStrip)
{
    DeskPet& pet = startPet();
    pet.wander().cancelWander();
    TabReport report;
    report.nagMinutes = 1;
    report.closeMinutes = 2;
    report.browser = "org.example.browser";
    report.url = "https://www.reddit.com/";
    report.window = DeskRect { 100, 50, 1000, 700 };
    EXPECT_EQ(tell(deskNotice::tab, report.toValue()), MethodReply::success(true));
    for (int i = 0; i < 8; ++i) {
        m_timers.advance(15'000);
        tell(deskNotice::tab, report.toValue());
    }
    EXPECT_EQ(pet.roam().motion(), RoamMotion::travel) << "two minutes of feed";
    EXPECT_EQ(pet.roam().travel().to, (DeskPoint { 100 + 200 - pet.stage().size() / 2, 94 }));

    // The feature goes off on the way: the walk ends where it is going, closing nothing.
    EXPECT_EQ(tell(deskNotice::tab, ValueMap { { "off", true } }), MethodReply::success(false));
    runFrames(5000);
    test::spinEvents(50);
    for (const MethodCall& call : calls)
        EXPECT_NE(call.method, deskCall::frontTab);
    EXPECT_TRUE(pet.wander().isWanderArmed());
}

}
}

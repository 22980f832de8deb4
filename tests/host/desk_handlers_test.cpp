/*
 * Sends desk calls by method name through a host rig and compares the replies, then looks at what
 * the handlers left behind in the settings, window frames, notices, sounds and alerts. The rig
 * plays the desk's end of the link and replaces the surroundings, such as screens, clock, cursor
 * and calendar file, with values a test can set. State stays in a rig from one call to the next,
 * so the order of calls within a test matters, and tests or cases that need a clean start build a
 * rig of their own. Arguments of the wrong type are a recurring subject: they are answered
 * normally and fall back to a default or change nothing.
 */
#include "tests/host/host_rig.h"

#include "host/alert_dialog.h"
#include "tests/support/wav_writer.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <limits>

namespace pemmo {
namespace {

using test::HostRig;

// Presses a button of the next alert as soon as it shows.
void pressWhenShown(int button)
{
    // An alert call is answered after a button is pressed, so whoever waits for the reply cannot
    // press it. This timer has to be started before the call and does its work from the event loop
    // that runs during the wait. The button is an index counted from zero.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* alert = qobject_cast<AlertDialog*>(widget); alert && alert->isVisible()) {
                // The timer is running its own callback here, so it is handed to the event loop
                // for deletion instead of being deleted on the spot.
                timer->deleteLater();
                alert->buttons().at(static_cast<std::size_t>(button))->click();
                return;
            }
        }
    });
    timer->start();
}

Bytes pngOf(const QImage& image)
{
    // The image is encoded in memory: the buffer writes into the byte array below it and has to be
    // open for writing before save() can use it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(bytes.begin(), bytes.end());
}

TEST(DeskHandlers, EveryDeskMethodIsAnswered)
{
    HostRig rig;
    struct Case {
        const char* method;
        Value arguments;
        MethodReply reply;
    };
    const Value rect = ValueMap { { "x", 10 }, { "y", 20.5 }, { "w", 30 }, { "h", 40 } };
    // The rows share one rig and run from top to bottom. deskState is asked before the rows that
    // turn on quiet, hiding in calls and hiding the pet, so it still sees the defaults; moved
    // below them, it would need another expected reply.
    const Case cases[] = {
        { deskCall::hot, rect, MethodReply::success({}) },
        { deskCall::window, rect, MethodReply::success({}) },
        { deskCall::screens, {}, MethodReply::success(ValueList { DeskRect { 0, 0, 1920, 1050 }.toValue() }) },
        { deskCall::menu, ValueMap { { "items", ValueList { ValueMap { { "label", "Fetch" }, { "id", "fetch" } } } } },
            MethodReply::success("fetch") },
        { deskCall::menuFace, ValueMap { { "png", Bytes { 1, 2, 3 } } }, MethodReply::success({}) },
        { deskCall::login, {}, MethodReply::success(false) },
        { deskCall::quit, {}, MethodReply::success({}) },
        { deskCall::playSound, ValueMap { { "file", "nothing.wav" } }, MethodReply::success({}) },
        { deskCall::playPcm, ValueMap { { "pcm", Float32s { .1f, .2f } } }, MethodReply::success({}) },
        { deskCall::webAuth, ValueMap { { "url", "https://example.test/" } }, MethodReply::success({}) },
        { deskCall::alert, ValueMap { { "title", "Hello" } }, MethodReply::success(std::int64_t { 0 }) },
        { deskCall::relaunch, {}, MethodReply::success({}) },
        { deskCall::deskState, {}, MethodReply::success(DeskState { false, false, true, false }.toValue()) },
        { deskCall::setMeetings, ValueMap { { "on", false } }, MethodReply::success(false) },
        { deskCall::setQuiet, ValueMap { { "on", true } }, MethodReply::success({}) },
        { deskCall::setHideInCalls, ValueMap { { "on", true } }, MethodReply::success({}) },
        { deskCall::openFocus, {}, MethodReply::success({}) },
        { deskCall::frontTab, {}, MethodReply::success({}) },
        { deskCall::closeTab, ValueMap { { "browser", "firefox" }, { "url", "https://example.test/" } },
            MethodReply::success(false) },
        { deskCall::openPanel, ValueMap { { "screen", "attic" } }, MethodReply::success({}) },
        { deskCall::hidePet, ValueMap { { "until", 0 } }, MethodReply::success({}) },
        { deskCall::openShare, {}, MethodReply::success({}) },
    };
    // Together with the lookup in the loop this ties the table to the list of known methods: a
    // method added to that list fails here until it gets a row.
    ASSERT_EQ(std::size(cases), deskCall::all.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_NE(std::find(deskCall::all.begin(), deskCall::all.end(), std::string_view(c.method)), deskCall::all.end());
        // Without this the alert's reply would not come. The comparison goes through string_view
        // because comparing two char pointers would compare addresses, not text.
        if (c.method == std::string_view(deskCall::alert))
            pressWhenShown(0);
        EXPECT_EQ(rig.desk(c.method, c.arguments), c.reply);
    }
    // Gives events that are still queued a turn before the effects are counted.
    test::spinEvents();
    EXPECT_EQ(rig.quits, 1);
    EXPECT_EQ(rig.relaunches, 1);
    EXPECT_EQ(rig.opener.focusSettings, 1);
    EXPECT_TRUE(rig.settings->quiet());
    // The hidePet row gave 0 as its time, which hides the pet with no end.
    EXPECT_TRUE(rig.settings->hidden());
    // A panel name that is not known is answered with success all the same, but no screen opens.
    EXPECT_EQ(rig.panels.openScreen(), std::nullopt);
    EXPECT_EQ(rig.desk("stat", ValueMap { { "name", "x" } }).kind, MethodReply::Kind::notImplemented);
}

TEST(DeskHandlers, HotAndWindowTakeFourNumbersOrNothing)
{
    HostRig rig;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The unusable arguments are a missing key, text in place of a number, a number that is not
    // finite, a value that is no map, and null. The reply does not tell them from a good
    // rectangle, so the checks below look at the recorded rectangles and the stage.
    const Value unusable[] = {
        ValueMap { { "x", 1 }, { "y", 2 }, { "w", 3 } },
        ValueMap { { "x", 1 }, { "y", "2" }, { "w", 3 }, { "h", 4 } },
        ValueMap { { "x", 1 }, { "y", nan }, { "w", 3 }, { "h", 4 } },
        Value("x"),
        Value(),
    };
    for (const Value& arguments : unusable) {
        SCOPED_TRACE(arguments.debugText());
        EXPECT_EQ(rig.desk(deskCall::hot, arguments), MethodReply::success({}));
        EXPECT_EQ(rig.desk(deskCall::window, arguments), MethodReply::success({}));
    }
    EXPECT_TRUE(rig.hotRects.empty());
    EXPECT_TRUE(rig.frames.empty());
    EXPECT_TRUE(rig.stage.hotRect().isEmpty());

    // Integers count where doubles are expected.
    rig.desk(deskCall::hot, ValueMap { { "x", 100 }, { "y", 200.0 }, { "w", 50 }, { "h", 60 } });
    // The 30-point top panel of the default screen moves y from 200 on the desk to 230 on the
    // screen.
    EXPECT_EQ(rig.stage.hotRect(), QRectF(100, 230, 50, 60));
}

TEST(DeskHandlers, WindowSetsTheFrameBeforeItReplies)
{
    HostRig rig;
    std::vector<QRectF> framesAtReply;
    bool done = false;
    // The call is made by hand because the order is the point: the callback copies the frames at
    // the moment of the reply, which a look after the wait could not tell apart from a frame set
    // later.
    MethodChannel(hostChannel::desk, rig.link.engine())
        .invokeMethod(deskCall::window, DeskRect { 0, 0, 1920, 1050 }.toValue(), [&](const MethodReply&) {
            framesAtReply = rig.frames;
            done = true;
        });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(framesAtReply, std::vector<QRectF> { QRectF(0, 30, 1920, 1050) });
}

TEST(DeskHandlers, HotLooksAtTheCursorAtOnceButTellsOnlyAMovedOne)
{
    HostRig rig;
    // On the screen the rectangle's centre is (125, 260), about 445 points from the cursor at
    // (500, 500). That is within 500, so the short wait of 40 ms applies to this test.
    rig.desk(deskCall::hot, DeskRect { 100, 200, 50, 60 }.toValue());
    EXPECT_EQ(rig.hotRects, std::vector<QRectF> { QRectF(100, 230, 50, 60) });
    EXPECT_EQ(rig.toldOf(deskNotice::mouse), std::vector<Value> { (DeskPoint { 500, 470 }.toValue()) });

    // A second is far more than the wait, so the missing notice below comes from the cursor
    // resting in the same place and not from pacing.
    rig.clock.advance(1000);
    rig.desk(deskCall::hot, DeskRect { 110, 200, 50, 60 }.toValue());
    EXPECT_EQ(rig.toldOf(deskNotice::mouse).size(), 1u);
    // One point of movement is enough. The clock need not advance again, since the last notice
    // already lies 1000 ms back.
    rig.cursor = { 501, 500 };
    rig.desk(deskCall::hot, DeskRect { 120, 200, 50, 60 }.toValue());
    EXPECT_EQ(rig.toldOf(deskNotice::mouse).size(), 2u);
}

// Where the pet is drawn reaches the window from the rectangle's place on the screen, its
// ears above the rectangle as much as its body within it.
TEST(DeskHandlers, HotCarriesThePetsShapeToTheWindow)
{
    HostRig rig;
    // Just the outer rectangle is converted to screen coordinates. The parts stay relative to its
    // top left corner, so the ear at y = -20 begins at 230 - 20 = 210 on the screen.
    rig.desk(deskCall::hot, HotArea { { 100, 200, 50, 60 }, { { 5, -20, 10, 25 }, { 0, 5, 50, 55 } } }.toValue());
    EXPECT_EQ(rig.hotRects, std::vector<QRectF> { QRectF(100, 230, 50, 60) });
    EXPECT_EQ(rig.hotShapes, (std::vector<std::vector<QRectF>> { { QRectF(5, -20, 10, 25), QRectF(0, 5, 50, 55) } }));
}

TEST(DeskHandlers, ScreensPutTheWindowOnThePetsScreenFirst)
{
    HostRig rig;
    // A second screen to the left, and the window on it.
    rig.screens.areas.push_back({ QRectF(-1280, 100, 1280, 800), QRectF(-1280, 120, 1280, 780) });
    // The window's frame decides which screen is the pet's: this one lies wholly within the left
    // screen.
    rig.frame = QRectF(-1000, 300, 200, 200);
    const MethodReply reply = rig.desk(deskCall::screens);
    // The desk's origin is (-1280, 30), the leftmost x and the highest top below a panel. The
    // first screen therefore starts at (1280, 0), and the left one, whose own panel is 20 points
    // high, at (0, 120 - 30) = (0, 90) with a height of 780.
    const Value expected = ValueList { DeskRect { 1280, 0, 1920, 1050 }.toValue(), DeskRect { 0, 90, 1280, 780 }.toValue() };
    EXPECT_EQ(reply, MethodReply::success(expected));
    EXPECT_EQ(rig.frames, std::vector<QRectF> { QRectF(-1280, 120, 1280, 780) });
    // The reply already carries the screens, so the desk gets no notice on top of it.
    EXPECT_TRUE(rig.toldOf(deskNotice::screens).empty());

    // That screen is unplugged: the window returns to the first screen and the desk hears of it.
    rig.screens.areas.pop_back();
    rig.stage.fitScreens(DeskStage::Tell::yes);
    EXPECT_EQ(rig.frames.back(), QRectF(0, 30, 1920, 1050));
    EXPECT_EQ(rig.toldOf(deskNotice::screens), std::vector<Value> { (ValueList { DeskRect { 0, 0, 1920, 1050 }.toValue() }) });

    // Without screens nothing changes and nothing is told.
    rig.screens.areas.clear();
    rig.stage.fitScreens(DeskStage::Tell::yes);
    // The two frames are the one set by the screens call and the one set after unplugging; the
    // empty list added none.
    EXPECT_EQ(rig.frames.size(), 2u);
    EXPECT_EQ(rig.toldOf(deskNotice::screens).size(), 1u);
}

TEST(DeskHandlers, SwitchesAreKeptAndReadBackWithTheirDefaults)
{
    HostRig rig;
    // Text is not a switch value. For quiet that counts as off, while hiding in calls, asked
    // without a value further down, counts as on.
    EXPECT_EQ(rig.desk(deskCall::setQuiet, ValueMap { { "on", "yes" } }), MethodReply::success({}));
    EXPECT_FALSE(rig.settings->quiet());
    // Turned off first, so that the true read afterwards can come from nothing but the call.
    rig.settings->setHideInCalls(false);
    rig.desk(deskCall::setHideInCalls);
    EXPECT_TRUE(rig.settings->hideInCalls());

    // Meetings count only with calendar access.
    rig.settings->setMeetings(true);
    // The stored switch is on, yet the last field is false because the calendar file cannot be
    // read. Making it readable changes the answer without another change of the settings.
    EXPECT_EQ(rig.desk(deskCall::deskState).value, (DeskState { false, false, true, false }.toValue()));
    rig.calendarFile.readable = true;
    EXPECT_EQ(rig.desk(deskCall::deskState).value, (DeskState { false, false, true, true }.toValue()));
    // Without a tray the desk's menu carries the tray's switches.
    rig.trayShown = false;
    EXPECT_EQ(rig.desk(deskCall::deskState).value, (DeskState { false, false, true, true, false }.toValue()));
}

TEST(DeskHandlers, MeetingsTurnOnOnlyWithACalendarToRead)
{
    HostRig rig;
    // The answer is the state that results, not the one asked for. A refused switch is not stored
    // either, so it does not come on by itself once a calendar appears.
    EXPECT_EQ(rig.desk(deskCall::setMeetings, ValueMap { { "on", true } }), MethodReply::success(false));
    EXPECT_FALSE(rig.settings->meetings());
    rig.calendarFile.readable = true;
    EXPECT_EQ(rig.desk(deskCall::setMeetings, ValueMap { { "on", true } }), MethodReply::success(true));
    EXPECT_TRUE(rig.settings->meetings());
    // A missing value means off, even with a calendar that can be read.
    EXPECT_EQ(rig.desk(deskCall::setMeetings, ValueMap {}), MethodReply::success(false));
    EXPECT_FALSE(rig.settings->meetings());
}

TEST(DeskHandlers, HidePetHidesUntilATimeOrUntilShownAgain)
{
    struct Case {
        const char* name;
        Value until;
        bool hidden;
        double hiddenUntil;
    };
    // The desk sends milliseconds and the settings keep seconds: 1'700'000'060'000 becomes
    // 1'700'000'060. A hide with a time leaves hidden() false and sets hiddenUntil(); zero, a
    // missing value and text hide without an end, with hidden() true and a time of 0.
    const Case cases[] = {
        { "a minute from now", std::int64_t { 1'700'000'060'000 }, false, 1'700'000'060 },
        { "a minute from now, as a double", 1'700'000'060'000.0, false, 1'700'000'060 },
        { "zero", 0, true, 0 },
        { "missing", Value(), true, 0 },
        { "not a number", "soon", true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, because the visibility changes and notices are compared as
        // whole lists.
        HostRig rig;
        // A null in the table stands for a missing key, so an empty map is sent in place of a map
        // that holds a null.
        rig.desk(deskCall::hidePet, c.until.isNull() ? Value(ValueMap {}) : Value(ValueMap { { "until", c.until } }));
        EXPECT_EQ(rig.settings->hidden(), c.hidden);
        EXPECT_EQ(rig.settings->hiddenUntil(), c.hiddenUntil);
        EXPECT_EQ(rig.visibility, std::vector<std::string> { "out" });
        EXPECT_EQ(rig.toldOf(deskNotice::shown), std::vector<Value> { Value(false) });
    }
}

TEST(DeskHandlers, HidingDuringCallsSwitchedDuringACallShowsOrHidesAtOnce)
{
    HostRig rig;
    rig.senses.call = true;
    // Changing the sensed value tells nobody; this check is what makes the host notice the call
    // and take the pet out. The switches below need no such step, as they act during their own
    // handling.
    rig.shown.checkCall();
    EXPECT_EQ(rig.visibility, std::vector<std::string> { "out" });
    rig.desk(deskCall::setHideInCalls, ValueMap { { "on", false } });
    EXPECT_EQ(rig.visibility, (std::vector<std::string> { "out", "front" }));
    rig.desk(deskCall::setHideInCalls, ValueMap { { "on", true } });
    EXPECT_EQ(rig.visibility, (std::vector<std::string> { "out", "front", "out" }));
    // The desk is told of each change of visibility in the same order: out is false, front is
    // true.
    EXPECT_EQ(rig.toldOf(deskNotice::shown), (std::vector<Value> { false, true, false }));
}

TEST(DeskHandlers, SoundsPlayAtVolumePointFourAndRateOneUnlessTold)
{
    HostRig rig;
    QDir(rig.sounds.path()).mkpath(QStringLiteral("assets/sounds"));
    QFile file(rig.sounds.filePath(QStringLiteral("assets/sounds/hum_0.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A steady half-scale level, 1000 frames at the mixer's own rate.
    file.write(test::wav16(std::vector<std::int16_t>(1000, 16384), DeskSound::outputRate));
    file.close();

    struct Case {
        Value arguments;
        float level;
        std::size_t frames;
    };
    // A sample of 16384 is half of full scale, .5. At the default volume of .4 that gives .2, and
    // at volume 1 it stays .5. Rate 2 runs through the 1000 frames in 500. Text for volume or rate
    // gives the same result as leaving them out.
    const Case cases[] = {
        { ValueMap { { "file", "hum_0.wav" } }, .2f, 1000 },
        { ValueMap { { "file", "hum_0.wav" }, { "volume", 1 }, { "rate", 2 } }, .5f, 500 },
        { ValueMap { { "file", "hum_0.wav" }, { "volume", "loud" }, { "rate", "fast" } }, .2f, 1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.debugText());
        EXPECT_EQ(rig.desk(deskCall::playSound, c.arguments), MethodReply::success({}));
        // The buffer is longer than the longest case, so the render reaches the end of the sound
        // and the next case does not mix with what is left of this one.
        std::vector<float> out(2000);
        rig.sound.mixer().render(out);
        EXPECT_NEAR(out.front(), c.level, 1e-4);
        // The end is checked with a little room on both sides: two frames before it the level
        // still holds, just after it there is silence.
        EXPECT_NEAR(out[c.frames - 2], c.level, 1e-4);
        EXPECT_EQ(out[c.frames + 1], 0);
    }
}

TEST(DeskHandlers, TheMenuFaceIsThePetsPictureAtStatusBarSize)
{
    HostRig rig;
    QImage face(44, 44, QImage::Format_ARGB32);
    face.fill(Qt::red);
    rig.desk(deskCall::menuFace, ValueMap { { "png", pngOf(face) } });
    ASSERT_EQ(rig.faces.size(), 1u);
    // The picture goes in at 44 by 44 pixels and reaches the status bar scaled to 18 by 18.
    EXPECT_EQ(rig.faces.front().size(), QSize(18, 18));
    // Bytes that make no complete picture and a value that is no bytes at all are dropped, so the
    // face set before stays the last one.
    rig.desk(deskCall::menuFace, ValueMap { { "png", Bytes { 0x89, 'P', 'N', 'G' } } });
    rig.desk(deskCall::menuFace, ValueMap { { "png", "not bytes" } });
    EXPECT_EQ(rig.faces.size(), 1u);
}

TEST(DeskHandlers, LoginSwitchesTheAutostartEntryAndAnswersItsState)
{
    HostRig rig;
    struct Step {
        Value arguments;
        bool answer;
    };
    // The steps build on one another. A call without a value just reads the state, and so does one
    // with text, which is why "no" still answers true after the entry was turned on. The last step
    // turns it on again so that the file can be looked for below.
    const Step steps[] = {
        { ValueMap {}, false },
        { ValueMap { { "on", true } }, true },
        { ValueMap { { "on", "no" } }, true },
        { ValueMap { { "on", false } }, false },
        { ValueMap { { "on", true } }, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.arguments.debugText());
        EXPECT_EQ(rig.desk(deskCall::login, step.arguments), MethodReply::success(step.answer));
    }
    EXPECT_TRUE(QFile::exists(rig.config.filePath("autostart/pemmo.desktop")));
}


TEST(DeskHandlers, SettingsThatCannotOpenAreToldInAnAlert)
{
    HostRig rig;
    rig.opener.focusProblem = AlertRequest { .title = "Pemmo does not know this desktop\u2019s do-not-disturb" };
    // The reply arrives although nobody has pressed a button yet: this alert reports a problem
    // beside the call and does not hold up its answer, unlike the alert method.
    EXPECT_EQ(rig.desk(deskCall::openFocus), MethodReply::success({}));
    AlertDialog* shown = nullptr;
    // The alert may show only after the reply, so the top-level widgets are searched again and
    // again until a visible one turns up.
    ASSERT_TRUE(test::waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* alert = qobject_cast<AlertDialog*>(widget); alert && alert->isVisible())
                shown = alert;
        return shown != nullptr;
    }));
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Pemmo"));
    // Closes the alert, since one left open could be the first that a later search for a visible
    // alert finds.
    shown->buttons().front()->click();
}
}
}

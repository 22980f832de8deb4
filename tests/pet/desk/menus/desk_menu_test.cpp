/*
 * Checks the pet's menu first as plain data and then in use. topLevel turns a MenuView, the host's
 * DeskState and the login flag into rows, which the first tests compare. The later ones run a
 * DeskMenu between two recorders: a host handler that keeps calls and replies from answers, and a
 * FakeDesk that writes actions into done. Opening holds the pet, asks the host for its state and
 * the login entry, shows the menu, lets go and carries out the pick. Replies need the event loop,
 * so tests set answers first and then wait for calls.
 */
#include "pet/desk/menus/desk_menu.h"

#include "pet/host_link/desk_channel.h"
#include "pet/services/weather_requests.h"
#include "pet/services/weather_service.h"
#include "tests/support/event_loop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/fake_clock.h"
#include "tests/support/menu_items.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pemmo {
namespace {

using test::findItem;
using test::tickedOf;

TEST(DeskMenu, IdNumbersHaveAtLeastOneDecimal)
{
    struct Case {
        double value;
        const char* text;
    };
    // A whole number gains ".0" and other values keep just the digits they need, so 50 gives
    // "50.0" and .35 gives "0.35". Ids such as "size:50.0" are compared as text, so the form has
    // to stay the same.
    const Case cases[] = { { 50, "50.0" }, { 75, "75.0" }, { 112.5, "112.5" }, { 168.75, "168.75" }, { .35, "0.35" },
        { .55, "0.55" }, { .8, "0.8" } };
    for (const Case& c : cases)
        EXPECT_EQ(desk_menu::idNumber(c.value), c.text);
}

TEST(DeskMenu, UntilMorningIsSixOClockTodayOrTomorrow)
{
    // Set before the cases are built, because their times are local ones and take on the zone in
    // force.
    const test::TimeZoneGuard zone("Europe/Berlin");
    struct Case {
        QDateTime at;
        QDateTime morning;
    };
    // Six o'clock itself already belongs to the next day: 5:59 gives 6:00 the same day, 6:00 gives
    // 6:00 tomorrow. The last two cross the end of a month and of a year.
    const Case cases[] = {
        { QDateTime(QDate(2026, 3, 10), QTime(5, 59)), QDateTime(QDate(2026, 3, 10), QTime(6, 0)) },
        { QDateTime(QDate(2026, 3, 10), QTime(6, 0)), QDateTime(QDate(2026, 3, 11), QTime(6, 0)) },
        { QDateTime(QDate(2026, 1, 31), QTime(23, 30)), QDateTime(QDate(2026, 2, 1), QTime(6, 0)) },
        { QDateTime(QDate(2026, 12, 31), QTime(7, 0)), QDateTime(QDate(2027, 1, 1), QTime(6, 0)) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(desk_menu::nextMorning(c.at), c.morning) << c.at.toString().toStdString();
}

// The common starting point, which the tests copy and change. Size 75 and leash length .55 are
// both the Medium choice, and the sign-in fields keep their defaults.
MenuView signedOutView()
{
    MenuView view;
    view.petName = "Pip";
    view.size = 75;
    view.leashAnchor = "right";
    view.leashLength = .55;
    view.treasures = { MenuItem { .label = "Found 0 of 47" } };
    view.diary = { MenuItem { .label = "Nothing written yet" } };
    return view;
}

TEST(DeskMenu, TheTopLevelSignedOut)
{
    // The last argument is whether the pet opens at login. A default DeskState has hiding during
    // calls on, which is the one tick expected below.
    const std::vector<MenuItem> items = desk_menu::topLevel(signedOutView(), DeskState {}, false);
    std::vector<std::string> rows;
    for (const MenuItem& item : items)
        rows.push_back(item.label);
    EXPECT_EQ(rows,
        (std::vector<std::string> { "Pip", "-", "Room…", "Share a Clip…", "-", "Character", "Size", "On a Leash", "Make It Move", "Treasures",
            "Diary", "Notices", "-", "Do Not Disturb", "Hide During Calls", "Follow This Computer\u2019s Focus\u2026",
            "Hide Pet", "-", "Open at Login", "Back Up…", "-", "Quit" }));
    EXPECT_FALSE(items.front().isEnabled());
    // Only the given level is looked at: the Medium tick sits one level down under Size and is not
    // listed.
    EXPECT_EQ(tickedOf(items), (std::vector<std::string> { "Hide During Calls" }));
    EXPECT_EQ(items.back().key, "q");
    EXPECT_FALSE(findItem(items, "Character")->items.empty());
    for (const MenuItem& category : findItem(items, "Character")->items)
        EXPECT_FALSE(category.items.empty()) << category.label;
    const std::vector<MenuItem>& moves = findItem(items, "Make It Move")->items;
    EXPECT_EQ(moves.size(), 24u);
    EXPECT_EQ(moves[4].label, "Figure eight");
    EXPECT_EQ(moves[4].id, "move:figure8");
    EXPECT_EQ(moves[5].label, "Chase tail");
    // With the leash off the last row says what to do first and cannot be picked. With it on, the
    // row becomes a submenu of ten, as a later test checks.
    EXPECT_EQ(moves.back().label, "On the Leash (Put It on One First)");
    EXPECT_FALSE(moves.back().isEnabled());
    EXPECT_EQ(findItem(moves, "Wall climb")->id, "move:wall_climb");

    // Moves without room where the pet stands say what they lack and cannot be picked.
    MenuView cramped = signedOutView();
    cramped.movesBlocked = { Move::wallClimb, Move::edgeSlide, Move::dash };
    const std::vector<MenuItem> crampedItems = desk_menu::topLevel(cramped, DeskState {}, false);
    const std::vector<MenuItem>& blocked = findItem(crampedItems, "Make It Move")->items;
    ASSERT_EQ(blocked.size(), 24u);
    // The number is the index of the row. The list still has 24 rows, so a blocked move is
    // explained where it stands instead of dropped. Wall climb lacks room above, the other two
    // lack room here.
    for (const auto& [label, shown] : { std::pair { "Wall climb (No Room Above)", 10 },
             std::pair { "Edge slide (No Room Here)", 15 }, std::pair { "Dash (No Room Here)", 8 } }) {
        EXPECT_EQ(blocked[static_cast<std::size_t>(shown)].label, label);
        EXPECT_FALSE(blocked[static_cast<std::size_t>(shown)].isEnabled()) << label;
    }
    EXPECT_EQ(blocked[9].id, "move:bounce") << "the others are picked as before";
}

// The user's own shape is offered as a style only once there is a shape to draw.
TEST(DeskMenu, YoursIsOfferedOnlyWithAShapeOfTheUsersOwn)
{
    // Looks two levels down, through each category to its styles, and goes by the id, so the label
    // may change.
    const auto offersYours = [](const MenuView& view) {
        const std::vector<MenuItem> items = desk_menu::topLevel(view, DeskState {}, false);
        for (const MenuItem& category : findItem(items, "Character")->items) {
            for (const MenuItem& style : category.items) {
                if (style.id == "style:custom")
                    return true;
            }
        }
        return false;
    };
    MenuView view = signedOutView();
    EXPECT_FALSE(offersYours(view));
    view.hasCustomShape = true;
    EXPECT_TRUE(offersYours(view));
}

TEST(DeskMenu, TheSignInNamesTheConfiguredProvider)
{
    MenuView view = signedOutView();
    // The provider's name goes into the label and not into the id, which stays "signin".
    view.signInProvider = "Example Login";
    const std::vector<MenuItem> items = desk_menu::topLevel(view, DeskState {}, false);
    ASSERT_NE(findItem(items, "Back Up with Example Login…"), nullptr);
    EXPECT_EQ(findItem(items, "Back Up with Example Login…")->id, "signin");
}

TEST(DeskMenu, SignedInTheFriendsAndTheBackupTakeTheSignInsPlace)
{
    MenuView view = signedOutView();
    view.signedIn = true;
    // The view brings these rows ready made; the top level shows just Friends and Backup. Signing
    // in also adds Treasure Hunt, so the 22 rows become 24.
    view.friends = { MenuItem { .label = "Add a Friend…", .id = "friendAdd" } };
    view.backup = { MenuItem { .label = "Sign Out", .id = "signout" } };
    const std::vector<std::string> rows = test::labelsOf(desk_menu::topLevel(view, DeskState {}, false));
    EXPECT_EQ(rows,
        (std::vector<std::string> { "Pip", "-", "Room…", "Treasure Hunt…", "Share a Clip…", "-", "Character", "Size",
            "On a Leash", "Make It Move", "Treasures", "Diary", "Notices", "-", "Do Not Disturb", "Hide During Calls",
            "Follow This Computer\u2019s Focus\u2026", "Hide Pet", "-", "Open at Login", "Friends", "Backup", "-", "Quit" }));
}

TEST(DeskMenu, TicksFollowTheDeskAndTheHost)
{
    struct Case {
        const char* what;
        double size;
        double length;
        DeskState flags;
        std::vector<std::string> sizeTicks;
        std::vector<std::string> lengthTicks;
        std::string quietLabel;
        bool quietTicked;
    };
    // The numbers probe how close a value must be to tick a choice: .5505 is 0.0005 off Medium's
    // .55 and still ticks it, .56 is 0.01 off and ticks nothing, nor does size 80. The quiet row
    // is ticked by the user's switch or by Focus, and names Focus only when that alone is the
    // cause.
    const Case cases[] = {
        { "medium", 75, .5505, DeskState {}, { "Medium" }, { "Medium" }, "Do Not Disturb", false },
        { "between", 80, .56, DeskState { .quiet = true }, {}, {}, "Do Not Disturb", true },
        { "focus only", 168.75, .35, DeskState { .focus = true }, { "Huge" }, { "Short" }, "Do Not Disturb (Focus)", true },
        { "both", 50, .8, DeskState { .quiet = true, .focus = true }, { "Small" }, { "Long" }, "Do Not Disturb", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuView view = signedOutView();
        view.size = c.size;
        view.leashLength = c.length;
        const std::vector<MenuItem> items = desk_menu::topLevel(view, c.flags, false);
        const std::vector<MenuItem>& sizes = findItem(items, "Size")->items;
        EXPECT_EQ(tickedOf(sizes), c.sizeTicks);
        EXPECT_EQ(sizes[0].id, "size:50.0");
        EXPECT_EQ(sizes[2].id, "size:112.5");
        ASSERT_TRUE(sizes.back().slider);
        // The slider carries the size itself within 40 to 260, so a size between the choices, such
        // as 80, still shows where it stands.
        EXPECT_EQ(*sizes.back().slider, (MenuSlider { 40, 260, c.size }));
        EXPECT_EQ(sizes.back().id, "sizeSlider");
        // A copy, since the rows ahead of the last three are cut off: only those three are
        // lengths.
        std::vector<MenuItem> lengths = findItem(items, "On a Leash")->items;
        lengths.erase(lengths.begin(), lengths.end() - 3);
        EXPECT_EQ(tickedOf(lengths), c.lengthTicks);
        EXPECT_EQ(lengths[0].id, "leashLength:0.35");
        const MenuItem& quiet = *std::find_if(items.begin(), items.end(), [](const MenuItem& i) { return i.id == "quiet"; });
        EXPECT_EQ(quiet.label, c.quietLabel);
        EXPECT_EQ(quiet.on, c.quietTicked);
    }

    MenuView view = signedOutView();
    view.config.weatherPlace = "Bengaluru, Karnataka, India";
    view.leashOn = true;
    const std::vector<MenuItem> items = desk_menu::topLevel(view, DeskState {}, true);
    EXPECT_TRUE(findItem(findItem(items, "Notices")->items, "Weather in Bengaluru…"));
    EXPECT_TRUE(findItem(findItem(desk_menu::topLevel(signedOutView(), {}, false), "Notices")->items, "Weather Place…"));
    EXPECT_EQ(findItem(findItem(items, "Make It Move")->items, "On the Leash")->items.size(), 10u);
    EXPECT_TRUE(findItem(items, "Open at Login")->on);
}

// The desk as the test sets it; records what the menu did to it.
class FakeDesk final : public MenuDesk {
public:
    // Actions append a short text to done in the order they come, while leashOn, doze and config
    // answer from the fields below. setLeash and setDoze record the wish without changing leash or
    // dozing, so each pick starts from the same state.
    void remember() override { done.push_back("remember"); }
    std::int64_t ageDays() const override { return 12; }
    bool leashOn() const override { return leash; }
    void setLeash(bool on) override { done.push_back(on ? "leash on" : "leash off"); }
    void setLeashAnchor(const std::string& peg) override { done.push_back("peg " + peg); }
    void setLeashLength(double factor) override { done.push_back("length " + desk_menu::idNumber(factor)); }
    void moveNow(const std::string& key) override { done.push_back("move " + key); }
    void leashShow(const std::string& name) override { done.push_back("show " + name); }
    void resize(double size) override { done.push_back("size " + desk_menu::idNumber(size)); }
    void pollQuiet() override { done.push_back("poll quiet"); }
    EyeConfig config() const override { return current; }
    // Unlike the other actions this one takes effect, so a second change starts from the first
    // one's result.
    void updateConfig(const EyeConfig& config) override
    {
        current = config;
        done.push_back("config");
    }
    void applyStyle(EyeStyle style) override { done.push_back("style " + std::string(styleId(style))); }
    bool doze() const override { return dozing; }
    void setDoze(bool on) override { done.push_back(on ? "doze on" : "doze off"); }
    void refreshNextMeeting() override { done.push_back("next meeting"); }
    // Calls ready at once, so opening does not wait for friends to be fetched.
    void prepareFriends(std::function<void()> ready) override { ready(); }
    std::vector<MenuItem> friendItems() override { return {}; }
    std::vector<MenuItem> accountItems() override { return {}; }
    void friendPicked(const std::string& id) override { done.push_back("friend " + id); }
    void account(const std::string& id) override { done.push_back("account " + id); }
    void holdStill(bool on) override { done.push_back(on ? "hold" : "let go"); }

    bool leash = false;
    bool dozing = true;
    EyeConfig current;
    std::vector<std::string> done;
};

class DeskMenuHost : public testing::Test {
protected:
    void SetUp() override
    {
        m_host.setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
            calls.push_back(call);
            // Replies go by method name, and a method without an entry gets an empty success. For
            // the menu call that means closed without a pick.
            if (const auto answer = answers.find(call.method); answer != answers.end())
                responder.success(answer->second);
            else
                responder.success();
        });
    }
    std::vector<std::string> methods() const
    {
        std::vector<std::string> names;
        for (const MethodCall& call : calls)
            names.push_back(call.method);
        return names;
    }

    test::FakeClock clock { QDateTime(QDate(2026, 5, 4), QTime(5, 59)).toMSecsSinceEpoch() };
    LinkedMessengers link;
    MethodChannel m_host { hostChannel::desk, link.host() };
    DeskChannel channel { link.engine() };
    FakeDesk desk;
    DeskMenu menu { channel, desk, [this] { return clock.nowMs(); } };
    std::vector<MethodCall> calls;
    std::map<std::string, Value> answers;
};

TEST_F(DeskMenuHost, EachPickDoesWhatItsIdSays)
{
    const test::TimeZoneGuard zone("UTC");
    // The fixture's clock was set before the zone was fixed. At 5:59 UTC the next morning is one
    // minute off, which is why "hideDawn" expects now + 60'000.
    clock.set(QDateTime(QDate(2026, 5, 4), QTime(5, 59), Qt::UTC).toMSecsSinceEpoch());
    const std::int64_t now = clock.nowMs();
    // An empty method means that the host must not be called, and null arguments are not compared.
    struct Case {
        std::string id;
        DeskState flags;
        std::vector<std::string> done;
        std::string method;
        Value arguments;
    };
    // Switches send the opposite of the flag they were given: with only Focus on, the user's own
    // quiet is off, so "quiet" sends true. A value that is no number, as in "size:big", does
    // nothing, but "move:" passes its empty key on. An unknown style falls back to the default of
    // EyeConfig. The hide rows send an end time, 15 min being 900,000 ms, and plain "hide" sends
    // 0.
    const Case cases[] = {
        { "quit", {}, { "remember" }, deskCall::quit, {} },
        { "panelHunt", {}, {}, deskCall::openPanel, OpenPanel { PanelScreen::hunt, 12 }.toValue() },
        { "shareClip", {}, {}, deskCall::openShare, {} },
        { "leash", {}, { "leash on" }, "", {} },
        { "peg:topLeft", {}, { "peg topLeft" }, "", {} },
        { "leashLength:0.8", {}, { "length 0.8" }, "", {} },
        { "leashLength:long", {}, {}, "", {} },
        { "move:", {}, { "move " }, "", {} },
        { "move:figure8", {}, { "move figure8" }, "", {} },
        { "leashShow:tug", {}, { "show tug" }, "", {} },
        { "size:112.5", {}, { "size 112.5" }, "", {} },
        { "size:big", {}, {}, "", {} },
        { "sizeSlider", {}, {}, "", {} },
        { "quiet", DeskState { .focus = true }, { "poll quiet" }, deskCall::setQuiet, switchArgument(true) },
        { "quiet", DeskState { .quiet = true }, { "poll quiet" }, deskCall::setQuiet, switchArgument(false) },
        { "doze", {}, { "doze off" }, "", {} },
        { "meetings", {}, { "next meeting" }, deskCall::setMeetings, switchArgument(true) },
        { "hideCalls", DeskState {}, {}, deskCall::setHideInCalls, switchArgument(false) },
        { "hideCalls", DeskState { .hideInCalls = false }, {}, deskCall::setHideInCalls, switchArgument(true) },
        { "hide15", {}, {}, deskCall::hidePet, HidePet { now + 900'000 }.toValue() },
        { "hide60", {}, {}, deskCall::hidePet, HidePet { now + 3'600'000 }.toValue() },
        { "hideDawn", {}, {}, deskCall::hidePet, HidePet { now + 60'000 }.toValue() },
        { "hide", {}, {}, deskCall::hidePet, HidePet { 0 }.toValue() },
        { "focus", {}, {}, deskCall::openFocus, {} },
        { "style:boo2", {}, { "style boo2" }, "", {} },
        { "style:nothing", {}, { "style " + std::string(styleId(EyeConfig {}.style)) }, "", {} },
        { "friendPlay:x", {}, { "friend friendPlay:x" }, "", {} },
        { "restore", {}, { "account restore" }, "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        desk.done.clear();
        calls.clear();
        menu.perform(c.id, c.flags);
        // Calls reach the host through the event loop, and the 10 ms also give an unwanted call
        // time to show up before done and calls are compared.
        test::spinEvents(10);
        EXPECT_EQ(desk.done, c.done);
        if (c.method.empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].method, c.method);
            if (!c.arguments.isNull()) {
                EXPECT_EQ(calls[0].arguments, c.arguments);
            }
        }
    }

    desk.done.clear();
    // The second pick builds on the configuration the first one stored; starting afresh it would
    // lose the music setting.
    menu.perform("music", {});
    menu.perform("weather", {});
    EXPECT_TRUE(desk.current.reactToMusic);
    EXPECT_TRUE(desk.current.reactToWeather);
}

TEST_F(DeskMenuHost, OpeningAsksTheHostThenShowsTheMenuAndPerformsThePick)
{
    answers[deskCall::deskState] = ValueMap { { "quiet", true } };
    answers[deskCall::menu] = Value("hideCalls");
    menu.open(signedOutView());
    // The state and the login entry are asked first because the rows show both; the fourth call
    // carries out the pick.
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 4; }));
    EXPECT_EQ(methods(),
        (std::vector<std::string> { deskCall::deskState, deskCall::login, deskCall::menu, deskCall::setHideInCalls }));
    const std::vector<MenuItem> shown = menuItemsFrom(calls[2].arguments);
    EXPECT_EQ(shown.size(), 22u);
    EXPECT_TRUE(shown[13].on) << "Do Not Disturb";
    EXPECT_TRUE(shown[14].on) << "a missing hideInCalls counts as on";
    // The pick turns round the state the host gave at the opening: hiding counted as on, so false
    // is sent.
    EXPECT_EQ(calls[3].arguments, switchArgument(false));

    calls.clear();
    answers[deskCall::menu] = Value();
    menu.open(signedOutView());
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 3; }));
    // The wait ends at the third call, so a fourth that should not come needs this time to appear.
    test::spinEvents(20);
    EXPECT_EQ(calls.size(), 3u) << "a menu closed without a pick does nothing";
}

// The pet holds still from the opening until the menu closes, and is let go before a pick
// is carried out: a move it asks for plays.
TEST_F(DeskMenuHost, ThePetHoldsStillWhileTheMenuIsOpen)
{
    for (const std::optional<std::string>& picked : { std::optional<std::string>("move:twirl"), std::optional<std::string>() }) {
        desk.done.clear();
        calls.clear();
        answers[deskCall::menu] = picked ? Value(*picked) : Value();
        menu.open(signedOutView());
        // Checked before events run: the hold happens inside open itself, not after the host's
        // replies.
        EXPECT_EQ(desk.done, (std::vector<std::string> { "hold" })) << "held at the click";
        ASSERT_TRUE(test::waitUntil([&] { return desk.done.size() >= (picked ? 3u : 2u); }));
        test::spinEvents(10);
        EXPECT_EQ(desk.done,
            picked ? (std::vector<std::string> { "hold", "let go", "move twirl" }) : (std::vector<std::string> { "hold", "let go" }));
    }
}

// "Open at Login" shows the autostart entry as it is when the menu opens: after a
// restart, or switched by another program, not only as this run last set it.
TEST_F(DeskMenuHost, TheLoginTickIsTheEntrysOwn)
{
    // The tick and the direction of the switch both come from this reply: true shows a ticked row,
    // and picking it sends false.
    answers[deskCall::login] = Value(true);
    answers[deskCall::menu] = Value("login");
    menu.open(signedOutView());
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 4; }));
    EXPECT_EQ(calls[1].method, deskCall::login);
    EXPECT_EQ(calls[1].arguments, Value(ValueMap {})) << "only asked";
    EXPECT_TRUE(findItem(menuItemsFrom(calls[2].arguments), "Open at Login")->on);
    EXPECT_EQ(calls[3].arguments, switchArgument(false)) << "a ticked entry is switched off";

    calls.clear();
    answers[deskCall::login] = Value(false);
    answers[deskCall::menu] = Value();
    menu.open(signedOutView());
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 3; }));
    EXPECT_FALSE(findItem(menuItemsFrom(calls[2].arguments), "Open at Login")->on);
    EXPECT_FALSE(menu.openAtLogin());
}

TEST_F(DeskMenuHost, APlaceIsAskedForFoundAndChosen)
{
    // Each alert gets this text, so the first takes "x" as the place; the second is the notice
    // that nothing was found.
    answers[deskCall::alert] = Value("x");
    menu.pickPlace();
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(methods(), (std::vector<std::string> { deskCall::alert, deskCall::alert }));
    EXPECT_EQ(AlertRequest::fromValue(calls[1].arguments).title, "No place called \u201cx\u201d")
        << "one letter asks no weather service";

    calls.clear();
    // Blanks alone count as no answer, so no second alert follows the question.
    answers[deskCall::alert] = Value("   ");
    menu.pickPlace();
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 1; }));
    test::spinEvents(20);
    EXPECT_EQ(calls.size(), 1u) << "a blank answer stops";
}

// The search's answer is shown as far as it was asked for, and a search that failed says so.
TEST_F(DeskMenuHost, ThePlaceSearchShowsWhatWasAskedForOrThatItWasOutOfReach)
{
    test::LoopbackServer search;
    ServiceAddresses addresses = ServiceAddresses::builtIn();
    addresses.placeSearch = search.baseUrl();
    // The addresses are shared by the whole service, so they are set before the search and put
    // back at the end of the test.
    WeatherService::setAddresses(addresses);
    std::string many = R"({"results":[{"name":"Springfield","latitude":39.8,"longitude":-89.6})";
    // With the one above this makes 1,000 results, however many were asked for.
    for (int i = 0; i < 999; ++i)
        many += R"(,{"name":"Springfield","latitude":39.8,"longitude":-89.6})";
    many += "]}";
    search.enqueue(test::ScriptedReply::json(many));
    // Replies go out in the order they were queued: the first search gets the long list, the
    // second the 503.
    search.enqueue(test::ScriptedReply::json("{}", 503));
    answers[deskCall::alert] = Value("Springfield");

    menu.pickPlace();
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 2; }, 15'000));
    EXPECT_EQ(methods(), (std::vector<std::string> { deskCall::alert, deskCall::menu }));
    // One row for each place up to placesAsked, with no heading row; the rest of the answer is
    // dropped.
    EXPECT_EQ(menuItemsFrom(calls[1].arguments).size(), static_cast<std::size_t>(placesAsked));

    calls.clear();
    menu.pickPlace();
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 2; }, 15'000));
    EXPECT_EQ(methods(), (std::vector<std::string> { deskCall::alert, deskCall::alert }));
    EXPECT_EQ(AlertRequest::fromValue(calls[1].arguments).title, "The place search could not be reached");
    WeatherService::reset();
}

}
}

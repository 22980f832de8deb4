/*
 * Runs the friends menu end to end against a running server with four signed-in devices. The menu
 * is built on Ann's device, while Bo, Cy and Di act through their own. Picks go in as id strings
 * through perform, and their effects are read from three places: alerts caught by a scripted host,
 * calls kept by a recording desk, and the social state of the devices. Server answers arrive in
 * real time and are awaited with waitUntil, but the menu's timers run on a fake clock that stands
 * still until a test advances it.
 */
#include "pet/desk/menus/friends_menu.h"

#include "pet/host_link/desk_channel.h"
#include "tests/pet/cloud/social_device.h"
#include "tests/support/clock_timers.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <deque>

namespace pemmo::test {
namespace {

// The host's alerts as a user answers them: the first button, or the next typed text.
class AlertingHost {
public:
    AlertingHost()
    {
        m_host.setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
            // Other desk calls get an empty success, so a caller waiting for a reply is not left
            // hanging.
            if (call.method != deskCall::alert) {
                responder.success();
                return;
            }
            // Recorded before it is answered, so whatever the answer sets off finds this request
            // already in the list.
            const AlertRequest request = AlertRequest::fromValue(call.arguments);
            alerts.push_back(request);
            if (!request.input) {
                responder.success(Value(std::int64_t { 0 }));
            } else if (typed.empty()) {
                // With no text queued the prompt gets an empty reply instead of a typed value.
                responder.success();
            } else {
                responder.success(Value(typed.front()));
                typed.pop_front();
            }
        });
    }
    DeskChannel& channel() { return m_channel; }
    // Waits for the next alert and gives it.
    AlertRequest next()
    {
        // Alerts are handed out in order of arrival, and one that came before the call is returned
        // without waiting. On a time-out the test is marked as failed but runs on with a default
        // request, and m_taken stays where it is, so nothing is read past the end.
        const std::size_t seen = m_taken;
        EXPECT_TRUE(waitUntil([&] { return alerts.size() > seen; }, 10'000)) << "an alert";
        return alerts.size() > seen ? alerts[m_taken++] : AlertRequest {};
    }

    // Keeps the alerts that next() has handed out too, so a test can compare the size before and
    // after a pick.
    std::vector<AlertRequest> alerts;
    // Used from the front, one text per prompt. Fill it before the pick that opens the prompt.
    std::deque<std::string> typed;

private:
    // Declared before the two channels because they are built from its ends, and members are
    // initialised in order of declaration.
    LinkedMessengers m_link;
    MethodChannel m_host { hostChannel::desk, m_link.host() };
    DeskChannel m_channel { m_link.engine() };
    std::size_t m_taken = 0;
};

class RecordingDesk final : public FriendsDesk {
public:
    void rpsShow(const std::string& name, const std::string& mine, const std::string& theirs, int result,
        const std::string& tally) override
    {
        // One line per game with Ann's move before the friend's, so a single string comparison
        // covers moves, result and tally.
        games.push_back(name + " " + mine + " " + theirs + " " + std::to_string(result) + " " + tally);
    }
    void passedPotato(const std::string& shownName) override { potatoes.push_back(shownName); }

    std::vector<std::string> games;
    std::vector<std::string> potatoes;
};

class FriendsMenuOnAServer : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on against
        // a server that did not start or a device that did not sign in.
        ASSERT_TRUE(server.isRunning()) << server.errors();
        ann.styleId() = "googly";
        for (SocialDevice* device : { &ann, &bo, &cy, &di })
            ASSERT_TRUE(device->signInAndListen());
    }

    // Searches the notes shown since the start of the test, so a kind that arrived earlier makes
    // it true at once. It can prove the first note of a kind, not a second one.
    bool received(SocialDevice& device, const std::string& kind)
    {
        return waitUntil([&] {
            return std::any_of(device.shown.begin(), device.shown.end(), [&](const auto& note) { return note.kind == kind; });
        }, 10'000);
    }

    // The order of these members matters: the menu is built from the host, Ann's device, the desk
    // and the timers, so it stands last, is built after them and is destroyed before them.
    PemmoServer server;
    SocialDevice ann { server, "ann@example.test" };
    SocialDevice bo { server, "bo@example.test" };
    SocialDevice cy { server, "cy@example.test" };
    SocialDevice di { server, "di@example.test" };
    AlertingHost host;
    RecordingDesk desk;
    FakeClock timerClock;
    ClockTimers timers { timerClock };
    // Two clocks are in play: waits run on the fake timerClock, while the lambda gives the menu
    // the real time of day.
    FriendsMenu menu { host.channel(), ann.cloud(), ann.services(), desk, timers, [] { return SystemClock::instance().nowMs(); },
        std::nullopt };
};

// Requests are answered by who sent them: the inbox may change while the menu is open.
TEST_F(FriendsMenuOnAServer, ARequestIsAnsweredBySenderEvenWhenTheInboxChanged)
{
    const std::string code = ann.myCode();
    for (SocialDevice* asker : { &bo, &cy, &di })
        ASSERT_EQ(asker->run([&](auto done) { asker->social().add(code, done); }), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return ann.social().asking().size() == 3; }, 10'000));
    // Built once and kept, like a menu left open: the ids taken from these rows are picked further
    // down, after the inbox has changed.
    const std::vector<MenuItem> built = friends_menu::items(menu.view({}, {}));
    // Finds a request's row by the id of its first button and gives the accept and ignore ids, or
    // two empty strings if there is no such row.
    const auto idsOf = [&](const std::string& uid) {
        for (const MenuItem& item : built) {
            if (item.items.size() == 2 && item.items[0].id == "friendYes:" + uid)
                return std::make_pair(*item.items[0].id, *item.items[1].id);
        }
        return std::make_pair(std::string(), std::string());
    };
    const auto [acceptBo, ignoreBo] = idsOf(bo.uid());
    const auto [acceptCy, ignoreCy] = idsOf(cy.uid());
    const auto [acceptDi, ignoreDi] = idsOf(di.uid());
    ASSERT_FALSE(acceptBo.empty());

    // Bo's request goes before the picks: Cy and Di move up the list.
    const Note boAsking = *std::find_if(ann.social().asking().begin(), ann.social().asking().end(),
        [&](const Note& note) { return note.from == bo.uid(); });
    // boAsking is a copy, so it stays usable after accepting takes the request out of the list it
    // was found in.
    ASSERT_EQ(ann.run([&](auto done) { ann.social().accept(boAsking, done); }), std::nullopt);
    ASSERT_EQ(ann.social().asking().size(), 2u);

    // The ids carry a uid, not a place in the list. Ignoring Bo therefore finds no open request,
    // and accepting Cy finds the right one although it has moved up.
    menu.perform(ignoreBo);
    menu.perform(acceptCy);
    ASSERT_TRUE(waitUntil([&] { return ann.friendNamed(cy.uid()).has_value(); }, 10'000)) << "Cy is accepted";
    EXPECT_TRUE(ann.friendNamed(bo.uid())) << "picking Bo's stale Ignore changed nothing";
    menu.perform(ignoreDi);
    ASSERT_TRUE(waitUntil([&] { return ann.social().asking().empty(); }, 10'000)) << "Di's request is dropped";
    // Nothing signals that a thing did not happen, so events run a little longer to let a late
    // change show before the checks.
    spinEvents(200);
    EXPECT_FALSE(ann.friendNamed(di.uid()));
    EXPECT_TRUE(host.alerts.empty());
}

// Before the menu is built the name is asked afresh, and with two friends or more the
// week's standings are waited for, 1200 ms at most.
TEST_F(FriendsMenuOnAServer, TheMenuWaitsForTheStandingsAtMostAWhile)
{
    ASSERT_TRUE(befriend(bo, ann));
    int ready = 0;
    // Events are not run before the count is checked, so with one friend prepare has to call back
    // before it returns.
    menu.prepare([&] { ++ready; });
    EXPECT_EQ(ready, 1) << "one friend: no standings to wait for";
    EXPECT_EQ(timers.pendingCount(), 0u);
    ASSERT_TRUE(waitUntil([&] { return menu.ownName().has_value(); }, 10'000)) << "the name for the next opening";

    ASSERT_TRUE(befriend(cy, ann));
    menu.prepare([&] { ++ready; });
    // No waitUntil or spinEvents runs between prepare and the time-out, so the standings are still
    // outstanding. At 1199 ms the menu goes on waiting, and one millisecond more ends the wait.
    timers.advance(FriendsMenu::leagueWaitMs - 1);
    EXPECT_EQ(ready, 1);
    timers.advance(1);
    EXPECT_EQ(ready, 2) << "the standings are late: the menu is built without them";
    EXPECT_TRUE(waitUntil([&] { return ann.services().league().table().has_value(); }, 10'000)) << "they come for later";
    spinEvents(100);
    EXPECT_EQ(ready, 2) << "and build nothing again";

    menu.prepare([&] { ++ready; });
    EXPECT_TRUE(waitUntil([&] { return ready == 3; }, 10'000)) << "standings in time build the menu at once";
    // Runs out the full wait after the standings have already called back: a time-out left behind
    // would raise the count to 4.
    timers.advance(FriendsMenu::leagueWaitMs);
    EXPECT_EQ(ready, 3);
}

// The user's code shows in the menu from its first opening, whether it was made at sign-in
// or is asked for as the menu opens: not "…" until clicked.
TEST_F(FriendsMenuOnAServer, TheCodeShowsAsTheMenuFirstOpens)
{
    ASSERT_FALSE(menu.code()) << "signed in just now, before the code was known";
    bool ready = false;
    menu.prepare([&] { ready = true; });
    // The fake clock does not move in this test, so the time-out cannot be what calls back.
    ASSERT_TRUE(waitUntil([&] { return ready; }, 10'000)) << "the code came before the time-out";
    const std::vector<MenuItem> built = friends_menu::items(menu.view({}, {}));
    const auto row = std::find_if(built.begin(), built.end(), [](const MenuItem& item) { return item.id == "friendCode"; });
    ASSERT_NE(row, built.end());
    EXPECT_EQ(row->label, "Your Code: " + ann.myCode());
    EXPECT_EQ(timers.pendingCount(), 0u) << "nothing else was waited for";
}

// Every item of the submenu does what its row says.
TEST_F(FriendsMenuOnAServer, EachPickDoesWhatItsRowSays)
{
    ASSERT_TRUE(befriend(bo, ann));
    ASSERT_TRUE(befriend(cy, ann));
    const std::string boUid = bo.uid();
    const std::string cyUid = cy.uid();

    menu.perform("friendCode");
    const AlertRequest coded = host.next();
    ASSERT_TRUE(menu.code());
    EXPECT_EQ(coded.title, "Your friend code is " + *menu.code());
    EXPECT_EQ(coded.text, "Copied. A friend adds it in Pemmo on their computer.") << "there is no phone version";
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), *menu.code()) << "the code is on the clipboard";

    // Outer blanks are cut and inner runs become one, so this is stored as "Ann Lee".
    host.typed = { "  Ann   Lee " };
    menu.perform("friendName");
    EXPECT_TRUE(host.next().input);
    ASSERT_TRUE(waitUntil([&] { return menu.ownName() == "Ann Lee"; }, 10'000));

    host.typed = { di.myCode() };
    menu.perform("friendAdd");
    // Adding raises two alerts, first the prompt and then the outcome, and next() gives them in
    // that order.
    const AlertRequest asked = host.next();
    EXPECT_TRUE(asked.input);
    EXPECT_EQ(asked.text, "Their six-character friend code.") << "codes have digits as well as letters";
    const AlertRequest added = host.next();
    EXPECT_EQ(added.title, "Added");
    EXPECT_EQ(added.text, "They will see you once they add you back.");
    EXPECT_TRUE(waitUntil([&] { return !di.social().asking().empty(); }, 10'000)) << "Di is asked";

    menu.perform("friendSend:" + boUid + ":heart");
    EXPECT_TRUE(received(bo, "heart"));
    // The same greeting to the same friend straight away is refused with an alert. The challenge
    // sent right after it does get through.
    menu.perform("friendSend:" + boUid + ":heart");
    const AlertRequest tooSoon = host.next();
    EXPECT_EQ(tooSoon.title, "Not sent");
    EXPECT_EQ(tooSoon.text, "Sent \u2014 give it a minute.");
    menu.perform("friendSend:" + boUid + ":rps-rock");
    EXPECT_TRUE(waitUntil([&] { return !bo.social().rpsWaiting().empty(); }, 10'000)) << "Bo is challenged";

    // Bo now challenges Ann, because friendRps answers a challenge received, whereas friendSend
    // with rps-rock starts a new one.
    const Friend annForBo = *bo.friendNamed(ann.uid());
    ASSERT_EQ(bo.run([&](auto done) { bo.social().send(annForBo, "rps", "scissors", done); }), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !ann.social().rpsWaiting().empty(); }, 10'000));
    menu.perform("friendRps:" + boUid + ":rock");
    ASSERT_TRUE(waitUntil([&] { return !desk.games.empty(); }, 10'000));
    // Rock beats scissors, so from Ann's side the result is 1 and the tally 1–0.
    EXPECT_EQ(desk.games.front(), ann.friendNamed(boUid)->name + " rock scissors 1 1\u20130");
    menu.perform("friendRps:" + boUid + ":paper");
    spinEvents(200);
    EXPECT_EQ(desk.games.size(), 1u) << "a challenge answered already is not answered again";

    menu.perform("friendPotato:" + boUid);
    ASSERT_TRUE(waitUntil([&] { return !desk.potatoes.empty(); }, 10'000));
    EXPECT_EQ(desk.potatoes.front(), ann.friendNamed(boUid)->name);
    EXPECT_TRUE(waitUntil([&] { return !bo.services().potatoes().all().empty(); }, 10'000)) << "Bo holds the potato";

    // Changes a copy of the circle and hands it back through setCircle. The group holds both
    // friends, so a single pick has to reach two devices.
    Circle circle = ann.social().circle();
    circle.groups = { Group { "g1", "Climbers", { boUid, cyUid } } };
    ann.social().setCircle(circle);
    menu.perform("friendGroup:g1:wave");
    EXPECT_TRUE(received(bo, "wave"));
    EXPECT_TRUE(received(cy, "wave"));

    menu.perform("friendGive:" + cyUid + ":cookie");
    // The note arrives with the kind gift, not with the name of the thing given.
    EXPECT_TRUE(received(cy, "gift"));

    // A star sets the default level and a uid sets that friend's own. An empty level removes a
    // friend's own entry, but is ignored for the star, so the default stays "rarely".
    menu.perform("friendLevel:*:rarely");
    EXPECT_EQ(ann.social().circle().level, "rarely");
    menu.perform("friendLevel:" + boUid + ":off");
    EXPECT_EQ(ann.social().circle().levels.at(boUid), "off");
    menu.perform("friendLevel:" + boUid + ":");
    EXPECT_FALSE(ann.social().circle().levels.contains(boUid));
    menu.perform("friendLevel:*:");
    menu.perform("friendLevel:*:loud");
    EXPECT_EQ(ann.social().circle().level, "rarely") << "no level, or none of the four, changes nothing";

    // Ids whose parts do not fit change nothing and say nothing.
    const std::size_t alerts = host.alerts.size();
    // The ids fail in different ways: a part left out, an unknown person, kind, thing or group,
    // and a sender with no open request.
    for (const std::string& id : std::vector<std::string> { "friendSend:" + boUid, "friendSend:nobody:heart", "friendSend:" + boUid + ":dance",
             "friendGive:" + cyUid + ":moonrock", "friendPotato:nobody", "friendYes:nobody", "friendGroup:g9:wave" })
        menu.perform(id);
    spinEvents(300);
    EXPECT_EQ(host.alerts.size(), alerts);
}

}
}

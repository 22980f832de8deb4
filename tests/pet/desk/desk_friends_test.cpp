/*
 * Runs two signed-in people against one server and watches the desk of one of them. A note sent by
 * Ann travels through the server to Bo's services, and his desk pet shows it either as a card over
 * itself or as a visit by her pet. The notes arrive through the event loop, so the test waits for
 * them, while the visit moves on a fake clock, one frame at a time.
 */
#include "pet/desk/desk_pet.h"

#include "pet/cloud/note_words.h"
#include "pet/face/eyes_model.h"
#include "pet/face/eyes_reactions.h"
#include "pet/host_link/desk_channel.h"
#include "pet/mind/temper_store.h"
#include "tests/pet/cloud/social_device.h"
#include "tests/support/clock_timers.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/canvas.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <QDateTime>
#include <QPainter>

#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

// Two people on one server: what one sends shows on the other's desk.
class DeskWithAFriend : public testing::Test {
protected:
    // The order matters: the host must answer before the pet starts, and the two must be friends
    // before the pet is given Bo's services. The pet is placed only after its stored state is
    // back. At x = 900 it stands right of the middle of a desk 1280 wide, which decides the side a
    // visitor comes from.
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.errors();
        ASSERT_TRUE(m_prefs.isReady());
        TemperStore::resetForTests();
        // Stands in for the host: it reports a single screen of 1280 by 800 and confirms every
        // other call without a value.
        m_host.setMethodCallHandler([](const MethodCall& call, const MethodResponder& responder) {
            if (call.method == deskCall::screens)
                responder.success(screenListValue({ DeskRect { 0, 0, 1280, 800 } }));
            else
                responder.success();
        });
        ASSERT_TRUE(ann.signInAndListen());
        ASSERT_TRUE(bo.signInAndListen());
        ASSERT_TRUE(befriend(ann, bo));

        pet = std::make_unique<DeskPet>(EyeConfig {}.withStyle(EyeStyle::googly),
            DeskPetServices { .clock = clock, .host = m_desk, .prefs = &m_prefs.store(), .seed = 21, .timers = &timers });
        pet->setViewSize(QSizeF(1280, 800));
        pet->start();
        ASSERT_TRUE(waitUntil([&] { return pet->isRestored(); }));
        pet->setFriends(&bo.cloud(), &bo.services());
        pet->roam().put(900, 500);
        ASSERT_NE(pet->model().mood(), EyeMood::asleep);
    }
    void TearDown() override
    {
        // The pet goes first, while the services, clock and channels it uses still exist. The
        // store is reset after it, so the pet leaves nothing behind there for the next test.
        pet.reset();
        TemperStore::resetForTests();
    }

    // Sends through the server with Ann's own record of Bo, which exists only once the two are
    // friends. An empty result means success. A failed assertion leaves just this helper, not the
    // test that called it.
    void send(const std::string& kind)
    {
        const Friend boForAnn = *ann.friendNamed(bo.uid());
        ASSERT_EQ(ann.run([&](auto done) { ann.social().send(boForAnn, kind, std::nullopt, done); }), std::nullopt);
    }
    // One frame of 20 ms on the desk.
    void frame()
    {
        // The clock moves before the step, so the step sees the 20 ms as passed.
        timers.advance(20);
        pet->step();
        spinEvents(0);
    }

    // The desk's picture shows the friend where it stands and the card above it.
    bool drawsTheFriend()
    {
        QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter must be gone before the image is read, hence the inner scope.
            QPainter painter(&image);
            Canvas canvas(painter);
            pet->paint(canvas);
        }
        // There must be a visitor when this is called.
        const meet::Friend& visitor = *pet->visits().visitor();
        // Window points are desk points less the window's corner.
        const DeskRect window = pet->stage().window();
        const auto inkIn = [&](QRectF desk) {
            // Clipping to the image keeps the pixel reads in range when part of the area lies off
            // the desk.
            const QRect area = desk.translated(-window.x, -window.y).toAlignedRect().intersected(image.rect());
            int inked = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    inked += qAlpha(image.pixel(x, y)) > 0;
            }
            return inked;
        };
        const double r = visitor.radius;
        const QRectF square(visitor.x - r, visitor.y - r, 2 * r, 2 * r);
        // The card stands on the friend's head, in one piece of ink.
        const QRectF onCard(visitor.x - 2, visitor.y - r - 20, 4, 4);
        // Some ink is enough for the friend, but the small patch on the card must be filled
        // completely. Rounding outwards makes the patch 4 or 5 pixels a side, so its area is
        // worked out, not fixed.
        return inkIn(square) > 20 && inkIn(onCard) == static_cast<int>(onCard.toAlignedRect().width() * onCard.toAlignedRect().height());
    }

    // Members are destroyed in reverse order: the pet goes before the channels, the timers before
    // their clock, and the devices before their server.
    PemmoServer server;
    SocialDevice ann { server, "ann@example.test" };
    SocialDevice bo { server, "bo@example.test" };
    TempEnginePrefs m_prefs;
    FakeClock clock { QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch() };
    ClockTimers timers { clock };
    LinkedMessengers m_link;
    MethodChannel m_host { hostChannel::desk, m_link.host() };
    DeskChannel m_desk { m_link.engine() };
    std::unique_ptr<DeskPet> pet;
};

TEST_F(DeskWithAFriend, ANoteShowsAsACardAndAFriendsPetVisitsCarryingOne)
{
    const std::string annName = bo.friendNamed(ann.uid())->name;

    // Ann's pet is none Bo's desk can show: her poke comes as a card over Bo's pet.
    ann.styleId() = "";
    send("poke");
    ASSERT_TRUE(waitUntil([&] { return pet->visits().noteCard().has_value(); }, 10'000)) << "the note reaches the desk";
    // The card belongs to Bo's own pet, and no meeting has begun.
    EXPECT_EQ(pet->visits().noteCard()->text, notes::says("poke", "") + " " + annName);
    EXPECT_FALSE(pet->visits().noteCard()->overFriend);
    EXPECT_EQ(pet->visits().meet(), Meet::none);

    // Her pet is one of the shown styles: it walks in with her wave.
    const std::vector<EyeStyle> visitors = reactions::visitorsFor(EyeStyle::googly);
    ASSERT_FALSE(visitors.empty()) << "an approved drawn style of another kind";
    // The first style that may visit is chosen, and the visitor must turn up in that same style.
    ann.styleId() = std::string(styleId(visitors.front()));
    send("wave");
    ASSERT_TRUE(waitUntil([&] { return pet->visits().isRunning(); }, 10'000)) << "the visit starts";
    ASSERT_TRUE(pet->visits().visitor());
    EXPECT_EQ(pet->visits().visitor()->config.style, visitors.front());
    EXPECT_EQ(pet->pace(), Pace::ticker) << "a visit steps at the display rate";
    const double startX = pet->visits().visitor()->x;
    EXPECT_LT(startX, 0) << "the pet stands right of the middle: the friend comes from the left";

    // Each state is noted once, when it changes, so a skipped or repeated phase shows in the list.
    std::vector<Meet> states { pet->visits().meet() };
    bool cardOverFriend = false;
    bool noteFlew = false;
    bool drawn = false;
    // At most 3000 frames, a minute of fake time; a visit that never ends fails the checks below
    // and does not hang. The state is read after the frame, so the closing `none` is still noted
    // in the last pass.
    for (int i = 0; i < 3000 && pet->visits().isRunning(); ++i) {
        frame();
        if (pet->visits().meet() != states.back())
            states.push_back(pet->visits().meet());
        if (const auto& card = pet->visits().noteCard(); card && card->overFriend && card->text == "👋 " + annName)
            cardOverFriend = true;
        noteFlew = noteFlew || pet->visits().friendSay().has_value();
        // The frame may have ended the visit, so the visitor is checked again before it is used.
        if (pet->visits().visitor() && pet->visits().meet() == Meet::greet) {
            EXPECT_GT(pet->visits().visitor()->x, startX) << "it walks in";
        }
        // Drawing is tried on each frame of the greeting until one shows both friend and card.
        if (states.back() == Meet::greet && !drawn)
            drawn = drawsTheFriend();
    }
    EXPECT_EQ(states, (std::vector<Meet> { Meet::arrive, Meet::greet, Meet::play, Meet::part, Meet::none }));
    EXPECT_TRUE(cardOverFriend) << "the card stands over the visitor";
    EXPECT_TRUE(drawn) << "the desk draws the friend and its card";
    EXPECT_TRUE(noteFlew) << "the wave flies over to the pet";
    EXPECT_FALSE(pet->visits().visitor());
    EXPECT_FALSE(pet->model().desk.meeting);
    EXPECT_EQ(pet->habits().friends.visits(ann.styleId()), 0) << "a visit carrying a note is not counted";
}

}
}

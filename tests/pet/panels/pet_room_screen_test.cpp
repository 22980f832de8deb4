/*
 * Checks the pet's room as a whole screen: what it says, what its tiles show, and what it stores
 * or tells the desk after treats, finds, brushing, naps and outfits. The screen tests build a
 * RoomRig, call its open for a loaded screen, drive the screen's methods directly and read the
 * state back. The rig holds the store, clock and controller the screen works with, so a screen
 * must be destroyed before its rig. Nap ends and bubble ages follow the fake clock, while treat
 * flights and the desk's answers finish on the event loop, which is why those are waited for.
 */
#include "pet/panels/pet_room_screen.h"

#include "pet/settings/eye_config_controller.h"
#include "pet/ui/tile.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/prefs_store.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// In milliseconds: the nap test adds 25'000 to it for twenty-five seconds.
constexpr std::int64_t noon = 1'750'000'000'000; // a June day

TEST(RoomItems, TheRoomsLines)
{
    struct Case {
        RoomNeeds::Levels levels;
        const char* hello;
    };
    // A level of 0.3 is not low yet: 0.29 asks for the brush, while 0.3 in all three gives the
    // plain hello. In the second row the last level is the lowest, at 0.1, yet the brush wins, so
    // the order of looking decides and not the smallest value.
    const Case cases[] {
        { { 0.2, 0.1, 0.1 }, "A little peckish…" }, // full is looked at first
        { { 0.5, 0.29, 0.1 }, "Could do with a brush." },
        { { 0.5, 0.5, 0.1 }, "Play with me?" },
        { { 0.3, 0.3, 0.3 }, "Hello!" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(room::helloLine(c.levels), c.hello);
    EXPECT_EQ(room::daysLine(0), "New here");
    EXPECT_EQ(room::daysLine(1), "New here");
    EXPECT_EQ(room::daysLine(2), "2 days together");
    EXPECT_EQ(room::treatsLine(2), "2 of 3 treats left today");
    EXPECT_EQ(room::treatsLine(0), "No treats left today. More tomorrow.");
    EXPECT_EQ(room::hadTodayLine("iceCube"), "Had my ice cube today!");
    EXPECT_EQ(room::ownFindLine("apple"), "My own apple! I found that!");
    // Addresses are compared because wornTile returns a reference into outfitTiles, not a copy. An
    // unknown name such as "cape" and an empty one both end at entry 6, the tile for wearing
    // nothing.
    EXPECT_EQ(&room::wornTile("crown"), &room::outfitTiles[4]);
    EXPECT_EQ(&room::wornTile("cape"), &room::outfitTiles[6]);
    EXPECT_EQ(&room::wornTile(""), &room::outfitTiles[6]);
}

// A room on a fake clock over a fresh store, with the desk's answers under the test's control.
struct RoomRig {
    // The order of these members matters: controller is built from clock, so clock has to be
    // declared before it and is destroyed after it.
    test::TempEnginePrefs prefs;
    test::FakeClock clock { noon };
    EyeConfigController controller { clock };
    std::vector<std::pair<std::string, ValueMap>> told;
    bool deskAnswers = true;
    // The pebble is a find that is no food: the foods expected from this tally are the apple and
    // the cookie.
    std::string tally = "apple:2:1,cookie:1:5,pebble:3:9";
    double nextRoll = 0.9;

    std::unique_ptr<PetRoomScreen> open(int days, std::optional<RoomNeeds> needs = std::nullopt)
    {
        // The needs have to be in the store before the screen is built, since it takes its
        // starting levels from there.
        if (needs) {
            EXPECT_TRUE(needs->save(&prefs.store()));
        }
        bool ready = false;
        controller.init([&] { ready = true; });
        EXPECT_TRUE(test::waitUntil([&] { return ready; }));
        RoomSources sources;
        sources.clock = &clock;
        sources.random = [this] { return nextRoll; };
        // The call is recorded at once but answered on a later turn of the event loop, so a test
        // can look at the screen before the desk has replied.
        sources.tell = [this](const std::string& method, ValueMap args, std::function<void(bool)> answer) {
            told.emplace_back(method, args);
            // The answer is fixed when the desk is told, not when it replies. The outfit test
            // still has three yeses waiting when it sets deskAnswers to false, and they stay
            // yeses.
            QTimer::singleShot(0, [answer, told = deskAnswers] { answer(told); });
        };
        sources.habits = [this](const std::string&, std::function<void(DeskHabits)> answer) {
            answer(DeskHabits { "", tally });
        };
        sources.face.seed = 7;
        auto room = std::make_unique<PetRoomScreen>(controller, days, sources);
        EXPECT_TRUE(test::waitUntil([&] { return room->isLoaded(); }));
        return room;
    }
};

TEST(PetRoomScreen, OpensWithTheNeedsItFindsAndTheFoodsThePetFound)
{
    RoomRig rig;
    RoomNeeds needs;
    needs.full = 0.2;
    needs.clean = 0.1;
    // Dated at the clock's own time, so no time has passed for the levels to change before they
    // are read.
    needs.at = noon;
    const auto room = rig.open(1, needs);
    EXPECT_EQ(room->speech(), "A little peckish…");
    EXPECT_EQ(room->title(), "Marmalade's room");
    EXPECT_EQ(room->daysText(), "New here");
    EXPECT_EQ(room->foods(), (std::vector<std::string> { "apple", "cookie" })); // in the find table's order
    EXPECT_NE(room->model(), nullptr);
}

TEST(PetRoomScreen, ATreatFliesToThePetAndASecondWaitsForIt)
{
    RoomRig rig;
    const auto room = rig.open(3);
    room->open(PetRoomScreen::Panel::feed);
    room->feed(room::snacks[1], QPointF(60, 700));
    EXPECT_TRUE(room->isTossing());
    room->feed(room::snacks[0], QPointF(60, 700)); // while one flies: nothing
    // Already 2 of 3 with the treat still in the air: it is counted when thrown, not when it
    // lands. Had the second one been taken too, this would be 1.
    EXPECT_EQ(room->needs().treatsLeft(noon), 2);
    ASSERT_TRUE(test::waitUntil([&] { return !room->isTossing(); }, 3000));
    EXPECT_EQ(room->speech(), "Crunchy!");
    EXPECT_EQ(RoomNeeds::load(&rig.prefs.store()).treatsLeft(noon), 2);

    // Two more use up the day's three. Each flight must end before the next throw, or that throw
    // would be ignored.
    for (int i = 0; i < 2; ++i) {
        room->feed(room::snacks[3], QPointF(60, 700));
        ASSERT_TRUE(test::waitUntil([&] { return !room->isTossing(); }, 3000));
    }
    EXPECT_EQ(room->speech(), "Yum!");
    room->open(PetRoomScreen::Panel::feed);
    ASSERT_EQ(room->tiles().size(), 7u); // five treats and two finds
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(room->tiles()[i]->dim(), 0.4);
    // The whole needs are compared, so a refused treat may change neither the levels nor the
    // count.
    const RoomNeeds before = room->needs();
    room->feed(room::snacks[2], QPointF(60, 700));
    EXPECT_FALSE(room->isTossing());
    EXPECT_EQ(room->speech(), "That's today's treats. More tomorrow!");
    EXPECT_EQ(room->needs(), before);
}

TEST(PetRoomScreen, AFindIsSharedOnceADay)
{
    RoomRig rig;
    const auto room = rig.open(3);
    room->open(PetRoomScreen::Panel::feed);
    room->share("apple", QPointF(60, 700));
    ASSERT_TRUE(test::waitUntil([&] { return !room->isTossing(); }, 3000));
    EXPECT_EQ(room->speech(), "My own apple! I found that!");
    room->share("apple", QPointF(60, 700));
    EXPECT_EQ(room->speech(), "Had my apple today!");
    room->open(PetRoomScreen::Panel::feed);
    // The finds come after the five treats, so the apple is tile 5 and the cookie tile 6. The
    // cookie was not shared and keeps its own name.
    const Tile* apple = room->tiles()[5];
    EXPECT_EQ(apple->caption(), "Had today");
    EXPECT_EQ(apple->dim(), 0.35);
    EXPECT_EQ(room->tiles()[6]->caption(), "Cookie");
}

TEST(PetRoomScreen, EveryFourteenthStrokeGroomsAndBubblesStayFew)
{
    RoomRig rig;
    RoomNeeds needs;
    needs.clean = 0.5;
    needs.at = noon;
    const auto room = rig.open(3, needs);
    room->open(PetRoomScreen::Panel::groom);
    EXPECT_EQ(room->speech(), "Brush me! Drag over me.");
    const QPointF pet = room->petBox().center();
    // Thirteen strokes change nothing; the fourteenth adds 0.08, from 0.5 to 0.58, and stores it
    // as well.
    for (int i = 0; i < 13; ++i)
        room->brush(pet);
    EXPECT_DOUBLE_EQ(room->needs().at3(noon).clean, 0.5);
    room->brush(pet);
    EXPECT_NEAR(room->needs().at3(noon).clean, 0.58, 1e-9);
    EXPECT_NEAR(RoomNeeds::load(&rig.prefs.store()).clean, 0.58, 1e-9);
    // The clock stands still here, so no bubble grows old and only the limit of 40 keeps their
    // number down.
    for (int i = 0; i < 100; ++i)
        room->brush(pet + QPointF(i % 7, i % 5));
    EXPECT_EQ(room->bubbles().bubbles().size(), 40u);
    rig.clock.advance(1500);
    room->brush(pet);
    EXPECT_EQ(room->bubbles().bubbles().size(), 1u) << "the old ones have lived their time";
}

TEST(PetRoomScreen, ACleanPetIsSqueakyCleanOnlyOnce)
{
    RoomRig rig;
    RoomNeeds needs;
    needs.clean = 0.95;
    needs.at = noon;
    const auto room = rig.open(3, needs);
    room->open(PetRoomScreen::Panel::groom);
    for (int i = 0; i < 14; ++i)
        room->brush(room->petBox().center());
    EXPECT_EQ(room->speech(), "Squeaky clean!");
    // Opening the panel again puts the prompt back, so a second "Squeaky clean!" would show up in
    // the speech.
    room->open(PetRoomScreen::Panel::groom);
    for (int i = 0; i < 14; ++i)
        room->brush(room->petBox().center());
    EXPECT_EQ(room->speech(), "Brush me! Drag over me.");
}

TEST(PetRoomScreen, ANapLastsTillTappedOrTwentyFiveSeconds)
{
    RoomRig rig;
    const auto room = rig.open(3);
    room->nap();
    EXPECT_EQ(room->napUntil(), noon + 25'000);
    EXPECT_TRUE(room->isNapping());
    EXPECT_EQ(room->speech(), "Zzz…");
    room->wake();
    // Zero stands for no nap.
    EXPECT_EQ(room->napUntil(), 0);
    EXPECT_EQ(room->speech(), "Mm? I'm up.");
    EXPECT_EQ(room->panel(), PetRoomScreen::Panel::dock);
}

// The outfits' row at the panel's width: each locked outfit's hint shows whole on two
// lines at most, where "Dig out a friend's patch" took four, and the row stays in its sheet.
TEST(PetRoomScreen, EachOutfitsCaptionTakesTwoLinesAtMost)
{
    RoomRig rig;
    const auto room = rig.open(6);
    room->resize(420, 820);
    room->show();
    room->open(PetRoomScreen::Panel::dress);
    // Gives the shown screen time to lay out its tiles; their widths and caption lines mean
    // nothing before that.
    test::spinEvents(50);
    const std::vector<Tile*> tiles = room->tiles();
    ASSERT_EQ(tiles.size(), room::outfitTiles.size());
    EXPECT_EQ(tiles[4]->caption(), "Dig out a friend's patch");
    for (const Tile* tile : tiles) {
        EXPECT_LE(tile->captionLines(), 2) << tile->caption().toStdString() << " at " << tile->width() << " px";
        EXPECT_LE(tile->geometry().right(), tile->parentWidget()->width()) << tile->caption().toStdString();
        EXPECT_EQ(tile->height(), tiles.front()->height());
    }
}

TEST(PetRoomScreen, OutfitsAreEarnedWornAndToldToTheDesk)
{
    RoomRig rig;
    {
        // Six days is one short of the week the shades need. The block ends this room before a
        // second one opens on the same controller.
        const auto room = rig.open(6);
        room->open(PetRoomScreen::Panel::dress);
        const Tile* shades = room->tiles()[2];
        EXPECT_EQ(shades->glyph(), "🔒");
        EXPECT_EQ(shades->caption(), "A week together");
        room->choose(room::outfitTiles[2]);
        EXPECT_EQ(room->speech(), "A week together");
        EXPECT_TRUE(rig.told.empty());
        EXPECT_TRUE(room->tiles()[6]->isMarked()) << "nothing is worn yet";
    }
    const auto room = rig.open(7);
    room->open(PetRoomScreen::Panel::dress);
    EXPECT_EQ(room->tiles()[2]->caption(), "Shades");
    room->choose(room::outfitTiles[2]);
    EXPECT_EQ(rig.controller.config().outfit, "shades");
    EXPECT_EQ(room->speech(), "How do I look?");
    // Repeating a choice is not skipped, so three calls are expected: shades, shades again, then
    // the empty name for taking it off.
    room->choose(room::outfitTiles[2]); // worn already: told again
    room->choose(room::outfitTiles[6]);
    EXPECT_EQ(rig.controller.config().outfit, "");
    ASSERT_EQ(rig.told.size(), 3u);
    EXPECT_EQ(rig.told[0].first, "outfit");
    EXPECT_EQ(rig.told[0].second["outfit"].textOr("?"), "shades");
    EXPECT_EQ(rig.told[2].second["outfit"].textOr("?"), "");
    EXPECT_EQ(room->speech(), "How do I look?") << "taking it off says nothing";

    // The desk cannot be told: the panel goes back to what the desk still wears.
    rig.deskAnswers = false;
    room->choose(room::outfitTiles[0]);
    // The choice shows at once, before the desk has replied; the refusal then brings back the
    // empty outfit, the last one the desk accepted.
    EXPECT_EQ(rig.controller.config().outfit, "bow");
    ASSERT_TRUE(test::waitUntil([&] { return rig.controller.config().outfit.empty(); }));
    EXPECT_EQ(room->speech(), "Hmm, that didn't stick. Try again?");
}

}
}

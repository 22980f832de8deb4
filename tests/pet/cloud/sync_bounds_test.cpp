/*
 * Checks the limits on what sync takes in: which ids are accepted, and which time stamps and day
 * counts keep another copy of a pet out. Both tests are tables of plain calls with a fixed clock
 * and no server. The second runs the same memories twice, as a whole copy and merged into an
 * existing pet, because fewer parts count in a merge.
 */
#include "pet/cloud/sync_bounds.h"

#include "pet/core/clock_slack.h"
#include "pet/mind/pet_memory.h"
#include "tests/support/mind_fixtures.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(SyncBounds, PetAndDeviceIdsAreTheOnesThisProgramMakes)
{
    struct Case {
        std::string id;
        bool isPetId;
        bool isDeviceId;
    };
    // Only pet ids may have the "custom:" prefix, and something valid must follow it. The longest
    // length itself still passes. Control characters, spaces, dots alone, "/" and "?", and letters
    // outside ASCII are refused for both kinds.
    const Case cases[] = {
        { "cartoon", true, true },
        { "anime_shoujo", true, true },
        { "custom:1700000000000000-123456", true, false },
        { "custom:legacy", true, false },
        { "0f3a9c21be45d671", true, true },
        { "", false, false },
        { "..", false, false },
        { "custom:", false, false },
        { "custom:..", false, false },
        { std::string(20'000, 'a'), false, false },
        { std::string(syncbounds::longestId, 'a'), true, true },
        { "cart\x01oon", false, false },
        { "cartoon\n", false, false },
        { "a b", false, false },
        { "a/b", false, false },
        { "x?pageSize=1", false, false },
        { "k\xc3\xa4tzchen", false, false },
    };
    for (const Case& c : cases) {
        // Shortened so that the id of 20'000 characters does not fill the failure message.
        EXPECT_EQ(syncbounds::isPetId(c.id), c.isPetId) << c.id.substr(0, 80);
        EXPECT_EQ(syncbounds::isDeviceId(c.id), c.isDeviceId) << c.id.substr(0, 80);
    }
}

// What the server-side sync tests leave out: stamps of a copy that comes in whole or into a
// pet this computer has, the birth, and the clock's slack.
TEST(SyncBounds, NoStampThatWouldComeInMayLieBeyondTheClockAndItsSlack)
{
    // The limit is inclusive: a stamp at exactly now + clockSlackMs passes, and one a millisecond
    // later does not.
    const std::int64_t now = test::baseMs;
    const std::int64_t beyond = now + clockSlackMs + 1;
    // Into a pet this computer has, only the operations not yet taken in come.
    enum class Into { whole, ours };
    struct Case {
        const char* name;
        PetMemory theirs;
        std::int64_t bornMs;
        Into into;
        bool isRefused;
    };
    PetMemory withinSlack;
    withinSlack.log = { { 0, now + clockSlackMs, 1.0 } };
    withinSlack.atMs = now + clockSlackMs;
    PetMemory logAhead;
    logAhead.log = { { 0, beyond, 1.0 } };
    PetMemory clockAhead;
    clockAhead.atMs = beyond;
    PetMemory noteAhead;
    noteAhead.notes = { { beyond, 0, 0 } };
    PetMemory dayAhead;
    // Days are whole numbers, and the one that holds the stamp may still be today; the day after
    // it lies ahead for certain.
    dayAhead.days[PetMemory::localDay(beyond) + 1] = { 1 };
    PetMemory busyDay;
    // The counts add up to one more than the most a day may hold.
    busyDay.days[PetMemory::localDay(now)] = { PetMemory::mostMomentsADay, 1 };
    const Case cases[] = {
        { "within the slack", withinSlack, now + clockSlackMs, Into::whole, false },
        { "an operation beyond it", logAhead, 0, Into::whole, true },
        { "the memory's clock beyond it", clockAhead, 0, Into::whole, true },
        { "a note beyond it", noteAhead, 0, Into::whole, true },
        { "a day beyond it", dayAhead, 0, Into::whole, true },
        { "born beyond it", PetMemory {}, beyond, Into::whole, true },
        { "a day busier than a pet lives", busyDay, 0, Into::whole, true },
        { "a new operation beyond it, into ours", logAhead, 0, Into::ours, true },
        { "born beyond it, into ours", PetMemory {}, beyond, Into::ours, true },
        { "the memory's clock beyond it, into ours", clockAhead, 0, Into::ours, false },
        { "a note beyond it, into ours", noteAhead, 0, Into::ours, false },
        { "a day beyond it, into ours", dayAhead, 0, Into::ours, false },
        { "a day busier than a pet lives, into ours", busyDay, 0, Into::ours, false },
    };
    // An empty pet has taken in no operations, so all of theirs count as new and the full log is
    // passed as such. A null pointer instead means that the copy comes in whole.
    const PetMemory ours;
    for (const Case& c : cases) {
        EXPECT_EQ(syncbounds::refusalOf(c.theirs, c.bornMs, c.theirs.log, c.into == Into::ours ? &ours : nullptr, now)
                      .has_value(),
            c.isRefused)
            << c.name;
    }
    // An operation taken in before (none new) does not keep the pet out, however dated.
    EXPECT_EQ(syncbounds::refusalOf(logAhead, 0, {}, &ours, now), std::nullopt);
}

}
}

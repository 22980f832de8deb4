#include "server/write_admission.h"

#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

using namespace pemmo::server;

constexpr std::uint64_t mib = 1 << 20;

// A write's head as the admission sees it: of a user, or of a caller not signed in from `client`.
Request headOf(std::optional<std::string> user, const std::string& client = "192.0.2.1", std::size_t bodyBytes = 0)
{
    Request head;
    head.method = "PATCH";
    head.clientAddress = client;
    head.verifiedCaller = std::move(user);
    head.body.assign(bodyBytes, 'b');
    return head;
}

// Judged, and spent as the server does once its work has run; the status it got (200 when taken).
int written(WriteAdmission& admission, const Request& head, RoutePlan plan = { Work::write, mib, true })
{
    const auto refused = admission.judge(head, plan, head.body.size());
    if (refused)
        return refused->status;
    admission.spend(head, plan);
    return 200;
}

// The disk's free bytes as a test sets them, and a reserve of 64 MiB, whose floor is 16.
struct DiskRig {
    std::uint64_t freeBytes = 0;
    UsageLimits limits = [] {
        UsageLimits limits;
        limits.diskReserveBytes = 64 * mib;
        return limits;
    }();
    WriteAdmission admission { limits, std::filesystem::path("/data"), [this](const std::filesystem::path&) { return freeBytes; } };

    explicit DiskRig(std::uint64_t free)
        : freeBytes(free)
    {
    }
};

TEST(WriteAdmission, TheDiskReserveKeepsSignInNotesAndDeletesAndTheFloorSignInAndDeletes)
{
    const RoutePlan signIn { Work::write, 16 * 1024, false, DiskUse::signIn };
    const RoutePlan remove { Work::write, 0, true, DiskUse::frees };
    struct Case {
        const char* what;
        std::uint64_t freeBytes;
        std::size_t bodyBytes;
        RoutePlan plan;
        int status;
    };
    const Case cases[] = {
        { "a large write with room", 64 * mib, 1 * mib, { Work::write, mib, true }, 200 },
        { "a large write below the reserve", 32 * mib, 100'000, { Work::write, mib, true }, 507 },
        { "a note below the reserve", 32 * mib, 4'000, { Work::write, mib, true }, 200 },
        { "a note under the floor", 8 * mib, 4'000, { Work::write, mib, true }, 507 },
        { "a write without a body under the floor", 8 * mib, 0, { Work::write, 0, true }, 507 },
        { "a sign-in under the floor", 8 * mib, 2'000, signIn, 200 },
        { "a delete under the floor", 8 * mib, 0, remove, 200 },
        { "a delete on a full disk", 0, 0, remove, 200 },
    };
    for (const auto& c : cases) {
        DiskRig rig(c.freeBytes);
        EXPECT_EQ(written(rig.admission, headOf(c.plan.needsCaller ? std::optional<std::string>("ann") : std::nullopt, "192.0.2.1", c.bodyBytes), c.plan),
            c.status)
            << c.what;
    }
    // Where the server cannot see the store's disk, as with PostgreSQL, nothing is refused for it.
    UsageLimits limits;
    limits.diskReserveBytes = std::uint64_t { 1 } << 50;
    WriteAdmission blind(limits, std::nullopt, [](const std::filesystem::path&) { return std::uint64_t { 0 }; });
    EXPECT_EQ(written(blind, headOf("ann", "192.0.2.1", 1'000'000)), 200);
}

// A disk written fast is looked at again once a mebibyte has been promised, not only
// every second: it passes its reserve by no more than that.
TEST(WriteAdmission, LooksAtTheDiskAgainOnceAMebibyteWasPromised)
{
    DiskRig rig(64 * mib);
    EXPECT_EQ(written(rig.admission, headOf("ann", "192.0.2.1", 600'000)), 200);
    rig.freeBytes = 32 * mib;
    EXPECT_EQ(written(rig.admission, headOf("ann", "192.0.2.1", 600'000)), 507);
}

// Below the reserve (64 MiB, its floor 16) everyone's small writes take 384 KiB a minute
// of it, and one user's 48 KiB, so a few users cannot write the disk down to its floor.
TEST(WriteAdmission, SmallWritesBelowTheReserveAreBoundedPerUserAndInAll)
{
    DiskRig rig(32 * mib);
    int taken = 0;
    while (taken < 100 && written(rig.admission, headOf("ann", "192.0.2.1", 4096)) == 200)
        ++taken;
    EXPECT_EQ(taken, 12) << "ann's 48 KiB";
    const auto refused = rig.admission.judge(headOf("ann", "192.0.2.1", 4096), { Work::write, mib, true }, 4096);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 507);
    ASSERT_EQ(refused->headers.size(), 1u);
    EXPECT_EQ(refused->headers[0].first, "Retry-After");
    EXPECT_GT(std::stoi(refused->headers[0].second), 0);

    for (int user = 0; user < 7; ++user) {
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(written(rig.admission, headOf("user" + std::to_string(user), "192.0.2.1", 4096)), 200) << user << " " << i;
    }
    EXPECT_EQ(written(rig.admission, headOf("last", "192.0.2.1", 4096)), 507) << "everyone's 384 KiB are written";
    EXPECT_EQ(written(rig.admission, headOf(std::nullopt, "192.0.2.9", 2'000), { Work::write, 16 * 1024, false, DiskUse::signIn }), 200)
        << "sign-in still";
}

// A write spends the budget from its head, whether its body ever comes or not; the server
// gives it back when it kept the write from running, and a commit's further documents
// cost a write each once it has run.
TEST(WriteAdmission, AWriteSpendsTheBudgetFromItsHeadAndIsGivenItBackWhenNotRun)
{
    UsageLimits limits;
    limits.writesPerMinute = 10;
    limits.writeBytesPerMinute = 1 << 20;
    WriteAdmission admission(limits, std::nullopt);
    const RoutePlan plan { Work::write, mib, true };
    for (int i = 0; i < 10; ++i)
        ASSERT_FALSE(admission.judge(headOf("ann"), plan, 100)) << i;
    const auto refused = admission.judge(headOf("ann"), plan, 100);
    ASSERT_TRUE(refused) << "ten heads whose bodies never came spent the ten writes";
    EXPECT_EQ(refused->status, 429);
    admission.giveBack(headOf("ann"), plan, 100, 0, 1);
    EXPECT_FALSE(admission.judge(headOf("ann"), plan, 100)) << "a write the server did not run is given back";
    EXPECT_TRUE(admission.judge(headOf("ann"), plan, 100));
    EXPECT_EQ(written(admission, headOf("bo")), 200) << "another user";

    EXPECT_FALSE(admission.judge(headOf("cy"), plan, 700'000));
    EXPECT_TRUE(admission.judge(headOf("cy"), plan, 700'000)) << "past the mebibyte a minute";
    admission.giveBack(headOf("cy"), plan, 700'000, 100'000, 0);
    EXPECT_FALSE(admission.judge(headOf("cy"), plan, 700'000)) << "a chunked body given back what it did not take";
    admission.spendDocuments("dee", 9);
    EXPECT_EQ(written(admission, headOf("dee")), 200) << "the tenth";
    EXPECT_EQ(written(admission, headOf("dee")), 429);
}

// A chunked body is charged at its head the route's most, or a minute's bytes when that is
// less; what it did not take is given back only of what it was charged.
TEST(WriteAdmission, AChunkedBodyIsGivenBackNoMoreThanItWasCharged)
{
    UsageLimits limits;
    limits.writesPerMinute = 10;
    limits.writeBytesPerMinute = 1000;
    WriteAdmission admission(limits, std::nullopt);
    const RoutePlan plan { Work::write, mib, true };
    ASSERT_FALSE(admission.judge(headOf("ann"), plan, mib)) << "a full budget takes any body, for a minute's bytes";
    admission.giveBack(headOf("ann"), plan, mib, 600, 0);
    EXPECT_TRUE(admission.judge(headOf("ann"), plan, 900)) << "600 bytes of the minute's 1000 stay spent";
}

// Writes of callers not signed in, a number a minute (here 2) of one address, an IPv6
// /56 four times as many and a /48 eight times: spreading over a prefix's /64s gains little.
TEST(WriteAdmission, CallersNotSignedInWriteAFewTimesAMinuteFromAnAddressOrPrefix)
{
    UsageLimits limits;
    limits.addressWritesPerMinute = 2;
    WriteAdmission admission(limits, std::nullopt);
    const RoutePlan plan { Work::write, 16 * 1024, false, DiskUse::signIn };
    const auto taken = [&](const std::string& client) {
        int count = 0;
        while (count < 100 && written(admission, headOf(std::nullopt, client), plan) == 200)
            ++count;
        return count;
    };
    EXPECT_EQ(taken("192.0.2.1"), 2);
    EXPECT_EQ(taken("192.0.2.2"), 2) << "another address";
    // /64s of one /56: four addresses' worth between them.
    EXPECT_EQ(taken("2001:db8:0:100::/64") + taken("2001:db8:0:101::/64") + taken("2001:db8:0:102::/64")
            + taken("2001:db8:0:103::/64") + taken("2001:db8:0:104::/64"),
        8);
    // Other /56s of the same /48: eight in all.
    int inPrefix = 0;
    for (int site = 2; site < 10; ++site)
        inPrefix += taken("2001:db8:0:" + std::to_string(site) + "00::/64");
    EXPECT_EQ(inPrefix, 8);
    EXPECT_EQ(taken("2001:db8:1::/64"), 2) << "another /48";
    EXPECT_EQ(written(admission, headOf("ann", "192.0.2.1")), 200) << "a signed-in user writes on its own budget";
}

}
}

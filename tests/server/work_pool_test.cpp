/*
 * Checks how a pool divides its workers and its queue between parties, here "ann" and "bo". Each
 * test starts with a job that blocks inside its worker, posts more behind it, then lets it go and
 * compares the order in which the jobs ran. Promises mark the moments that matter, so no test
 * sleeps.
 */
#include "server/work_pool.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

namespace pemmo::test {
namespace {

using server::WorkPool;

// Jobs that record their order; a holding one runs until it is let go.
struct Recorder {
    std::promise<void> held;
    std::promise<void> letGo;
    std::shared_future<void> released { letGo.get_future().share() };
    std::mutex mutex;
    std::vector<std::string> ran;
    std::promise<void> allRan;
    std::size_t expected = 0;

    WorkPool::Job job(std::string name, bool holds = false)
    {
        return [this, name = std::move(name), holds](bool) {
            if (holds) {
                // A promise can be set once, so a recorder serves one holding job.
                held.set_value();
                released.wait();
            }
            const std::lock_guard lock(mutex);
            ran.push_back(name);
            // Only the job that reaches exactly this count signals, so `expected` must be set
            // before the first post.
            if (ran.size() == expected)
                allRan.set_value();
        };
    }
};

TEST(WorkPool, PartiesTakeTurnsAndOneRunsAtMostItsShare)
{
    WorkPool pool(1, 100, std::chrono::seconds(10), { 1, 3 });
    Recorder recorder;
    recorder.expected = 5;
    auto done = recorder.allRan.get_future();
    ASSERT_TRUE(pool.post("ann", recorder.job("ann 1", true)));
    // "ann 1" must be running before the others are posted, or it would take up one of ann's three
    // waiting places.
    recorder.held.get_future().wait();
    for (const char* name : { "ann 2", "ann 3", "ann 4" })
        ASSERT_TRUE(pool.post("ann", recorder.job(name)));
    EXPECT_FALSE(pool.post("ann", recorder.job("ann 5"))) << "past the share of the queue one party may hold";
    ASSERT_TRUE(pool.post("bo", recorder.job("bo 1")));
    recorder.letGo.set_value();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // "bo 1" was posted last but runs second, because the turn passes to the other party before
    // ann's waiting jobs go on.
    EXPECT_EQ(recorder.ran, (std::vector<std::string> { "ann 1", "bo 1", "ann 2", "ann 3", "ann 4" }));
}

TEST(WorkPool, APartyRunsNoMoreAtOnceThanItsShareWhileOthersUseTheRest)
{
    WorkPool pool(3, 100, std::chrono::seconds(10), { 1, 10 });
    Recorder recorder;
    recorder.expected = 2;
    auto done = recorder.allRan.get_future();
    ASSERT_TRUE(pool.post("ann", recorder.job("ann 1", true)));
    recorder.held.get_future().wait();
    ASSERT_TRUE(pool.post("ann", recorder.job("ann 2")));
    // Bo's job runs on a thread of its own while Ann's second waits for her first.
    std::promise<void> boRan;
    ASSERT_TRUE(pool.post("bo", [&](bool) { boRan.set_value(); }));
    ASSERT_EQ(boRan.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    {
        // "ann 2" was posted before bo's job, so without the share it could have started by now.
        const std::lock_guard lock(recorder.mutex);
        EXPECT_TRUE(recorder.ran.empty()) << "Ann's second ran beside her first";
    }
    recorder.letGo.set_value();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(recorder.ran, (std::vector<std::string> { "ann 1", "ann 2" }));
}

}
}

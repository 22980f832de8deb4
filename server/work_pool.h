#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pemmo::server {

// Threads that run requests' database work away from the network threads, behind a
// bounded queue: when it is full new work is refused at once (the caller answers 503)
// instead of queueing without bound, and work that waited past its limit is told so
// instead of being run late. The queue takes turns between the parties that fill it
// (a user, or the address of a caller not signed in): one party's many jobs wait behind
// each other rather than before everyone else's, one party runs at most a few at once
// and holds at most a share of the queue.
class WorkPool {
public:
    // `inTime` is false when the job waited longer than the pool's limit; it must then
    // only answer that the server is busy.
    using Job = std::function<void(bool inTime)>;

    // Jobs of one party running at once, and waiting.
    struct Shares {
        std::size_t running;
        std::size_t queued;
    };

    WorkPool(int threads, std::size_t maxQueued, std::chrono::milliseconds maxWait, Shares shares);
    // Drops what is queued and joins the threads once their jobs are done.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // False, without running it, when the queue or the party's share of it is full.
    [[nodiscard]] bool post(const std::string& party, Job job);

private:
    struct Queued {
        Job job;
        std::chrono::steady_clock::time_point at;
    };
    // One party's jobs; it is in the turns while it has a job waiting and room to run it.
    struct Lane {
        std::deque<Queued> waiting;
        std::size_t running = 0;
        bool inTurns = false;
    };
    void run();
    // Puts the party in the turns again when it may run its next job.
    void takeTurn(const std::string& party, Lane& lane);

    const std::size_t m_maxQueued;
    const std::chrono::milliseconds m_maxWait;
    const Shares m_shares;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::unordered_map<std::string, Lane> m_lanes;
    std::deque<std::string> m_turns;
    std::size_t m_queued = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}

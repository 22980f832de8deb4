#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pemmo::server {

// Threads that run requests' database work away from the network threads, behind a
// bounded queue: when it is full new work is refused at once (the caller answers 503)
// instead of queueing without bound, and work that waited past its limit is told so
// instead of being run late.
class WorkPool {
public:
    // `inTime` is false when the job waited longer than the pool's limit; it must then
    // only answer that the server is busy.
    using Job = std::function<void(bool inTime)>;

    WorkPool(int threads, std::size_t maxQueued, std::chrono::milliseconds maxWait);
    // Drops what is queued and joins the threads once their jobs are done.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // False, without running it, when the queue is full.
    [[nodiscard]] bool post(Job job);

private:
    struct Queued {
        Job job;
        std::chrono::steady_clock::time_point at;
    };
    void run();

    const std::size_t m_maxQueued;
    const std::chrono::milliseconds m_maxWait;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Queued> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}

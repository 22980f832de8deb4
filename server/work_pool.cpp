/*
 * Jobs wait in one lane per party, and a queue of party names decides whose lane a thread takes
 * from next. post() fills a lane, run() takes one job from the lane at the front, and takeTurn()
 * puts a party at the back while it may run another. The mutex guards lanes, turns and counts, and
 * is released while a job runs.
 */
#include "server/work_pool.h"

namespace pemmo::server {

WorkPool::WorkPool(int threads, std::size_t maxQueued, std::chrono::milliseconds maxWait, Shares shares)
    : m_maxQueued(maxQueued)
    , m_maxWait(maxWait)
    , m_shares(shares)
{
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { run(); });
}

WorkPool::~WorkPool()
{
    // Outlives the lock and the joins, so the dropped jobs are destroyed outside the mutex.
    std::unordered_map<std::string, Lane> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_lanes);
        m_turns.clear();
    }
    m_ready.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

bool WorkPool::post(const std::string& party, Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping || m_queued >= m_maxQueued)
            return false;
        Lane& lane = m_lanes[party];
        if (lane.waiting.size() >= m_shares.queued) {
            // Only with a share of zero: the lane was just made by the lookup, and no job's end
            // would ever erase it.
            if (lane.running == 0 && lane.waiting.empty())
                m_lanes.erase(party);
            return false;
        }
        lane.waiting.push_back({ std::move(job), std::chrono::steady_clock::now() });
        ++m_queued;
        takeTurn(party, lane);
    }
    m_ready.notify_one();
    return true;
}

void WorkPool::takeTurn(const std::string& party, Lane& lane)
{
    // A party stands in the turns once, however much it posts. After A, A, A, B the turns are A,
    // B; taking A's first job makes them B, A, so B runs before A's second.
    if (lane.inTurns || lane.waiting.empty() || lane.running >= m_shares.running)
        return;
    lane.inTurns = true;
    m_turns.push_back(party);
}

void WorkPool::run()
{
    for (;;) {
        Queued next;
        std::string party;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_turns.empty(); });
            if (m_stopping)
                return;
            party = std::move(m_turns.front());
            m_turns.pop_front();
            Lane& lane = m_lanes.at(party);
            lane.inTurns = false;
            next = std::move(lane.waiting.front());
            lane.waiting.pop_front();
            --m_queued;
            ++lane.running;
            // Its next job waits for the others' turns.
            takeTurn(party, lane);
        }
        next.job(std::chrono::steady_clock::now() - next.at <= m_maxWait);
        {
            const std::lock_guard lock(m_mutex);
            const auto found = m_lanes.find(party);
            // The destructor has taken the lanes away while this job ran.
            if (found == m_lanes.end())
                continue;
            Lane& lane = found->second;
            --lane.running;
            if (lane.running == 0 && lane.waiting.empty())
                m_lanes.erase(found);
            else
                takeTurn(party, lane);
        }
        m_ready.notify_one();
    }
}

}

#include "server/work_pool.h"

namespace pemmo::server {

WorkPool::WorkPool(int threads, std::size_t maxQueued, std::chrono::milliseconds maxWait)
    : m_maxQueued(maxQueued)
    , m_maxWait(maxWait)
{
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { run(); });
}

WorkPool::~WorkPool()
{
    std::deque<Queued> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_queue);
    }
    m_ready.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

bool WorkPool::post(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping || m_queue.size() >= m_maxQueued)
            return false;
        m_queue.push_back({ std::move(job), std::chrono::steady_clock::now() });
    }
    m_ready.notify_one();
    return true;
}

void WorkPool::run()
{
    for (;;) {
        Queued next;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        next.job(std::chrono::steady_clock::now() - next.at <= m_maxWait);
    }
}

}

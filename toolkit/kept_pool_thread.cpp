/*
 * Hands one job at a time from a caller to a long-running loop on a pool thread. One mutex guards
 * the shared state and one condition variable carries every wake-up: m_work set means a job is
 * pending, cleared means it is finished, and m_serving tells the destructor whether the loop still
 * runs.
 */
#include "toolkit/kept_pool_thread.h"

#include <QThread>
#include <QThreadPool>

#include <utility>

namespace pemmo {

KeptPoolThread::~KeptPoolThread()
{
    std::unique_lock lock(m_mutex);
    m_quit = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_serving; });
}

void KeptPoolThread::run(const std::function<void()>& work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    // This also covers work that calls run() itself: on the kept thread, waiting below would be
    // waiting for itself for ever.
    if (!pool || pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    std::unique_lock lock(m_mutex);
    if (!m_serving) {
        m_serving = true;
        // A reserved thread starts at once, however busy the pool is.
        pool->reserveThread();
        pool->startOnReservedThread([this] { serve(); });
    }
    m_work = &work;
    m_failure = nullptr;
    // Told with the lock let go, so the woken thread does not wake only to wait for it.
    lock.unlock();
    m_changed.notify_all();
    lock.lock();
    m_changed.wait(lock, [this] { return m_work == nullptr; });
    if (std::exception_ptr failure = std::exchange(m_failure, nullptr))
        std::rethrow_exception(failure);
}

void KeptPoolThread::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_work != nullptr || m_quit; });
        if (const std::function<void()>* work = m_work) {
            std::exception_ptr failure;
            lock.unlock();
            try {
                (*work)();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            m_failure = failure;
            m_work = nullptr;
            lock.unlock();
            m_changed.notify_all();
            lock.lock();
            continue;
        }
        m_serving = false;
        // Notified under the lock: once the destructor can see m_serving false, it may go on to
        // destroy m_changed.
        m_changed.notify_all();
        return;
    }
}

}

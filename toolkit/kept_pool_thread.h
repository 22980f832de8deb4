#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

namespace pemmo {

// One thread of Qt's global pool kept for one owner's work, handed each job and waited for.
// Painting from a pool thread keeps the raster engine from splitting large blends over
// the pool; painting always from the same one keeps that thread's caches (Qt's fonts, which
// it keeps per thread, and the processor's) warm, where a job handed to the pool lands on
// whichever of its threads waited longest. The thread is taken on the first job and given
// back when the owner goes.
class KeptPoolThread {
public:
    KeptPoolThread() = default;
    ~KeptPoolThread();
    KeptPoolThread(const KeptPoolThread&) = delete;
    KeptPoolThread& operator=(const KeptPoolThread&) = delete;

    // Runs `work` on the kept thread and waits for it; in place when called on a pool
    // thread. An exception in `work` reaches the caller. One caller at a time.
    void run(const std::function<void()>& work);

private:
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::function<void()>* m_work = nullptr;
    std::exception_ptr m_failure;
    bool m_serving = false;
    bool m_quit = false;
};

}

#include "toolkit/exit_flush.h"

#include <QtGlobal>

#include <cstdlib>
#include <utility>

namespace pemmo {

namespace {

// Only the exit handler reads it; a function-level static could not be set from here.
std::function<void()> g_flush;

void flushOnExit()
{
    if (!g_flush)
        return;
    const std::function<void()> flush = std::exchange(g_flush, nullptr);
    qWarning("The program is ending without its shutdown; its records are written on the way out");
    flush();
}

}

ExitFlush::ExitFlush(std::function<void()> flush)
{
    Q_ASSERT(!g_flush);
    static const bool registered = std::atexit(flushOnExit) == 0;
    if (registered)
        g_flush = std::move(flush);
}

ExitFlush::~ExitFlush()
{
    g_flush = nullptr;
}

}

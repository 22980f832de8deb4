/*
 * Sends exceptions that escape Qt's event dispatch to one replaceable hook shared by the whole
 * process.
 */
#include "pet/app/guarded_application.h"

#include "toolkit/stack_trace.h"

#include <utility>

namespace pemmo {

namespace {

GuardedApplication::EscapeHook g_escapeHook;

}

void reportEscaped(const std::string& error)
{
    // With no hook set the error is dropped, and dispatchGuarded() still returns false.
    if (!g_escapeHook)
        return;
    // The hook must not bring down the dispatch it guards.
    try {
        g_escapeHook(error, currentStack(2));
    } catch (...) {
    }
}

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    return dispatchGuarded([&] { return QApplication::notify(receiver, event); });
}

GuardedApplication::EscapeHook GuardedApplication::setEscapeHook(EscapeHook hook)
{
    // Handing back the old hook lets a caller restore it later.
    return std::exchange(g_escapeHook, std::move(hook));
}

}

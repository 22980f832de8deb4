#include "pet/app/guarded_application.h"

#include "toolkit/stack_trace.h"

#include <exception>
#include <utility>

namespace pemmo {

namespace {

GuardedApplication::EscapeHook g_escapeHook;

void escaped(const std::string& error)
{
    if (!g_escapeHook)
        return;
    // The hook must not bring down the dispatch it guards.
    try {
        g_escapeHook(error, currentStack(2));
    } catch (...) {
    }
}

}

bool dispatchGuarded(const std::function<bool()>& dispatch)
{
    try {
        return dispatch();
    } catch (const std::exception& error) {
        escaped(error.what());
    } catch (...) {
        escaped("an exception that is not a std::exception");
    }
    return false;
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
    return std::exchange(g_escapeHook, std::move(hook));
}

}

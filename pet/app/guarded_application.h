#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <string>

namespace pemmo {

// Hands an exception that escaped a dispatch (its message) to the escape hook, with the
// stack where it was caught.
void reportEscaped(const std::string& error);

// Runs one event dispatch; an exception escaping it goes to the escape hook instead of
// ending the program, and the event counts as not handled. A template, not a
// std::function: every event passes here, and its call should allocate nothing.
template <typename Dispatch>
bool dispatchGuarded(Dispatch&& dispatch)
{
    try {
        return dispatch();
    } catch (const std::exception& error) {
        reportEscaped(error.what());
    } catch (...) {
        reportEscaped("an exception that is not a std::exception");
    }
    return false;
}

// The application object of every Pemmo program: event handlers, timers and channel
// handlers all run inside its dispatch, so nothing they throw ends the program.
// It lives in the shared library so the program and the library share one hook.
class GuardedApplication : public QApplication {
public:
    using EscapeHook = std::function<void(const std::string& error, const std::string& stack)>;

    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Sets the hook for escaped exceptions and returns the one it replaces.
    static EscapeHook setEscapeHook(EscapeHook hook);
};

}

#pragma once

#include <QApplication>
#include <functional>
#include <string>

namespace pemmo {

// Runs one event dispatch; an exception escaping it goes to the escape hook (with
// the stack where it was caught) instead of ending the program, and the event
// counts as not handled.
bool dispatchGuarded(const std::function<bool()>& dispatch);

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

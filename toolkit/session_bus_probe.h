#pragma once

#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

// Whether a D-Bus bus answers, asked before anything may wait on it: a bus that accepts
// connections and never answers (a stopped or broken daemon, or someone's stub) would
// hold the caller for libdbus's 25 seconds on every call, the first show of a window
// among them (the toolkit's accessibility bridge asks the session bus).
namespace bus_probe {

enum class Answer : std::uint8_t {
    // It said hello back.
    answers,
    // Connected but silent past the limit, or it hung up halfway: callers would wait.
    silent,
    // Nothing listens at the address, or there is no address we can try: libdbus finds
    // that out at once by itself.
    unreachable,
};

// Says hello to the bus at a D-Bus address ("unix:path=...", "unix:abstract=...", several
// separated by ';', tried in turn), on a thread of its own that waits at most `limitMs`
// for the bus to answer.
[[nodiscard]] std::future<Answer> ask(std::string_view address, int limitMs);
// The same for the accessibility bus the toolkit's bridge goes to when the environment
// names none: the one the X display names on its root window, else the one the desktop's
// service (org.a11y.Bus) on the session bus at `sessionAddress` gives out, found and asked
// within the one limit. Unreachable when neither names one, or the session bus does not
// answer (the bridge then goes nowhere).
[[nodiscard]] std::future<Answer> askAccessibility(std::string_view sessionAddress, int limitMs);

// The environment variables that name the session bus and the accessibility bus.
inline constexpr const char* sessionVariable = "DBUS_SESSION_BUS_ADDRESS";
inline constexpr const char* accessibilityVariable = "AT_SPI_BUS_ADDRESS";
// An address libdbus refuses at once, without trying to start a bus of its own.
inline constexpr const char* noBus = "disabled:";

// The buses a program of ours would use (the session bus, and the accessibility bus the
// environment or else the desktop names), asked from the moment it is made, while the
// program starts.
class StartProbe {
public:
    // A live daemon answers in a few milliseconds, even on a busy machine.
    static constexpr int limitMs = 1000;

    explicit StartProbe(int limitMs = StartProbe::limitMs);

    // Waits for the answers, until the limit or until `stopping` says the program ends,
    // and points this process away from every bus that did not answer, so that no
    // library of it waits on that bus; says so once in the log, for `program`. Call
    // it before anything may use a bus.
    void settle(const char* program, const std::function<bool()>& stopping = {});

private:
    struct Asked {
        // Named as none when the bus does not answer.
        const char* variable;
        // The bus, as the log names it.
        std::string where;
        std::future<Answer> answer;
    };
    int m_limitMs;
    QElapsedTimer m_started;
    std::vector<Asked> m_asked;
};

}

}

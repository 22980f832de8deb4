#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

namespace pemmo {

class Clock;
class DeskSenses;
class HostSettings;

// Whether the desk window shows the pet, and the call check behind it. Three sources
// decide, read afresh on every apply(): the lasting "hidden" switch (which wins), a
// "hidden until" time, and a call while hiding during calls is on.
class DeskVisibility : public QObject {
    Q_OBJECT
public:
    // What showing and hiding does to the window and the desk.
    struct Stage {
        std::function<void()> orderFront;
        std::function<void()> orderOut;
        std::function<void(bool isShown)> tellShown;
    };

    DeskVisibility(HostSettings& settings, DeskSenses& senses, const Clock& clock, Stage stage, QObject* parent = nullptr);

    // Starts the call check every 2 s; a pet that was hidden at the last quit is
    // ordered out on the next turn of the event loop (the desk hears "shown" false once).
    void start();

    // What the window and the desk were last told.
    bool isShown() const { return m_shown; }
    bool isInCall() const { return m_inCall; }
    bool isHiddenForCall() const { return m_hiddenForCall; }
    // Hidden by the user, now or until a later time; a call does not count.
    bool isHiddenByUser() const;

    // Shows or hides the window as the three sources say; tells the desk only on a change.
    void apply();
    // Looks for a call, then applies.
    void checkCall();
    // Hidden by the user: shown again, and every hide cleared. Otherwise hidden until shown again.
    void toggleHidden();
    // The user asked for the pet (the status menu's "Fetch", starting the program again):
    // a pet the user hid, now or until later, shows again; one hidden for a call stays
    // hidden until the call ends.
    void fetch();
    // Hides until that time (ms since 1970), or until shown again when it is 0.
    void hideUntil(std::int64_t untilMs);

    // How long until the pending re-check of a "hidden until" time; none when none is due.
    std::optional<int> recheckInMs() const;

    static constexpr int callCheckMs = 2000;

private:
    double nowSeconds() const;

    HostSettings& m_settings;
    DeskSenses& m_senses;
    const Clock& m_clock;
    Stage m_stage;
    QTimer m_callTimer;
    // One timer, re-armed by every apply(), for the end of a "hidden until".
    QTimer m_recheck;
    bool m_shown = true;
    bool m_inCall = false;
    bool m_hiddenForCall = false;
};

}

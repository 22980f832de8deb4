#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace pemmo {

class Clock;

// How often the desk pet steps: when its next visible change is due, at most at the
// display's rate while something moves, 18 times a second while it is still and awake and
// 5 while it sleeps; and not at all while its window is hidden or it is away.
enum class Pace : std::uint8_t { stopped, ticker, awake, asleep };

enum class Force : std::uint8_t { no, yes };

namespace desk_pace {

// The still life's caps: the sway and the breath read as smooth at these rates.
inline constexpr double awakeHz = 18;
inline constexpr double asleepHz = 5;
// The longest a still pet sleeps between steps. Its face tells when its next blink, glance,
// gesture, fidget, line or sleep bubble is due and the drawing when it moves a point; what
// tells nothing (the mind's slow drift, the hours of the night and the calendar) shows at
// the next step, this long after at most.
inline constexpr double awakeLongestS = 1.0;
inline constexpr double asleepLongestS = 30.0;
// The longest wait while something moves: the motion is stepped at least this often.
inline constexpr double movingLongestS = 0.05;
// The display rate assumed when the screen does not tell its own.
inline constexpr double defaultRefreshHz = 60;

[[nodiscard]] Pace paceFor(bool stopped, bool moving, bool asleep);
// Microseconds between steps: round(1e6 / hz), the display's rate for the ticker; 0 when stopped.
[[nodiscard]] std::int64_t periodUs(Pace pace, double refreshHz);
// The longest wait of a running pace, microseconds (never below its period); 0 when stopped.
[[nodiscard]] std::int64_t longestUs(Pace pace, double refreshHz);
// The wait before the pet's next step, for a change due in `dueS`: no shorter than the
// pace's period and no longer than its longest wait.
[[nodiscard]] std::int64_t waitUs(Pace pace, double refreshHz, double dueS);
// When a step may come to show an act from outside the steps made at `nowUs`: one display
// frame later, so that what the act started has begun to move, and no sooner than a period
// after the last step at `lastUs`, so that acts in a row keep to the pace's cap.
[[nodiscard]] std::int64_t promptUs(Pace pace, double refreshHz, std::int64_t nowUs, std::int64_t lastUs);
// The next step's deadline after one at `deadlineUs`: one period on, or one period from now
// when the loop fell a whole period behind (a stall is not made up with a burst of steps).
[[nodiscard]] std::int64_t nextDeadlineUs(std::int64_t deadlineUs, std::int64_t periodUs, std::int64_t nowUs);
// The timer's wait in whole milliseconds, rounded up, so a step never comes early.
[[nodiscard]] int waitMs(std::int64_t deadlineUs, std::int64_t nowUs);

}

// Runs the desk's step at the current pace. The waits follow deadlines on a steady clock,
// so the steps keep their period on average even though the timer counts milliseconds.
class DeskPacer : public QObject {
    Q_OBJECT
public:
    DeskPacer(const Clock& clock, std::function<void()> step, QObject* parent = nullptr);

    // Switches to `pace`; the same pace again changes nothing unless forced.
    void setPace(Pace pace, Force force = Force::no);
    [[nodiscard]] Pace pace() const { return m_pace; }
    // When the next step is due on the clock's steady time, microseconds.
    [[nodiscard]] std::int64_t deadlineUs() const { return m_deadlineUs; }
    // The display's refresh rate, for the ticker.
    void setRefreshHz(double hz);
    // One frame of the display, microseconds.
    [[nodiscard]] std::int64_t frameUs() const { return desk_pace::periodUs(Pace::ticker, m_refreshHz); }
    // A step ended, and the pet's next visible change is due in `seconds`: the next step
    // comes then (see desk_pace::waitUs); while moving, one due within a period keeps the
    // ticker's beat. Changes nothing while stopped.
    void wakeIn(double seconds);
    // Something outside the step changed the pet: the next step shows it within a frame
    // (see desk_pace::promptUs), never later than it was due.
    void hurry();

private:
    void fire();
    void arm();

    const Clock& m_clock;
    std::function<void()> m_step;
    QTimer m_timer;
    Pace m_pace = Pace::stopped;
    double m_refreshHz = desk_pace::defaultRefreshHz;
    std::int64_t m_periodUs = 0;
    std::int64_t m_deadlineUs = 0;
    // When the last step was made, on the steady clock.
    std::int64_t m_lastStepUs = 0;
};

}

#pragma once

#include "host/senses/calendar_event.h"

#include <QObject>
#include <QThread>
#include <functional>
#include <vector>

namespace pemmo {

// The next meeting from the user's calendars, when the user has turned meetings on.
// The calendars are read on a thread of their own, so a slow calendar server or a
// calendar of endless repeats never holds the pet's frames (and by sources that end a
// read at once when cancelled, so none holds the pet's end); every answer comes later,
// on the thread that asked. One read runs at a time: questions that come meanwhile
// wait for the next read, which answers them all. Nothing is cached: every read asks
// the settings and the calendars afresh.
class DeskCalendar final : public QObject {
    Q_OBJECT
public:
    // `meetingsOn` reads the host setting `deskMeetings`, and `readSettings` (may be
    // empty) whatever else the sources take from the settings; both run on this thread,
    // where the settings change. The sources are borrowed and used on the calendar's
    // own thread only.
    DeskCalendar(std::function<bool()> meetingsOn, std::vector<CalendarSource*> sources, std::function<void()> readSettings = {},
        QObject* parent = nullptr);
    // Cancels the sources, then waits for a read under way to end.
    ~DeskCalendar() override;

    // At least one calendar can be read.
    void access(std::function<void(bool readable)> answer);
    // The start of the earliest meeting within 30 minutes, ms since 1970; 0 for none,
    // while meetings are off, or when no calendar can be read.
    void nextStartMs(std::int64_t nowMs, std::function<void(std::int64_t startMs)> answer);

private:
    struct Question {
        // Nothing for a question of access.
        std::optional<std::int64_t> nowMs;
        std::function<void(bool readable, std::int64_t startMs)> answer;
    };
    struct Read {
        bool readable = false;
        std::vector<CalendarEvent> events;
    };

    void ask(Question question);
    void readNext();
    // On the calendar's thread: every source over the span.
    Read read(std::int64_t fromMs, std::int64_t toMs) const;

    std::function<bool()> m_meetingsOn;
    std::vector<CalendarSource*> m_sources;
    std::function<void()> m_readSettings;
    std::vector<Question> m_waiting;
    bool m_isReading = false;
    QThread m_thread;
    // Lives on the calendar's thread: what is posted to it runs there.
    QObject* m_reader = nullptr;
};

}

/*
 * Gathers calendar questions on the asking thread and answers them from a read on a second thread.
 * ask() queues a question, readNext() takes the whole queue and posts read() to m_reader, and the
 * result is posted back to this object, which works out each answer and then looks for questions
 * that came meanwhile. The queue and m_isReading are touched on the asking thread alone, so they
 * need no lock.
 */
#include "host/senses/desk_calendar.h"

#include "toolkit/post_later.h"

#include <algorithm>

namespace pemmo {

DeskCalendar::DeskCalendar(
    std::function<bool()> meetingsOn, std::vector<CalendarSource*> sources, std::function<void()> readSettings, QObject* parent)
    : QObject(parent)
    , m_meetingsOn(std::move(meetingsOn))
    , m_sources(std::move(sources))
    , m_readSettings(std::move(readSettings))
    , m_reader(new QObject)
{
    m_thread.setObjectName(QStringLiteral("calendar"));
    // The reader is made without a parent because Qt does not move an object that has one to
    // another thread.
    m_reader->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
}

DeskCalendar::~DeskCalendar()
{
    // A read under way ends at once, so no calendar holds up the pet's end.
    for (CalendarSource* source : m_sources)
        source->cancel();
    // quit() takes effect once the running read has returned; wait() then keeps the members that
    // read() uses alive until the thread has ended.
    m_thread.quit();
    m_thread.wait();
}

void DeskCalendar::access(std::function<void(bool readable)> answer)
{
    ask({ std::nullopt, [answer = std::move(answer)](bool readable, std::int64_t) { answer(readable); } });
}

void DeskCalendar::nextStartMs(std::int64_t nowMs, std::function<void(std::int64_t startMs)> answer)
{
    if (!m_meetingsOn || !m_meetingsOn()) {
        // Posted rather than called here, so the answer comes after this method has returned, as
        // it does after a real read.
        postLater([answer = std::move(answer)] { answer(0); });
        return;
    }
    ask({ nowMs, [answer = std::move(answer)](bool, std::int64_t startMs) { answer(startMs); } });
}

void DeskCalendar::ask(Question question)
{
    m_waiting.push_back(std::move(question));
    if (!m_isReading)
        readNext();
}

void DeskCalendar::readNext()
{
    if (m_waiting.empty())
        return;
    m_isReading = true;
    std::vector<Question> answering;
    answering.swap(m_waiting);
    // One span covers every waiting question; a question of access alone reads nothing.
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
    bool first = true;
    for (const Question& question : answering) {
        if (!question.nowMs)
            continue;
        // The first dated question sets both ends, since a comparison with the initial 0 would
        // pull fromMs down to 1970. Questions at 1000 and 4000 give a span from 1000 to 4000 +
        // meetingWindowMs.
        fromMs = first ? *question.nowMs : std::min(fromMs, *question.nowMs);
        toMs = first ? *question.nowMs + meetingWindowMs : std::max(toMs, *question.nowMs + meetingWindowMs);
        first = false;
    }
    if (m_readSettings)
        m_readSettings();
    QMetaObject::invokeMethod(m_reader, [this, fromMs, toMs, answering = std::move(answering)]() mutable {
        Read found = read(fromMs, toMs);
        // Back on the asking thread; dropped there when the calendar has gone meanwhile.
        QMetaObject::invokeMethod(this, [this, found = std::move(found), answering = std::move(answering)] {
            m_isReading = false;
            // The events cover the joint span, so each question picks its meeting by its own
            // nowMs.
            for (const Question& question : answering)
                question.answer(found.readable, question.nowMs ? nextMeetingStartMs(found.events, *question.nowMs) : 0);
            readNext();
        });
    });
}

// One readable source is enough: a source that returns nothing is skipped, while an empty list
// still counts as readable.
DeskCalendar::Read DeskCalendar::read(std::int64_t fromMs, std::int64_t toMs) const
{
    Read found;
    for (CalendarSource* source : m_sources) {
        if (std::optional<std::vector<CalendarEvent>> events = source->eventsBetween(fromMs, toMs)) {
            found.readable = true;
            found.events.insert(found.events.end(), events->begin(), events->end());
        }
    }
    return found;
}

}

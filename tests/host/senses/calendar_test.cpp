/*
 * Checks how the start of the next meeting is found, from the plain choice among events up to
 * calendar files read by a program of their own. The present is pinned to one instant, and an
 * expected answer is that instant plus some minutes, or 0 for no meeting. A failed reading is an
 * optional without a value, kept apart from a reading that found no events. DeskCalendar reads its
 * sources away from the asking thread and answers through callbacks, so its tests run the event
 * loop until the reply is in.
 */
#include "host/senses/calendar_event.h"
#include "host/senses/calendar_program.h"
#include "host/senses/desk_calendar.h"
#include "host/senses/ics_calendar.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pemmo {
namespace {

constexpr std::int64_t minute = 60'000;
// 2024-03-05 10:00:00 UTC, a Tuesday.
constexpr std::int64_t now = 1'709'632'800'000;

// The earliest start strictly after now and less than thirty minutes ahead wins. List order does
// not matter: the 20-minute event stands before the 10-minute one and still loses.
TEST(NextMeetingTest, TheEarliestCountingStartWithinHalfAnHour)
{
    const CalendarEvent at20 { now + 20 * minute };
    const CalendarEvent at10 { now + 10 * minute };
    // Each event that must not count starts at +5 minutes, so any one of them would turn the
    // expected 0 into now + 5 minutes if its flag were ignored.
    CalendarEvent allDay { now + 5 * minute };
    allDay.allDay = true;
    CalendarEvent cancelled { now + 5 * minute };
    cancelled.cancelled = true;
    CalendarEvent declined { now + 5 * minute };
    declined.declinedByUser = true;
    struct Case {
        const char* what;
        std::vector<CalendarEvent> events;
        std::int64_t next;
    };
    // Both edges are shut out: a start at exactly now has already come, and one at exactly now +
    // 30 minutes is too far. A meeting begun five minutes ago is passed over for the one at +20.
    const Case cases[] = {
        { "nothing", {}, 0 },
        { "+20 and +10 minutes", { at20, at10 }, now + 10 * minute },
        { "ongoing", { { now - 5 * minute }, at20 }, now + 20 * minute },
        { "starting now", { { now } }, 0 },
        { "all-day, cancelled, declined", { allDay, cancelled, declined }, 0 },
        { "no start", { {} }, 0 },
        { "beyond half an hour", { { now + 30 * minute } }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nextMeetingStartMs(c.events, now), c.next);
    }
}

class FixedCalendar final : public CalendarSource {
public:
    std::optional<std::vector<CalendarEvent>> eventsBetween(std::int64_t, std::int64_t) override { return events; }
    // No value stands for a calendar that cannot be read. The test changes this only between
    // answered questions, when no read is using it.
    std::optional<std::vector<CalendarEvent>> events;
};

std::int64_t nextStart(DeskCalendar& desk, std::int64_t nowMs)
{
    return test::awaitReply<std::int64_t>([&](auto done) { desk.nextStartMs(nowMs, done); }, -1);
}

bool access(DeskCalendar& desk)
{
    return test::awaitReply<bool>([&](auto done) { desk.access(done); });
}

TEST(DeskCalendarTest, MeetingsOffOrNoReadableCalendarAnswerNothing)
{
    FixedCalendar calendar;
    bool meetingsOn = false;
    DeskCalendar desk([&] { return meetingsOn; }, { &calendar });
    calendar.events = std::vector<CalendarEvent> { { now + 5 * minute } };
    EXPECT_EQ(nextStart(desk, now), 0);
    meetingsOn = true;
    EXPECT_EQ(nextStart(desk, now), now + 5 * minute);
    EXPECT_TRUE(access(desk));
    // An unreadable calendar gives the same 0 as a day without meetings; access is what tells the
    // two apart.
    calendar.events.reset();
    EXPECT_EQ(nextStart(desk, now), 0);
    EXPECT_FALSE(access(desk));
}

// A calendar that keeps the reading thread until the test lets it go.
class StuckCalendar final : public CalendarSource {
public:
    std::optional<std::vector<CalendarEvent>> eventsBetween(std::int64_t, std::int64_t) override
    {
        // The wait below gives up the mutex while it blocks, so waitForRead, letGo and reads can
        // get in during a held read. The count goes up before the notification because waitForRead
        // checks it when woken.
        std::unique_lock lock(m_mutex);
        ++m_reads;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_free; });
        return std::vector<CalendarEvent> { { now + 5 * minute } };
    }
    void waitForRead()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_reads > 0; });
    }
    void letGo()
    {
        const std::lock_guard lock(m_mutex);
        // Stays true for good, so the second read passes without being let go again.
        m_free = true;
        m_changed.notify_all();
    }
    int reads() const
    {
        const std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_reads = 0;
    bool m_free = false;
};

// A calendar that takes its time holds none of the asking thread's events, and the
// questions asked meanwhile share the next read.
TEST(DeskCalendarTest, ASlowCalendarNeverHoldsTheAskingThread)
{
    StuckCalendar calendar;
    DeskCalendar desk([] { return true; }, { &calendar });
    std::vector<std::int64_t> answers;
    desk.nextStartMs(now, [&](std::int64_t startMs) { answers.push_back(startMs); });
    // The first read must be under way before more questions come; otherwise they could join it,
    // and the count of two reads below would not hold.
    calendar.waitForRead();
    desk.nextStartMs(now + minute, [&](std::int64_t startMs) { answers.push_back(startMs); });
    desk.nextStartMs(now + 2 * minute, [&](std::int64_t startMs) { answers.push_back(startMs); });
    // The asking thread's events still run while the calendar is read.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    ASSERT_TRUE(test::waitUntil([&] { return ran; }));
    EXPECT_TRUE(answers.empty());
    calendar.letGo();
    ASSERT_TRUE(test::waitUntil([&] { return answers.size() == 3; }));
    // The later questions are asked from now + 1 and now + 2 minutes. The meeting at now + 5 is
    // still ahead of both, so all three answers agree.
    EXPECT_EQ(answers, (std::vector<std::int64_t> { now + 5 * minute, now + 5 * minute, now + 5 * minute }));
    // One read for the first question and one shared by the two that waited, not three.
    EXPECT_EQ(calendar.reads(), 2);
}

// Seen from 10:00 UTC, the timed events start at +15 (standup), +8 (review), +2 (declined), +25
// (tentative) and +1 minute (cancelled). The two earliest must be passed over, which leaves the
// review. The zone's name is made up, so its offset has to come from the VTIMEZONE block. The
// declining attendee is written with capitals while the test gives the address in small letters,
// so the match must ignore case.
const char* const calendarText = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Pemmo tests//EN
BEGIN:VTIMEZONE
TZID:Europe/Testland
BEGIN:STANDARD
DTSTART:19700101T000000
TZOFFSETFROM:+0100
TZOFFSETTO:+0100
END:STANDARD
END:VTIMEZONE
BEGIN:VEVENT
UID:standup
SUMMARY:Standup, every weekday
DTSTART:20240101T101500Z
DTEND:20240101T103000Z
RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR
END:VEVENT
BEGIN:VEVENT
UID:review
SUMMARY:Review in a zone an hour east
DTSTART;TZID=Europe/Testland:20240305T110800
DTEND;TZID=Europe/Testland:20240305T113000
END:VEVENT
BEGIN:VEVENT
UID:declined
SUMMARY:Declined by the user
DTSTART:20240305T100200Z
ATTENDEE;PARTSTAT=DECLINED:mailto:Me@Example.org
ATTENDEE;PARTSTAT=ACCEPTED:mailto:other@example.org
END:VEVENT
BEGIN:VEVENT
UID:tentative
SUMMARY:Tentative for the user
DTSTART:20240305T102500Z
ATTENDEE;PARTSTAT=TENTATIVE:mailto:me@example.org
END:VEVENT
BEGIN:VEVENT
UID:holiday
SUMMARY:All day
DTSTART;VALUE=DATE:20240305
END:VEVENT
BEGIN:VEVENT
UID:cancelled
SUMMARY:Cancelled
STATUS:CANCELLED
DTSTART:20240305T100100Z
END:VEVENT
END:VCALENDAR
)";

TEST(IcsCalendarTest, ExpandsRepeatsAndZonesAndKnowsTheUsersAnswer)
{
    const std::optional<std::vector<CalendarEvent>> events
        = IcsCalendar::parse(calendarText, now, now + meetingWindowMs, { QStringLiteral("me@example.org") });
    ASSERT_TRUE(events);
    // The standup repeats today at 10:15; the review is at 11:08 an hour east, 10:08 UTC.
    EXPECT_EQ(nextMeetingStartMs(*events, now), now + 8 * minute);
    const auto startsAt = [&](std::int64_t ms) {
        return std::count_if(events->begin(), events->end(), [&](const CalendarEvent& e) { return e.startMs == ms; });
    };
    // Exactly one: the occurrence made from a rule that began on 1 January is there and is not
    // doubled.
    EXPECT_EQ(startsAt(now + 15 * minute), 1);
    EXPECT_EQ(startsAt(now + 25 * minute), 1);
    for (const CalendarEvent& event : *events) {
        if (event.startMs == now + 2 * minute) {
            EXPECT_TRUE(event.declinedByUser);
        }
        // A tentative answer is not a refusal, so this meeting still counts.
        if (event.startMs == now + 25 * minute) {
            EXPECT_FALSE(event.declinedByUser);
        }
    }
}

// Also when a large calendar has the change far from the rule, read apart from it.
TEST(IcsCalendarTest, AChangedOccurrenceReplacesTheOneTheRuleMakes)
{
    // The rule from 27 February gives 5 March at 10:10, and the change moves that one to 10:20. An
    // answer of +10 minutes would mean the rule's own occurrence was left beside the changed one.
    // The EXDATE takes out the week after, not today.
    const QByteArray rule = "BEGIN:VEVENT\nUID:weekly\nDTSTART:20240227T101000Z\nRRULE:FREQ=WEEKLY\n"
                            "EXDATE:20240312T101000Z\nEND:VEVENT\n";
    const QByteArray change = "BEGIN:VEVENT\nUID:weekly\nRECURRENCE-ID:20240305T101000Z\n"
                              "DTSTART:20240305T102000Z\nEND:VEVENT\n";
    // A thousand events of 2020 lie outside the span, so they put distance between the rule and
    // its change without altering the answer.
    QByteArray between;
    for (int i = 0; i < 1'000; ++i)
        between += "BEGIN:VEVENT\nUID:old-" + QByteArray::number(i) + "\nDTSTART:20200101T100000Z\nEND:VEVENT\n";
    for (const QByteArray& middle : { QByteArray(), between }) {
        const QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\n" + rule + middle + change + "END:VCALENDAR\n";
        const std::optional<std::vector<CalendarEvent>> events = IcsCalendar::parse(text, now, now + meetingWindowMs, {});
        ASSERT_TRUE(events);
        EXPECT_EQ(nextMeetingStartMs(*events, now), now + 20 * minute) << middle.size();
    }
}

// Plain events cost the budget as repeats do: a calendar of more events than a question
// pays for is read no further, however large.
TEST(IcsCalendarTest, PlainEventsCostTheBudgetToo)
{
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\n";
    // Goes 5,000 events past the budget. All of them start at 10:10, so the answer is +10 minutes
    // whichever of them are read.
    for (int i = 0; i < IcsCalendar::mostWorkPerQuestion + 5'000; ++i)
        text += "BEGIN:VEVENT\nUID:p" + QByteArray::number(i) + "\nDTSTART:20240305T101000Z\nEND:VEVENT\n";
    text += "END:VCALENDAR\n";
    const std::optional<std::vector<CalendarEvent>> events = IcsCalendar::parse(text, now, now + meetingWindowMs, {});
    ASSERT_TRUE(events);
    EXPECT_LE(events->size(), static_cast<std::size_t>(IcsCalendar::mostWorkPerQuestion));
    EXPECT_EQ(nextMeetingStartMs(*events, now), now + 10 * minute);
}

// A thousand events repeating every second since 1970: repeats are made only around
// the span asked about, and no more than the budget of one question.
TEST(IcsCalendarTest, EndlessRepeatsCostOneQuestionsBudgetAtMost)
{
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\n";
    for (int i = 0; i < 1000; ++i) {
        text += "BEGIN:VEVENT\nUID:every-second-" + QByteArray::number(i)
            + "\nDTSTART:19700101T000000Z\nDTEND:19700101T000001Z\nRRULE:FREQ=SECONDLY\nEND:VEVENT\n";
    }
    text += "END:VCALENDAR\n";
    const std::optional<std::vector<CalendarEvent>> events = IcsCalendar::parse(text, now, now + meetingWindowMs, {});
    ASSERT_TRUE(events);
    EXPECT_LE(events->size(), static_cast<std::size_t>(IcsCalendar::mostWorkPerQuestion));
    // What it could read begins at the span, not in 1970.
    ASSERT_FALSE(events->empty());
    EXPECT_EQ(nextMeetingStartMs(*events, now), now + 1000);
    // A repeat lasts one second, so the one begun at now - 1000 ends just as the span opens and
    // may be listed; nothing older may.
    for (const CalendarEvent& event : *events)
        EXPECT_GE(event.startMs, now - 1000);

    // A rule with a count is made from its first start, still within the budget.
    const QByteArray counted = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:c\nDTSTART:19700101T000000Z\n"
                               "RRULE:FREQ=SECONDLY;COUNT=2000000000\nEND:VEVENT\nEND:VCALENDAR\n";
    // The rule reaches now only after about 1.7 billion of its 2 billion occurrences, so it does
    // have some in the span. The budget runs out before them, and the result is an empty list, not
    // a failed reading.
    const std::optional<std::vector<CalendarEvent>> countedEvents = IcsCalendar::parse(counted, now, now + meetingWindowMs, {});
    ASSERT_TRUE(countedEvents);
    EXPECT_TRUE(countedEvents->empty());
}

// The files' program with the files named and the user's address.
CalendarProgram filesProgram(const QStringList& paths, const Clock& clock, CalendarProgram::Limits limits = {})
{
    return CalendarProgram(
        CalendarProgram::ownProgram("pemmo-calendar-files"),
        [paths]() -> std::optional<QStringList> {
            // Without paths there is no argument list at all, and the reading yields nothing. By
            // the usual convention, what follows "--" is taken as a path even if it begins with a
            // dash.
            if (paths.isEmpty())
                return std::nullopt;
            return QStringList { QStringLiteral("--me"), QStringLiteral("me@example.org"), QStringLiteral("--") } + paths;
        },
        clock, limits);
}

TEST(IcsCalendarTest, ReadsNamedFilesAndFoldersAndSkipsWhatDoesNotParse)
{
    // Fixes what local time means: the zoneless 10:04 below is 10:04 UTC, or +4 minutes, on
    // whatever machine this runs.
    const test::TimeZoneGuard zone("UTC");
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    write(QStringLiteral("folder/work.ics"), calendarText);
    write(QStringLiteral("broken.ics"), "this is no calendar");
    // A time without a zone is local.
    write(QStringLiteral("floating.ics"), "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:f\nDTSTART:20240305T100400\nEND:VEVENT\nEND:VCALENDAR\n");
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a reader
    // that treated it as a plain file would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.ics"))).constData(), 0600), 0);

    // Read by the files' program, as the pet reads them.
    const test::FakeClock clock(now);
    const auto read = [&](const QStringList& names) {
        QStringList paths;
        for (const QString& name : names)
            paths << dir.filePath(name);
        // Each reading gets a program object of its own, so the rest after a failed reading cannot
        // spill into the next one.
        return filesProgram(paths, clock).eventsBetween(now, now + meetingWindowMs);
    };
    EXPECT_FALSE(read({}));
    // With nothing readable among the names the whole reading fails; below, one good path beside a
    // broken one is enough.
    EXPECT_FALSE(read({ QStringLiteral("broken.ics"), QStringLiteral("missing.ics"), QStringLiteral("pipe.ics") }));
    const auto fromFolder = read({ QStringLiteral("broken.ics"), QStringLiteral("folder") });
    ASSERT_TRUE(fromFolder);
    EXPECT_EQ(nextMeetingStartMs(*fromFolder, now), now + 8 * minute);
    const auto withFloating = read({ QStringLiteral("broken.ics"), QStringLiteral("folder"), QStringLiteral("floating.ics") });
    ASSERT_TRUE(withFloating);
    EXPECT_EQ(nextMeetingStartMs(*withFloating, now), now + 4 * minute);
}

TEST(CalendarProgramTest, AProgramThatCannotStartReadsNothingAndSaysSoOnce)
{
    const test::LogCapture log;
    test::FakeClock clock(now);
    // With no rest after a failure the second question tries the program again at once. The single
    // log line is then due to saying it once, not to skipping the second try.
    CalendarProgram calendar(QStringLiteral("/nonexistent/pemmo-calendar-files"), [] { return QStringList {}; }, clock,
        { .restAfterFailureMs = 0 });
    EXPECT_FALSE(calendar.eventsBetween(now, now + meetingWindowMs));
    EXPECT_FALSE(calendar.eventsBetween(now, now + meetingWindowMs));
    EXPECT_EQ(log.countContaining("/nonexistent/pemmo-calendar-files cannot be started"), 1u);
}

// Calendars made to keep a reader busy for good: every second of every day, a date that
// never comes, a zone that changes every second. Each read ends within its time, the
// calendar then rests, and a read under way never holds the pet's end.
TEST(CalendarProgramTest, HostileCalendarsAreEndedInTimeAndNeverHoldTheEnd)
{
    // Lists 24 hours, 60 minutes and 60 seconds, which makes 86,400 moments for each day the rule
    // matches. The last number of each list is followed by the next part's name, or by the
    // calendar's end, in place of a comma.
    QByteArray everyValue = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:every\nDTSTART:20240101T000000Z\nRRULE:FREQ=YEARLY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYHOUR=";
    for (int i = 0; i < 24; ++i)
        everyValue += QByteArray::number(i) + (i < 23 ? "," : ";BYMINUTE=");
    for (int i = 0; i < 60; ++i)
        everyValue += QByteArray::number(i) + (i < 59 ? "," : ";BYSECOND=");
    for (int i = 0; i < 60; ++i)
        everyValue += QByteArray::number(i) + (i < 59 ? "," : "\nEND:VEVENT\nEND:VCALENDAR\n");
    // 30 February does not exist, so the count of three is never reached and cannot end the
    // search.
    const QByteArray neverComes = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:never\nDTSTART:20240101T000000Z\n"
                                  "RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30;COUNT=3\nEND:VEVENT\nEND:VCALENDAR\n";
    // Standard time begins on even seconds and daylight time on odd ones from 2000 on, so hundreds
    // of millions of changes lie before the event in 2024.
    const QByteArray flippingZone = "BEGIN:VCALENDAR\nBEGIN:VTIMEZONE\nTZID:Flip\n"
                                    "BEGIN:STANDARD\nDTSTART:20000101T000000\nRRULE:FREQ=SECONDLY;INTERVAL=2\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0000\nEND:STANDARD\n"
                                    "BEGIN:DAYLIGHT\nDTSTART:20000101T000001\nRRULE:FREQ=SECONDLY;INTERVAL=2\nTZOFFSETFROM:+0000\nTZOFFSETTO:+0100\nEND:DAYLIGHT\n"
                                    "END:VTIMEZONE\nBEGIN:VEVENT\nUID:x\nDTSTART;TZID=Flip:20240305T101000\nRRULE:FREQ=DAILY\nEND:VEVENT\nEND:VCALENDAR\n";
    QTemporaryDir dir;
    test::FakeClock clock(now);
    constexpr int mostTimeMs = 2000;
    for (const QByteArray& text : { everyValue, neverComes, flippingZone }) {
        // The name is reused for each text, so after the loop the file still holds the flipping
        // zone, which the endless read below needs.
        QFile file(dir.filePath(QStringLiteral("hostile.ics")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closed before the read so that the program finds the whole text on disk, with nothing
        // left in this process's buffer.
        file.close();
        CalendarProgram calendar = filesProgram({ file.fileName() }, clock, { .mostTimeMs = mostTimeMs });
        QElapsedTimer took;
        took.start();
        (void)calendar.eventsBetween(now, now + meetingWindowMs);
        // Ten times the time: a loaded machine is slow, an endless read never ends.
        EXPECT_LT(took.elapsed(), 10 * mostTimeMs) << text.left(120).toStdString();
    }

    // The never-ending read, ended by the pet's end.
    CalendarProgram endless = filesProgram({ dir.filePath(QStringLiteral("hostile.ics")) }, clock, { .mostTimeMs = 3'600'000 });
    // Held in an optional so that its destruction can be timed. The source it points to is
    // declared earlier and outlives it.
    std::optional<DeskCalendar> desk;
    desk.emplace([] { return true; }, std::vector<CalendarSource*> { &endless });
    bool answered = false;
    desk->nextStartMs(now, [&](std::int64_t) { answered = true; });
    // Gives the read time to begin; ending a desk with nothing under way would show nothing.
    test::spinEvents(500);
    QElapsedTimer ending;
    ending.start();
    desk.reset();
    // The read is allowed an hour, so an end within five seconds means it was cut short and not
    // waited for.
    EXPECT_LT(ending.elapsed(), 5000) << "the pet's end is held by its calendar";
    EXPECT_FALSE(answered);
}

}
}

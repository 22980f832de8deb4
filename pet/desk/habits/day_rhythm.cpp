/*
 * Turns gaps in the user's input, touches and the time of day into greetings, invitations and
 * celebrations, and learns the user's waking and bed times from long gaps. welcomeBack() picks a
 * greeting and spreads it over delayed steps; a sulk is held in m_sulk until forgive() turns it
 * into the joyful greeting. The day acts check that the pet is free before they start, and those
 * done once a day mark the day only after those checks, so a busy pet can still try later. Changes
 * to the learned habits are followed by keep().
 */
#include "pet/desk/habits/day_rhythm.h"

#include "pet/desk/life/desk_keeper.h"
#include "pet/desk/life/behaviour_desk.h"
#include "pet/desk/life/desk_life.h"
#include "pet/desk/habits/desk_wander.h"
#include "pet/desk/motion/roam.h"
#include "pet/desk/life/watch.h"
#include "pet/face/eyes_model.h"
#include "pet/mind/festival.h"
#include "pet/mind/growth.h"
#include "pet/mind/temper_store.h"
#include "toolkit/local_day.h"
#include "toolkit/numbers.h"
#include "toolkit/prefs_store.h"
#include "toolkit/random.h"

#include <QDateTime>

#include <array>
#include <cmath>
#include <set>

namespace pemmo {

namespace {

using Lines = std::array<std::string_view, 3>;

// Six hours, the span handed to rememberOnce() for the memory of a return.
constexpr std::int64_t returnedGapMs = 21'600'000;
constexpr std::int64_t wokenGreetMs = 1800;
// A trick to greet with, after half an hour away or more, half of the time.
constexpr std::int64_t trickAfterMs = 1'800'000;
constexpr std::int64_t trickDelayMs = 1500;
constexpr std::int64_t sayDelayMs = 1400;
constexpr std::int64_t askDelayMs = 4200;
constexpr std::int64_t findsDelayMs = 2600;
constexpr std::int64_t sulkSayMs = 500;
constexpr std::int64_t forgivenJoyMs = 1800;
constexpr double sulkLookX = 0.9;
constexpr double sulkLookY = 0.2;
constexpr std::int64_t stretchHopMs = 1600;
// A break is suggested in a stretch of work of 40 minutes or more.
constexpr std::int64_t breakStretchMs = 2'400'000;
constexpr std::int64_t breakLookMs = 1800;
constexpr double breakLookX = 0.8;
constexpr double breakLookY = -0.2;
constexpr std::int64_t breakSayMs = 1200;
// The pet waits for a user it has not seen for half an hour, 2.2 sizes from the cursor.
constexpr std::int64_t waitUntouchedMs = 1'800'000;
constexpr double waitGap = 2.2;
constexpr std::int64_t waitSayMs = 1500;
// A long gap is a night when the user comes back between 04:00 and 12:00 after leaving
// from 19:00 to 04:00; each such night moves the learned minutes a quarter of the way.
constexpr std::int64_t nightGapMs = 10'800'000;
// Gaps from 20 minutes up to the three hours of a night gap count as breaks.
constexpr std::int64_t breakGapMs = 1'200'000;
constexpr double earliestWake = 240;
constexpr double latestWake = 720;
constexpr double earliestBed = 1140;
constexpr double latestBed = 240;
constexpr double rhythmShare = 0.25;
constexpr double dayMinutes = 1440;

constexpr Lines overjoyedLines { "🥺 💕 🤗", "😆 🙌 💕", "🤩 👋 💞" };
constexpr std::array<std::string_view, 4> sulkLines { "😤", "🙄 😤", "😤 🙈", "😗 🎶" };
constexpr Lines forgivenByTouch { "🥹 💕", "🤗 💞", "🥺 🫶" };
constexpr Lines forgivenInTime { "😤 \u27A1\uFE0F 🤗", "😌 💕", "🥺 💕" };

const char* festivalKey = "festivalHelloDay.";

// False also when no cursor is known, so callers that need to tell the two apart must check the
// cursor themselves.
bool cursorRightOf(const DeskLife& life)
{
    const std::optional<DeskPoint>& cursor = life.watch.cursor();
    return cursor && cursor->x > life.roam().centre().x;
}

}

DayRhythm::DayRhythm(DeskLife& life, DeskWander& wander)
    : m_life(life)
    , m_wander(wander)
{
}

void DayRhythm::sayOneOf(std::span<const std::string_view> lines)
{
    // With four lines a draw of 0.6 gives 2.4, so index 2. The min() below catches a draw of
    // exactly 1. The list must not be empty, since size() - 1 would wrap around.
    const auto i = static_cast<std::size_t>(std::floor(m_life.draw() * static_cast<double>(lines.size())));
    m_life.model.sayLine(std::string(lines[std::min(i, lines.size() - 1)]), true);
}

// ---- Welcome back ----

void DayRhythm::welcomeBack(std::int64_t gapMs, bool woken)
{
    EyesModel& model = m_life.model;
    BehaviourDesk& acts = m_life.desk;
    // Dozing ends even when one of the checks below drops the greeting.
    model.desk.dozing = false;
    acts.repace();
    if (acts.onErrand() || model.leaveAloneAwake() || model.ambient.inCall || model.ambient.quiet)
        return;
    // If the pet had to be woken, the whole greeting starts again 1.8 seconds later with woken
    // set, so it is not woken a second time. The checks above run again then, because a call or
    // quiet time may have begun.
    if (!woken && model.wakeToGreet()) {
        acts.later(wokenGreetMs, [this, gapMs] { welcomeBack(gapMs, true); });
        return;
    }
    const std::int64_t now = m_life.now();
    TemperStore* mind = m_life.mind;
    if (mind && mind->shouldGreetOnAppearing())
        mind->rememberOnce(Moment::returned, returnedGapMs);
    // Read after the return has been remembered, so the choice below uses the feelings as they
    // stand after that.
    const Feelings feelings = mind ? mind->temper().feelings : Feelings {};
    const double roll = m_life.draw();
    const Welcome welcome = m_life.habits().workday.welcome(gapMs, now, feelings.glow(), roll, feelings.wary());
    // Comes before the early return because choosing a welcome goes through the stored workday,
    // even when the answer is none.
    acts.keep();
    if (welcome.kind == WelcomeKind::none)
        return;
    // With a friend visiting, whatever greeting was chosen shrinks to a wave, and neither a trick
    // nor a sulk begins.
    if (acts.friendVisiting()) {
        model.trigger(EyeGesture::wave);
        return;
    }
    if (welcome.kind != WelcomeKind::sulk && gapMs > trickAfterMs && m_life.draw() < 0.5) {
        const Tricks* tricks = m_wander.tricksFor();
        if (tricks && !tricks->learned.empty()) {
            // The name is copied, since the list of learned tricks may change before the delay is
            // over.
            const std::string trick = tricks->learned[static_cast<std::size_t>(
                m_life.random.nextInt(static_cast<int>(tricks->learned.size())))];
            acts.later(trickDelayMs, [this, trick] { m_wander.doTrick(trick); });
        }
    }
    // Only the larger welcomes, with a run or with finds to show, are charged to the interrupt
    // budget. The charge is unconditional: the greeting goes ahead whatever the budget holds.
    if (welcome.run || welcome.days > 0)
        model.interrupts().spend(now, interruptWeight::welcomeBack);
    switch (welcome.kind) {
    case WelcomeKind::none:
        break;
    case WelcomeKind::glance:
        model.trigger(EyeGesture::wave);
        break;
    case WelcomeKind::hello:
        model.engine().markGreetDue();
        acts.later(sayDelayMs, [this] { m_life.model.say(Topic::hello); });
        break;
    case WelcomeKind::morning:
        model.engine().markGreetDue();
        if (welcome.run)
            m_wander.runToYou();
        acts.later(sayDelayMs, [this] { m_life.model.say(Topic::morning); });
        break;
    case WelcomeKind::runUp:
        model.trigger(EyeGesture::sparkleExcited);
        m_wander.runToYou();
        acts.later(sayDelayMs, [this] { m_life.model.say(Topic::hello); });
        // Comes well after the hello at 1.4 seconds, so the pet speaks first and asks for its
        // favourite game afterwards.
        acts.later(askDelayMs, [this] { askForFavourite(); });
        break;
    case WelcomeKind::overjoyed:
        overjoyed(welcome, gapMs, false);
        break;
    case WelcomeKind::sulk:
        startSulk(welcome, gapMs);
        break;
    }
}

void DayRhythm::overjoyed(const Welcome& welcome, std::int64_t gapMs, bool said)
{
    // Checked again here because forgive() calls this after a delay, when the pet may no longer be
    // free.
    if (!m_life.desk.mayDoOwnThing())
        return;
    m_life.model.trigger(EyeGesture::sparkleExcited);
    if (!said)
        m_life.desk.later(sayDelayMs, [this] { sayOneOf(overjoyedLines); });
    // Copied out for the callbacks below, which can run after the referenced welcome is gone.
    const int days = welcome.days;
    // The finds wait for the end of the run if one started; otherwise a fixed delay of 2.6 seconds
    // stands in for it.
    if (welcome.run && m_wander.runToYou())
        m_life.desk.afterWalk([this, days, gapMs] { layOutFinds(days, gapMs); });
    else
        m_life.desk.later(findsDelayMs, [this, days, gapMs] { layOutFinds(days, gapMs); });
}

void DayRhythm::layOutFinds(int days, std::int64_t gapMs)
{
    if (hooks.layOutFinds)
        hooks.layOutFinds(days, gapMs);
}

void DayRhythm::startSulk(const Welcome& welcome, std::int64_t gapMs)
{
    // Numbers this sulk. The timer below forgives only while the number still matches, so a touch
    // that ended the sulk earlier, or a newer sulk, makes the old timer do nothing.
    const int n = ++m_welcomes;
    m_life.model.trigger(EyeGesture::sideEye);
    // Looks away from the cursor: one on the right gives -0.9. Without a known cursor the pet
    // looks to the positive side.
    m_life.desk.holdLook(welcome.sulkMs, cursorRightOf(m_life) ? -sulkLookX : sulkLookX, sulkLookY);
    m_life.desk.later(sulkSayMs, [this] { sayOneOf(sulkLines); });
    m_sulk = Sulk { welcome, gapMs };
    // Not a delayed act: the sulk ends in its time even while the pet is held.
    m_life.desk.after(welcome.sulkMs, [this, n] {
        if (m_welcomes == n)
            forgive(false);
    });
}

void DayRhythm::forgive(bool byTouch)
{
    if (!m_sulk)
        return;
    // The sulk is cleared before anything else happens, so a second touch or the timer finds
    // nothing left to forgive.
    const Sulk sulk = *std::exchange(m_sulk, std::nullopt);
    ++m_welcomes;
    m_life.watch.endLook();
    m_life.model.trigger(byTouch ? EyeGesture::loveStruck : EyeGesture::happy);
    sayOneOf(byTouch ? forgivenByTouch : forgivenInTime);
    // The line of forgiveness has just been spoken, so said is true and overjoyed() adds no second
    // one. The welcome kept from the start of the sulk still decides the run and the finds.
    m_life.desk.later(forgivenJoyMs, [this, sulk] { overjoyed(sulk.welcome, sulk.gapMs, true); });
    m_life.desk.repace();
}

void DayRhythm::touched()
{
    forgive(true);
    const std::int64_t now = m_life.now();
    // The hour is counted at most once per gap, so a burst of strokes weighs as one touch. The
    // time of the last touch is updated on each call, as waitForYou() measures from it.
    if (now - m_touchHourMs > touchHourGapMs) {
        m_touchHourMs = now;
        m_life.habits().touchHours.add(now);
        m_life.desk.keep();
    }
    m_touchedMs = now;
}

void DayRhythm::askForFavourite()
{
    TemperStore* mind = m_life.mind;
    if (!mind || !m_life.desk.mayDoOwnThing())
        return;
    // The favourite comes from the pet's memory as of today; without one the pet asks for nothing.
    const std::optional<Play> play = habits::favouritePlay(mind->memory(), localDayOf(m_life.now()));
    if (!play)
        return;
    EyesModel& model = m_life.model;
    switch (*play) {
    case Play::cuddles:
        model.trigger(EyeGesture::pleading);
        break;
    case Play::peekaboo:
        model.playPeekaboo();
        break;
    case Play::throws:
        model.trigger(EyeGesture::sparkleExcited);
        m_wander.hopInPlace();
        break;
    case Play::pokes:
        model.trigger(EyeGesture::cheeky);
        break;
    }
    m_life.desk.repace();
}

// ---- The poll's day acts ----

bool DayRhythm::stretchBreak()
{
    BehaviourDesk& acts = m_life.desk;
    if (!acts.mayDoOwnThing() || acts.onErrand() || acts.friendVisiting() || !m_life.model.engine().isIdle()
        || m_life.roam().motion() != RoamMotion::rest)
        return false;
    m_life.model.trigger(EyeGesture::yawn);
    // The hop follows the yawn by 1.6 seconds, so rest and freedom are tested again; the pet may
    // have been moved or become busy meanwhile. The true returned below means that the yawn began,
    // not that the hop will happen.
    m_life.desk.after(stretchHopMs, [this] {
        if (m_life.roam().motion() != RoamMotion::rest || !m_life.desk.mayDoOwnThing())
            return;
        m_wander.hopInPlace();
        m_life.desk.repace();
    });
    return true;
}

void DayRhythm::breakTime()
{
    const std::int64_t now = m_life.now();
    const std::int64_t today = localDayOf(now);
    // Compares whole local hours, so the suggestion can come at any poll within the usual hour.
    if (m_breakDay == today || m_life.habits().breakHours.usual(today) != localHourOf(now))
        return;
    const std::int64_t stretch = m_life.habits().workday.stretchStart();
    // A start of 0 means that no stretch of work is running; without this test it would look like
    // an enormous one.
    if (stretch == 0 || now - stretch < breakStretchMs)
        return;
    EyesModel& model = m_life.model;
    BehaviourDesk& acts = m_life.desk;
    if (!acts.mayDoOwnThing() || m_life.roam().motion() != RoamMotion::rest || acts.onErrand() || acts.friendVisiting()
        || model.mood() == EyeMood::asleep || !model.engine().isIdle())
        return;
    m_breakDay = today;
    model.trigger(EyeGesture::sparkleExcited);
    // cursorRightOf() can't tell a missing cursor from one on the left, hence the check. The look
    // goes toward the cursor, the opposite of a sulk.
    if (m_life.watch.cursor())
        m_life.desk.holdLook(breakLookMs, cursorRightOf(m_life) ? breakLookX : -breakLookX, breakLookY);
    acts.later(breakSayMs, [this] { m_life.model.sayLine("☕ ❓ 😊"); });
}

void DayRhythm::waitForYou()
{
    const std::int64_t now = m_life.now();
    const std::int64_t today = localDayOf(now);
    if (m_waitedDay == today || m_life.habits().touchHours.usual(today) != localHourOf(now))
        return;
    // The last touch starts at 0, so a pet not touched since this object was made counts as
    // untouched for long enough.
    if (now - m_touchedMs < waitUntouchedMs)
        return;
    EyesModel& model = m_life.model;
    BehaviourDesk& acts = m_life.desk;
    if (!acts.mayDoOwnThing() || m_life.roam().motion() != RoamMotion::rest || model.desk.dozing || acts.onErrand()
        || acts.friendVisiting() || m_wander.hasAfterRest() || model.mood() == EyeMood::asleep)
        return;
    m_waitedDay = today;
    // Without a known cursor the pet still pleads and speaks, but from where it stands.
    if (const std::optional<DeskPoint>& cursor = m_life.watch.cursor())
        m_wander.goNear(Route::line, cursor->x, cursor->y, waitGap, true);
    model.trigger(EyeGesture::pleading);
    acts.later(waitSayMs, [this] { m_life.model.sayLine("👀 💕 ❓"); });
    acts.repace();
}

void DayRhythm::milestone()
{
    TemperStore* mind = m_life.mind;
    EyesModel& model = m_life.model;
    BehaviourDesk& acts = m_life.desk;
    if (!mind || !mind->isLoaded())
        return;
    const std::int64_t now = m_life.now();
    // The clock is observed on each poll with a loaded mind, before the checks for a free pet, so
    // a busy pet doesn't interrupt the measurement of its age.
    m_lived.see(now, acts.monotonicMs(), mind->ageMs(now));
    if (m_lived.isSteady())
        mind->takeBackFuture();
    // Takes the smaller of the two ages, so a wall clock set ahead can't bring a milestone early.
    // The division drops the unfinished day.
    const std::int64_t age = std::min(m_lived.vouchedAgeMs(), mind->ageMs(now)) / msPerDay;
    if (m_lived.isSteady() && m_life.habits().takeBackFuture(now, age))
        acts.keep();
    if (!acts.mayDoOwnThing() || model.desk.dozing || model.mood() == EyeMood::asleep || acts.onErrand()
        || acts.friendVisiting() || !model.engine().isIdle())
        return;
    std::vector<std::int64_t>& done = m_life.habits().milestones;
    // Looked up after records from a clock that ran ahead were taken back, so a milestone marked
    // too early can fall due again. The list is copied into a set for the lookup, while done still
    // refers to the kept habits.
    const std::optional<std::int64_t> due = growth::milestoneDue(age, std::set<std::int64_t>(done.begin(), done.end()));
    if (!due)
        return;
    // Smaller milestones skipped over are not celebrated later.
    for (const std::int64_t days : growth::milestonesUpTo(age)) {
        // The search keeps each number of days in the list once.
        if (std::find(done.begin(), done.end(), days) == done.end())
            done.push_back(days);
    }
    m_life.habits().diary.add(diary::milestoneEntry(*due), now);
    acts.keep();
    model.trigger(EyeGesture::party);
    acts.sound("milestone");
    const std::string line = milestoneLine(*due);
    acts.later(sayDelayMs, [this, line] { m_life.model.sayLine(line); });
}

std::string DayRhythm::milestoneLine(std::int64_t days)
{
    // Years are whole spans of 365 days: 364 days still give the line with the day count, 365 the
    // cake with one popper, and from 1095 days on it stays at three.
    const std::int64_t years = days / 365;
    if (years < 1)
        return "🎉 " + std::to_string(days) + " \U0001F5D3\uFE0F 💕";
    std::string line = "🎂 ";
    for (std::int64_t i = 0; i < std::min<std::int64_t>(years, 3); ++i)
        line += "🎉";
    return line + " 🥰";
}

bool DayRhythm::festivalHello()
{
    EyesModel& model = m_life.model;
    const std::optional<Festival>& festival = model.festival();
    const std::string petId = m_life.mind ? m_life.mind->petId() : std::string();
    BehaviourDesk& acts = m_life.desk;
    if (!festival || petId.empty() || acts.friendVisiting() || !acts.mayDoOwnThing() || model.desk.dozing
        || model.mood() == EyeMood::asleep)
        return false;
    // Each pet has its own entry, so changing pets neither repeats a greeting nor uses up
    // another's.
    const auto said = m_festivalSaid.find(petId);
    if (said == m_festivalSaid.end()) {
        // The stored day is read first; the next solo turn decides.
        m_festivalSaid[petId] = -1;
        if (m_life.prefs) {
            if (const std::optional<std::int64_t> day = m_life.prefs->getInt(festivalKey + petId))
                m_festivalSaid[petId] = *day;
        }
        return false;
    }
    const std::int64_t today = localDayOf(m_life.now());
    if (said->second == today)
        return false;
    // Marked in memory before it is stored, so a failed write doesn't repeat the greeting today
    // while this object lives.
    said->second = today;
    if (m_life.prefs && !m_life.prefs->put(festivalKey + petId, today))
        qWarning("DayRhythm: the festival hello of %s was not kept", petId.c_str());
    const FestivalLook& look = festival::lookOf(*festival);
    model.trigger(look.greeting);
    model.sayLine(std::string(look.line), true);
    acts.sound("milestone");
    return true;
}

// ---- Learning the day ----

double DayRhythm::minuteOf(std::int64_t ms)
{
    // QDateTime reads the milliseconds as local time here; seconds are dropped, so 07:45:59 gives
    // 465.
    const QTime time = QDateTime::fromMSecsSinceEpoch(ms).time();
    return time.hour() * 60 + time.minute();
}

std::optional<DayRhythm::DayMinutes> DayRhythm::afterNight(DayMinutes learned, double back, double left)
{
    // Both ends of each range count. A last input counts as evening from 1140 on or up to 240; the
    // hours between are rejected.
    if (back < earliestWake || back > latestWake || (left < earliestBed && left > latestBed))
        return std::nullopt;
    learned.wake = learned.wake ? *learned.wake + (back - *learned.wake) * rhythmShare : back;
    // Times after midnight are moved past 1440 so that averaging goes the short way round. A
    // learned 1430 and a new 60 become 1430 and 1500, giving 1447.5, stored as 7.5. Without the
    // shift the result would be 1087.5, early in the evening.
    double bed = left <= latestBed ? left + dayMinutes : left;
    if (learned.bed) {
        const double was = *learned.bed <= latestBed ? *learned.bed + dayMinutes : *learned.bed;
        bed = was + (bed - was) * rhythmShare;
    }
    learned.bed = bed >= dayMinutes ? bed - dayMinutes : bed;
    return learned;
}

void DayRhythm::learnRhythm(std::int64_t inputMs, std::int64_t gapMs)
{
    KeptHabits& habits = m_life.habits();
    if (gapMs >= nightGapMs) {
        // Other long gaps teach nothing.
        const std::optional<DayMinutes> learned
            = afterNight({ habits.wakeMin, habits.bedMin }, minuteOf(inputMs), minuteOf(inputMs - gapMs));
        if (!learned)
            return;
        habits.wakeMin = learned->wake;
        habits.bedMin = learned->bed;
        applyRhythm();
        m_life.desk.keep();
    } else if (gapMs >= breakGapMs) {
        // Counted at the hour the break began: an input at 13:10 after 40 minutes away counts for
        // 12:30.
        habits.breakHours.add(inputMs - gapMs);
        m_life.desk.keep();
    }
}

void DayRhythm::applyRhythm()
{
    AmbientState& ambient = m_life.model.ambient;
    // A minute not learned yet leaves the current setting as it is.
    if (m_life.habits().wakeMin)
        ambient.wakeMinute = static_cast<int>(roundHalfAway(*m_life.habits().wakeMin));
    if (m_life.habits().bedMin)
        ambient.bedMinute = static_cast<int>(roundHalfAway(*m_life.habits().bedMin));
}

}

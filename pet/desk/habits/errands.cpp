/*
 * Runs the pet's trip off its screen as a chain of callbacks and shows the finds it brings back.
 * What follows a walk waits as the desk's act at rest, what follows a pause waits on a timer, so
 * control passes from start through leave, outOfSight and comeBack to arriveBack. m_onErrand spans
 * the whole trip while m_offScreen covers just the wait beyond the edge, and together they tell
 * cancel how much to undo. m_side is fixed at the start and gives the later steps their direction.
 * Finds from a long absence and revisited ones use the same single shown slot, where a newer find
 * replaces the older.
 */
#include "pet/desk/habits/errands.h"

#include "pet/desk/life/behaviour_desk.h"
#include "pet/desk/life/desk_keeper.h"
#include "pet/desk/life/habits.h"
#include "pet/desk/motion/roam.h"
#include "pet/mind/chatter.h"
#include "pet/mind/finds.h"
#include "pet/mind/habit_text.h"
#include "pet/mind/pet_memory.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// The pet runs errands only after 20 minutes of a run, 3 hours after it was last out of
// sight, and at most twice a day.
constexpr std::int64_t settledMs = 1'200'000;
constexpr std::int64_t errandGapMs = 10'800'000;
constexpr std::int64_t errandsPerDay = 2;
// Away four to ten minutes.
constexpr std::int64_t awayLeastMs = 240'000;
constexpr int awaySpreadMs = 360'000;
// How far beyond the edge the pet waits, and how far inside it comes back, in sizes.
constexpr double beyondEdge = 1.3;
constexpr double backInside = 0.6;
// It looks back into the screen before it walks off.
constexpr std::int64_t lookBackMs = 1100;
constexpr double lookBackX = 0.9;
constexpr double lookBackY = 0.15;
// A find stands this share of a size beyond the body, and a little above its bottom.
constexpr double findUnit = 0.17;
constexpr double findBeyond = 1.1;
constexpr double findAbove = 0.4;
// What the pet says and does about a find, ms after it is shown.
constexpr std::int64_t sparkleMs = 700;
constexpr std::int64_t talkMs = 1600;
constexpr std::int64_t findsLineMs = 900;
constexpr std::size_t mostLaidOut = 3;
// A revisit: it looks down at the find, talks about it, then hops.
constexpr std::int64_t revisitLookMs = 2400;
constexpr double revisitLookX = 0.8;
constexpr double revisitLookY = 0.5;
constexpr std::int64_t revisitTalkMs = 1500;
constexpr std::int64_t revisitHopMs = 3600;

std::int64_t partOf(std::string_view text, Stored kind)
{
    const std::optional<std::int64_t> value = parseWholeInt(text);
    return value ? storedAs(kind, *value).value_or(0) : 0;
}

}

ErrandLog ErrandLog::decode(const std::optional<std::string>& text)
{
    if (!text)
        return {};
    const std::vector<std::string_view> parts = splitAt(*text, ',');
    if (parts.size() != 3)
        return {};
    // Each part fails on its own: with an unreadable last part the day and count still hold, so
    // the daily limit works while the gap is measured from 0.
    return { partOf(parts[0], Stored::day), partOf(parts[1], Stored::count), partOf(parts[2], Stored::timeMs) };
}

std::string ErrandLog::encode() const
{
    return std::to_string(day) + ',' + std::to_string(count) + ',' + std::to_string(lastMs);
}

bool errandDue(const std::optional<std::string>& log, std::int64_t nowMs, std::int64_t startedMs)
{
    if (nowMs - startedMs < settledMs)
        return false;
    const ErrandLog last = ErrandLog::decode(log);
    // With no log lastMs is 0, so a clock reading of 10,800,000 or more passes. A lastMs ahead of
    // the clock gives a negative difference and holds the pet back.
    if (nowMs - last.lastMs < errandGapMs)
        return false;
    // The count matters on its own day alone: 2 stored for today refuses, 2 stored for another day
    // does not.
    return last.day != PetMemory::localDay(nowMs) || last.count < errandsPerDay;
}

std::optional<int> errandSide(const Roam& roam)
{
    const double s = roam.room.size;
    const RoamBox area = roam.moveArea();
    const auto clear = [&](int side) {
        // The area bounds the pet's left edge, not its centre. With size 100 and area.l at 0, x is
        // -130 and the point tested below is the centre of that square, 80 beyond the edge.
        const double x = side < 0 ? area.l - beyondEdge * s : area.r + beyondEdge * s;
        return roam.room.areas.empty() || !roam.areaAt(x + s / 2, roam.y() + s / 2);
    };
    // Half a size turns the middle of the left-edge range into a centre. For a range of 0 to 1820
    // and size 100 the middle is 960; a pet centred at 900 goes left, one exactly at 960 goes
    // right.
    const int nearer = (area.l + area.r) / 2 + s / 2 > roam.centre().x ? -1 : 1;
    if (clear(nearer))
        return nearer;
    if (clear(-nearer))
        return -nearer;
    return std::nullopt;
}

DeskPoint findPoint(const Roam& roam, int side)
{
    const double size = roam.room.size;
    const double k = findUnit * size;
    // Distances from the centre to the body's left (0), right (2) and bottom (3); without a
    // measured reach, half the size stands in.
    const std::array<double, 4> q = roam.room.reach.value_or(std::array<double, 4> { size / 2, size / 2, size / 2, size / 2 });
    const DeskPoint c = roam.centre();
    const double y = c.y + q[3] - findAbove * k;
    // The margins are in units of k, not of the pet's size. For size 100, centre (500, 300) and no
    // reach, k is 17, so the right-hand find stands at (568.7, 343.2) and the left-hand one at x
    // 431.3.
    return side > 0 ? DeskPoint { c.x + q[2] + findBeyond * k, y } : DeskPoint { c.x - (q[0] + findBeyond * k), y };
}

Errands::Errands(BehaviourDesk& desk, std::int64_t startedMs)
    : m_desk(desk)
    , m_startedMs(startedMs)
{
}

bool Errands::due() const
{
    return errandDue(m_log, m_desk.nowMs(), m_startedMs);
}

std::int64_t Errands::awayFor()
{
    // A draw of 0.5 gives 240,000 + 180,000 ms, seven minutes.
    return awayLeastMs + static_cast<std::int64_t>(std::floor(m_desk.random() * awaySpreadMs));
}

bool Errands::start(std::int64_t awayMs)
{
    Roam& roam = m_desk.roam();
    const std::optional<int> side = errandSide(roam);
    if (!side)
        return false;
    const RoamBox area = roam.moveArea();
    m_side = *side;
    // Set before the walk begins, so that a cancel on the way to the edge takes effect and leave
    // can see it.
    m_onErrand = true;
    roam.setLegs({});
    roam.travelTo(m_side < 0 ? area.l : area.r, roam.y(), Route::line);
    m_desk.setAfterRest([this, awayMs] {
        // The sign is turned against the side: at the left edge (-1) the look goes to +0.9, back
        // into the screen.
        m_desk.holdLook(lookBackMs, -lookBackX * m_side, lookBackY);
        m_desk.later(lookBackMs, [this, awayMs] { leave(awayMs); });
    });
    return true;
}

void Errands::leave(std::int64_t awayMs)
{
    // The look back takes time, in which the errand may have been cancelled or the pet picked up.
    // The pet is not off stage yet, so clearing the flag and re-arming the wander is enough.
    if (!m_onErrand || m_desk.held() || m_desk.inCall() || m_desk.leashOn()) {
        m_onErrand = false;
        m_desk.scheduleWander();
        return;
    }
    Roam& roam = m_desk.roam();
    const RoamBox area = roam.moveArea();
    const double beyond = beyondEdge * roam.room.size;
    // Set before the travel because its target lies outside the move area; it stays on until
    // arriveBack or cancel clears it.
    roam.setOffStage(true);
    roam.travelTo(m_side < 0 ? area.l - beyond : area.r + beyond, roam.y(), Route::line);
    m_desk.setAfterRest([this, awayMs] { outOfSight(awayMs); });
}

void Errands::outOfSight(std::int64_t awayMs)
{
    m_offScreen = true;
    const std::int64_t now = m_desk.nowMs();
    const std::int64_t today = PetMemory::localDay(now);
    const ErrandLog last = ErrandLog::decode(m_log);
    // Counted here rather than in start, so an errand broken off before the pet is out of sight
    // costs nothing. A count of 1 from today becomes 2; one from another day starts again at 1.
    const std::int64_t count = last.day == today ? last.count + 1 : 1;
    m_log = ErrandLog { today, count, now }.encode();
    m_desk.keeper().storeErrands(*m_log);
    // The serial is copied when the timer is set. Without the check, a cancelled errand's timer
    // could call the pet back early from a later one, since m_offScreen would be true again.
    m_desk.after(awayMs, [this, serial = m_errandSerial] {
        if (serial == m_errandSerial)
            comeBack();
    });
    m_desk.tellHostNow();
    m_desk.repace();
}

void Errands::comeBack()
{
    if (!m_offScreen)
        return;
    m_offScreen = false;
    m_desk.restartFrameClock();
    Roam& roam = m_desk.roam();
    // Still off stage, the pet walks in from where it waited to inside the edge it left by.
    const RoamBox area = roam.moveArea();
    const double inside = backInside * roam.room.size;
    roam.travelTo(m_side < 0 ? area.l + inside : area.r - inside, roam.y(), Route::line);
    m_desk.setAfterRest([this] { arriveBack(); });
    m_desk.repace(Force::yes);
}

void Errands::arriveBack()
{
    m_desk.roam().setOffStage(false);
    m_onErrand = false;
    m_desk.trigger(EyeGesture::happy);
    const FindSpec& find = pickFind();
    const std::string id(find.id);
    KeptHabits& habits = m_desk.habits();
    // Must be read before the find is added below, or no find would ever count as new.
    const bool isNew = !habits.finds.have().contains(id);
    const bool rare = find.weight <= 1;
    // In front of the pet as it walks in.
    show(id, m_side < 0 ? 1 : -1);
    const std::int64_t now = m_desk.nowMs();
    m_desk.remember(Moment::errand);
    habits.finds.add(id, now);
    habits.diary.add("find:" + id, now);
    m_desk.sound("found");
    m_desk.keep();
    const std::string glyph(find.emoji);
    if (isNew || rare) {
        m_desk.later(sparkleMs, [this, id] {
            // The find may have been replaced or taken away during the delay, so the sparkle needs
            // the same one still shown.
            if (m_desk.mayDoOwnThing() && m_shown && m_shown->id == id)
                m_desk.trigger(EyeGesture::sparkleExcited);
        });
        m_desk.later(talkMs, [this, glyph, rare] { m_desk.sayLine(chatter::newsLine(glyph, rare, m_desk.random())); });
    } else {
        m_desk.later(talkMs, [this, glyph] { m_desk.sayLine(chatter::foundLine(glyph, m_desk.random())); });
    }
    m_desk.scheduleWander();
}

void Errands::cancel()
{
    if (!m_onErrand)
        return;
    ++m_errandSerial;
    m_onErrand = false;
    Roam& roam = m_desk.roam();
    // A pet still on its way needs no more than this; the steps after the next check move one that
    // is out of sight at once, without a walk.
    roam.setOffStage(false);
    if (!m_offScreen)
        return;
    m_offScreen = false;
    const DeskPoint back = roam.onScreen(roam.x(), roam.y());
    roam.put(back.x, back.y);
    m_desk.restartFrameClock();
    m_desk.repace(Force::yes);
}

const FindSpec& Errands::pickFind()
{
    const FindConditions at = m_desk.findConditions();
    // The qualified name is needed: inside the class, plain pickFind would name this method and
    // hide the free function.
    return ::pemmo::pickFind(at.temperament, m_desk.habits().finds.have(), at.month, at.night, at.snowing, at.wet,
        m_desk.random());
}

void Errands::show(const std::string& id, int side)
{
    // The point is worked out once from where the pet stands now, so the find stays put when the
    // pet moves on.
    showFind(id, findPoint(m_desk.roam(), side));
}

void Errands::showFind(std::string id, DeskPoint at)
{
    m_shown = ShownFind { std::move(id), m_desk.nowMs(), at };
}

int Errands::towardMiddle()
{
    return m_desk.screenMidX() > m_desk.roam().centre().x ? 1 : -1;
}

void Errands::dropOldFind(std::int64_t nowMs)
{
    if (m_shown && nowMs - m_shown->atMs >= shownFindMs)
        m_shown.reset();
}

void Errands::layOutFinds(int days, std::int64_t gapMs)
{
    if (!m_desk.mayDoOwnThing() || m_desk.friendVisiting())
        return;
    KeptHabits& habits = m_desk.habits();
    const std::int64_t now = m_desk.nowMs();
    std::vector<std::string> shown;
    for (const FindAt& found : habits.finds.recent()) {
        if (found.ms >= now - gapMs)
            shown.push_back(found.id);
    }
    // Finds already kept from the absence fill the three places first. With one of them and 5
    // days, two are drawn; with none and 1 day, one is. Each is added at once, so the next draw
    // sees it as owned.
    for (int picked = 0; picked < days && shown.size() < mostLaidOut; ++picked) {
        const std::string id(pickFind().id);
        habits.finds.add(id, now);
        habits.diary.add("find:" + id, now);
        shown.push_back(id);
    }
    if (shown.empty())
        return;
    // Kept finds alone can exceed three; of five, the first two are dropped.
    if (shown.size() > mostLaidOut)
        shown.erase(shown.begin(), shown.end() - mostLaidOut);
    m_desk.keep();
    // Just the last find is put down on the desk; the spoken line names them all.
    show(shown.back(), towardMiddle());
    m_desk.trigger(EyeGesture::happy);
    m_desk.sound("found");
    std::string line = "🎁";
    for (const std::string& id : shown)
        line += ' ' + std::string(habits::findGlyph(id));
    m_desk.later(findsLineMs, [this, line] { m_desk.sayLine(line, true); });
    m_desk.repace(Force::yes);
}

bool Errands::revisitFind()
{
    if (m_shown || m_desk.friendVisiting())
        return false;
    KeptHabits& habits = m_desk.habits();
    const std::int64_t now = m_desk.nowMs();
    const std::optional<std::string> id = habits.finds.revisit(now, habits.revisitAt, m_desk.random());
    if (!id || !m_desk.flourishAllowed())
        return false;
    // Stored only once the revisit goes ahead, so a declined one leaves the earlier time standing.
    habits.revisitAt = now;
    m_desk.keep();
    const int side = towardMiddle();
    show(*id, side);
    m_desk.trigger(EyeGesture::curious);
    m_desk.holdLook(revisitLookMs, side > 0 ? revisitLookX : -revisitLookX, revisitLookY);
    const auto stillShown = [this, id = *id] { return m_desk.mayDoOwnThing() && m_shown && m_shown->id == id; };
    m_desk.later(revisitTalkMs, [this, stillShown, glyph = std::string(habits::findGlyph(*id))] {
        if (!stillShown())
            return;
        m_desk.trigger(EyeGesture::happy);
        m_desk.sayLine(chatter::foundLine(glyph, m_desk.random()));
    });
    m_desk.later(revisitHopMs, [this, stillShown] {
        Roam& roam = m_desk.roam();
        // A hop must not cut into a walk begun since, so it needs the pet at rest as well as the
        // find still there.
        if (roam.motion() != RoamMotion::rest || !stillShown())
            return;
        // The target is the pet's own position, which makes it a hop on the spot.
        roam.travelTo(roam.x(), roam.y(), Route::hop);
        m_desk.repace();
    });
    m_desk.repace(Force::yes);
    return true;
}

}

/*
 * Drives a visit as a state machine that step() advances frame by frame: arrive, greet, play,
 * part, then none. During a visit a frame eases the friend toward friendTarget(), and once the
 * clock reaches m_meetNextAt, act() makes the next move. startMeeting() creates m_visitor and
 * finish() destroys it, so code may read m_visitor only while m_meet is not none. Speech and note
 * effects go through whileVisiting(), which drops them when their visit is over. Notes, game
 * results and the potato's clock share one card slot, m_noteCard, where the newest card replaces
 * the last.
 */
#include "pet/desk/friends/desk_visits.h"

#include "pet/cloud/note_words.h"
#include "pet/cloud/potatoes.h"
#include "pet/cloud/social_records.h"
#include "pet/desk/life/desk_keeper.h"
#include "pet/desk/life/habits.h"
#include "pet/desk/motion/roam.h"
#include "pet/face/eyes_model.h"
#include "pet/face/eyes_reactions.h"
#include "pet/mind/chatter.h"
#include "pet/mind/growth.h"
#include "pet/style/eye_style.h"
#include "toolkit/clock.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pemmo {

namespace {

// Phases, ms.
constexpr std::int64_t arriveMs = 2200;
// Waits between the greeting and the first beat: the usual one, one for a first-time visitor, and
// one for a carried note, long enough for the note to land at noteLandsMs first.
constexpr std::int64_t firstBeatMs = 1800;
constexpr std::int64_t shyFirstBeatMs = 2880;
constexpr std::int64_t noteFirstBeatMs = 3700;
constexpr std::int64_t partMs = 2600;
constexpr std::int64_t greetLineMs = 2200;
constexpr std::int64_t rivalLineMs = 900;
constexpr std::int64_t noteFliesMs = 900;
constexpr std::int64_t noteLandsMs = 1900;
// How long the beats go on: 50 to 90 s, with rivals 25 to 38.3 s, with a note 20 s.
constexpr std::int64_t playMs = 50'000;
constexpr int playSpreadMs = 40'000;
constexpr std::int64_t rivalPlayMs = 25'000;
constexpr int rivalSpreadMs = 13'333;
// Counted from the start of the visit, so 2.2 s of arrival and 3.7 s of greeting leave about 14 s
// for beats.
constexpr std::int64_t notePlayMs = 20'000;
// Sizes, in pet sizes.
constexpr double friendShare = 0.41; // the friend's half side
// Gaps are measured between the two centres, so 0.85 puts the friend 85 points away from a pet of
// size 100.
constexpr double startGap = 0.85;
constexpr double hidingInView = 0.22;
constexpr double giftShare = 0.17;
constexpr double sayRise = 0.3; // friend radii above its centre
// The friend walks this share of the way per second; an arriving one by how well it
// knows the way.
constexpr double friendSpeed = 1.8;
constexpr double newcomerPace = 0.6;
constexpr double oldFriendPace = 1.4;
constexpr std::int64_t oldFriendVisits = 3;
// The pet looks toward the friend.
constexpr double lookAcross = 0.8;
constexpr double lookDown = 0.05;
constexpr double lookWeight = 0.85;
// Old friends rest sooner: a share of the visit per earlier visit, up to four.
constexpr double restPerVisit = 0.06;
// Four visits add 4 * 0.06 = 0.24 to the progress; more add nothing, so a regular friend still
// plays.
constexpr std::int64_t restVisitsCap = 4;

struct BeatAct {
    EyeGesture friendPlays;
    // In pet sizes between the centres; becomes m_meetGap, which friendTarget() follows.
    double gap;
};
// What the friend plays in each beat 0..6 and the gap it keeps afterwards.
constexpr std::array<BeatAct, 7> beatActs { {
    { EyeGesture::wideSurprise, 1.5 },
    { EyeGesture::flinch, 0.52 },
    { EyeGesture::startle, 1.2 },
    { EyeGesture::giggle, 0.9 },
    { EyeGesture::peek, 3.4 },
    { EyeGesture::flinch, 0.45 },
    { EyeGesture::content, 0.8 },
} };
// How far from the friend's centre the pet's own centre lands, in pet sizes, after a hop or a run.
constexpr double hopNear = 0.9;
constexpr double runNear = 0.62;
// Measured from the pet's centre toward the friend's side, unlike the two distances above.
constexpr double creepReach = 2.2;
constexpr double dropAbove = 0.75;
constexpr double foundGap = 0.8;

struct KindGesture {
    std::string_view kind;
    EyeGesture gesture;
};
// Searched in order by greeting(); a kind without an entry is greeted with happy.
constexpr std::array<KindGesture, 14> noteGreetings { {
    { "heart", EyeGesture::loveStruck },
    { "wave", EyeGesture::wave },
    { "laugh", EyeGesture::laugh },
    { "yawn", EyeGesture::yawn },
    { "cheer", EyeGesture::party },
    { "gift", EyeGesture::sparkleExcited },
    { "poke", EyeGesture::cheeky },
    { "raspberry", EyeGesture::zany },
    { "tickle", EyeGesture::smug },
    { "snowball", EyeGesture::giggle },
    { "boo", EyeGesture::scream },
    { "rps", EyeGesture::smug },
    { "potato", EyeGesture::shocked },
    { "popped", EyeGesture::laugh },
} };

// An unknown move gives an empty glyph, so the card still appears without it.
std::string_view moveGlyph(std::string_view move)
{
    if (move == "rock")
        return "✊";
    if (move == "paper")
        return "✋";
    if (move == "scissors")
        return "✌️";
    return "";
}

// Looks through the visible styles alone; a note from a pet whose style is not among them becomes
// a card instead of a visit.
std::optional<EyeStyle> visibleStyleWithId(std::string_view id)
{
    for (const EyeStyle style : visibleStyles()) {
        if (styleId(style) == id)
            return style;
    }
    return std::nullopt;
}

// Looks through the whole style order, since the id chosen from the visit records need not be a
// visible style.
std::optional<EyeStyle> styleWithId(std::string_view id)
{
    for (const EyeStyle style : styleOrder()) {
        if (styleId(style) == id)
            return style;
    }
    return std::nullopt;
}

}

namespace visit_cards {

std::string rps(const std::string& name, const std::string& mine, const std::string& theirs, int result,
    const std::string& tally)
{
    // How it went for this side stands beside its move, so a trophy is beside the winner.
    const std::string_view outcome = result > 0 ? "🏆" : result < 0 ? "😿" : "🤝";
    // A lost game of rock against paper with Ann and the tally 1–2 reads "😿 ✊ vs ✋ Ann · 1–2".
    std::string text = std::string(outcome) + " " + std::string(moveGlyph(mine)) + " vs " + std::string(moveGlyph(theirs))
        + " " + name;
    if (!tally.empty())
        text += " · " + tally;
    return text;
}

std::string potatoLeft(std::int64_t minutes)
{
    return "🥔 " + std::to_string(minutes) + " min · pass it on";
}

std::string potatoPopped(std::int64_t passes)
{
    return "🥔💥 after " + Potatoes::passes(passes);
}

std::string note(const SentNote& note)
{
    std::string text = notes::says(note.kind, note.find);
    if (note.kind != "popped")
        text += " " + note.name;
    return text;
}

EyeGesture greeting(std::string_view kind)
{
    for (const KindGesture& entry : noteGreetings) {
        if (entry.kind == kind)
            return entry.gesture;
    }
    return EyeGesture::happy;
}

}

// With a seed the friends' faces repeat from run to run. The xor gives their generator a different
// start from one made with the plain seed.
DeskVisits::DeskVisits(EyesModel& model, Roam& roam, KeptHabits& habits, RandomSource& random, const Clock& clock,
    VisitDesk& desk, std::optional<std::uint64_t> seed)
    : m_model(model)
    , m_roam(roam)
    , m_habits(habits)
    , m_random(random)
    , m_clock(clock)
    , m_desk(desk)
    , m_friendSeeds(seed ? Random(*seed ^ 0x5EED'F00Dull) : Random::unseeded())
{
}

DeskVisits::~DeskVisits() = default;

// Read from the room at each use, so gaps and targets follow a change of the pet's size during a
// visit.
double DeskVisits::size() const
{
    return m_roam.room.size;
}

DeskPoint DeskVisits::petCentre() const
{
    return m_roam.centre();
}

int DeskVisits::randomBelow(int n)
{
    // The clamp keeps a draw of exactly 1 below n and gives 0 when n is 0 or less; a draw of 0.5
    // with n = 40000 gives 20000.
    return std::clamp(static_cast<int>(std::floor(m_random.nextDouble() * n)), 0, std::max(n - 1, 0));
}

bool DeskVisits::sleepy() const
{
    return m_model.mood() == EyeMood::asleep || m_model.desk.dozing;
}

// ---- The frame ----

void DeskVisits::step(double dt)
{
    if (m_meet == Meet::none) {
        stepAlone();
        return;
    }
    m_model.desk.meeting = true;
    const bool asleep = m_model.mood() == EyeMood::asleep;
    // The friend shares the pet's mood but not its sleep, so it can still wave goodbye to a
    // sleeping pet.
    m_visitor->step(asleep ? EyeMood::alert : m_model.mood(), dt);
    // Must not run again while parting: part() moves m_meetNextAt 2.6 s ahead, and repeating it in
    // each frame would keep finish() from being reached.
    if (m_meet != Meet::part && (m_model.leaveAlone() || asleep))
        part();

    meet::Friend& visitor = *m_visitor;
    // Taken after the check above, so a friend told to part heads for the edge in the same frame.
    const DeskPoint target = friendTarget();
    double k = friendSpeed;
    if (m_meet == Meet::arrive)
        k *= m_pastVisits == 0 ? newcomerPace : m_pastVisits < oldFriendVisits ? 1.0 : oldFriendPace;
    // Covers a share of the remaining way, so the friend slows as it nears its target: at 1.8 and
    // dt 0.016 that is about 2.9 percent. The upper limit keeps a long frame from overshooting.
    const double blend = clampTo(dt * k, 0.0, 1.0);
    visitor.x += (target.x - visitor.x) * blend;
    visitor.y += (target.y - visitor.y) * blend;
    const DeskPoint centre = petCentre();
    // Follows the actual positions, not m_meetSide, so the friend turns round when the pet passes
    // it.
    visitor.facing = visitor.x > centre.x ? -1 : 1;

    EyeDrive& drive = m_model.drive();
    drive.setGazeOverride(QPointF(visitor.x > centre.x ? lookAcross : -lookAcross, lookDown));
    // Raises the weight to at least 0.85 and leaves a stronger one alone.
    drive.setGazeWeight(std::max(drive.gazeWeight(), lookWeight));

    const std::int64_t now = m_clock.nowMs();
    // Has to stay last: act() may reach finish(), which destroys the friend that `visitor` refers
    // to.
    if (now >= m_meetNextAt)
        act(now);
}

void DeskVisits::stepAlone()
{
    m_model.desk.meeting = false;
    const bool isSleepy = sleepy();
    // A visitor announced during sleep is discarded, not kept for the waking pet.
    if (isSleepy && m_model.visitor())
        m_model.clearVisitor();
    if (!isSleepy && !m_noteQueue.empty()) {
        // Copied because pop_front() destroys the element. One note is taken per frame, and if it
        // starts a visit the rest wait until that visit ends.
        const SentNote note = m_noteQueue.front();
        m_noteQueue.pop_front();
        onNote(note);
        return;
    }
    // An errand, a call or a held pet merely puts the visit off: the announcement is not cleared
    // here.
    if (isSleepy || !m_model.visitor() || m_desk.onErrand() || m_model.ambient.inCall || m_desk.isHeld())
        return;
    takeAnnouncement();
}

// The face announced a passing visitor: the pet's visit records say who actually comes.
void DeskVisits::takeAnnouncement()
{
    // Copied before clearVisitor() takes the announcement away.
    const EyeConfig announced = *m_model.visitor();
    m_model.clearVisitor();
    const std::string announcedId(styleId(announced.style));
    const std::string own(styleId(m_model.config.style));
    std::vector<std::string> candidates;
    for (const EyeStyle style : reactions::visitorsFor(m_model.config.style))
        candidates.emplace_back(styleId(style));
    // Drawn into locals because C++ leaves the order of evaluating arguments open, and a seeded
    // run must use its draws in a fixed order.
    const double r1 = m_random.nextDouble();
    const double r2 = m_random.nextDouble();
    std::string chosen = m_habits.friends.choose(announcedId, candidates, r1, r2);
    // When the records replace the announced friend with a rival, half of those swaps are undone.
    // A rival that was announced itself stays.
    if (chosen != announcedId && growth::rivals(chosen, own) && m_random.nextDouble() < 0.5)
        chosen = announcedId;
    if (chosen == announcedId) {
        startMeeting(announced);
        return;
    }
    const std::optional<EyeStyle> style = styleWithId(chosen);
    // A swapped-in friend wears the pet's own settings with another style; an id that matches no
    // style falls back to the announced look.
    startMeeting(style ? m_model.config.withStyle(*style) : announced);
}

DeskPoint DeskVisits::friendTarget() const
{
    const meet::Friend& visitor = *m_visitor;
    const DeskRect screen = m_desk.petScreen();
    const double r = visitor.radius;
    const bool right = m_meetSide > 0;
    const DeskPoint centre = petCentre();
    // Tested before hiding, so a friend that is sent off while hidden still leaves. Its target
    // lies two radii past the edge, which takes it fully out of view.
    if (m_meet == Meet::part)
        return { right ? screen.x + screen.w + 2 * r : screen.x - 2 * r, visitor.y };
    if (m_hiding) {
        const double inView = hidingInView * size();
        // On a screen 1000 wide, with size 100 and radius 41, the centre goes to 1000 - 22 + 41 =
        // 1019; the friend's left side is then at 978 and 22 points of it show.
        return { right ? screen.x + screen.w - inView + r : screen.x + inView - r, centre.y };
    }
    // Worked out anew from the pet's centre in each frame, so the friend keeps its gap while the
    // pet moves.
    return { centre.x + m_meetSide * size() * m_meetGap, centre.y };
}

// ---- Starting, acting, parting ----

void DeskVisits::startMeeting(const EyeConfig& config, std::optional<SentNote> note)
{
    const std::int64_t now = m_clock.nowMs();
    // Cuts off delayed acts of an earlier visit, which compare this number before they run.
    ++m_visit;
    m_meetNote = std::move(note);
    const DeskRect screen = m_desk.petScreen();
    const DeskPoint centre = petCentre();
    // The friend comes from the farther edge: with the pet at 700 on a screen from 0 to 1000 the
    // side is -1, and a radius of 41 starts it at -41, just out of view.
    m_meetSide = centre.x > screen.x + screen.w / 2 ? -1 : 1;
    const double r = friendShare * size();
    const double startX = m_meetSide > 0 ? screen.x + screen.w + r : screen.x - r;
    m_visitor = std::make_unique<meet::Friend>(config, startX, centre.y, -m_meetSide, r, m_friendSeeds.nextU64());
    m_friendId = std::string(styleId(config.style));

    m_meetGap = startGap;
    m_meet = Meet::arrive;
    m_meetStartAt = now;
    m_meetNextAt = now + arriveMs;
    m_meetEndAt = now + playMs + randomBelow(playSpreadMs);
    m_lastBeat = -1;
    m_beatRun = 0;
    m_hiding = false;
    // Read before finish() records this visit, so 0 means a first meeting for the whole visit.
    m_pastVisits = m_habits.friends.visits(m_friendId);
    m_beatCounts.clear();
    m_rival = growth::rivals(styleId(m_model.config.style), m_friendId);
    // Replaces the end set above, as does a carried note below.
    if (m_rival)
        m_meetEndAt = now + rivalPlayMs + randomBelow(rivalSpreadMs);
    if (!m_meetNote) {
        const std::string line = chatter::friendLine(m_friendId, m_random.nextDouble());
        whileVisiting(greetLineMs, true, [this, line] { m_model.sayLine(line); });
    } else {
        // A pet that brings a note is not treated as a rival, so the note's greeting and the usual
        // beats apply.
        m_rival = false;
        m_meetEndAt = now + notePlayMs;
    }
    // Set here as well as in step(), because onNote() can start a visit between frames.
    m_model.desk.meeting = true;
    m_desk.repace();
}

void DeskVisits::act(std::int64_t now)
{
    switch (m_meet) {
    case Meet::none:
        return;
    case Meet::arrive:
        greet(now);
        m_meet = Meet::greet;
        return;
    case Meet::greet:
    case Meet::play:
        // A hidden friend gets one more beat even after the end time, so hide and seek finishes
        // with it being found before the pets part.
        if (now < m_meetEndAt || m_hiding) {
            const int beat = playTogether(now);
            m_meet = Meet::play;
            // The beat just played decides how long the wait for the next one is.
            m_meetNextAt = now + MeetBeats::lengthMs(beat, m_random.nextDouble());
        } else {
            part();
        }
        return;
    case Meet::part:
        finish(now);
        return;
    }
}

void DeskVisits::greet(std::int64_t now)
{
    meet::Friend& visitor = *m_visitor;
    // The default wait; a first visit and a note that is not a gift set a longer one below.
    m_meetNextAt = now + firstBeatMs;
    if (m_meetNote) {
        greetWithNote(*m_meetNote, now);
    } else if (m_rival) {
        m_model.trigger(EyeGesture::sideEye);
        visitor.plays(EyeGesture::smug);
        const std::string line = "😤 " + std::string(chatter::styleEmoji(m_friendId)) + " 🙄";
        // Over the friendly greeting said as the rival arrived.
        whileVisiting(rivalLineMs, true, [this, line] { m_model.sayLine(line, true); });
    } else if (m_pastVisits >= 1) {
        // One or two earlier visits earn sparkles, three or more hearts.
        m_model.trigger(m_pastVisits >= oldFriendVisits ? EyeGesture::loveStruck : EyeGesture::sparkleExcited);
        visitor.plays(EyeGesture::happy);
    } else {
        m_model.trigger(EyeGesture::bashful);
        visitor.plays(EyeGesture::peek);
        m_meetNextAt = now + shyFirstBeatMs;
    }
}

void DeskVisits::greetWithNote(const SentNote& note, std::int64_t now)
{
    meet::Friend& visitor = *m_visitor;
    visitor.plays(visit_cards::greeting(note.kind));
    const EyeGesture answer = notes::answer(note.kind, m_random.nextDouble());
    const std::string says = notes::says(note.kind, note.find);
    m_noteCard = NoteCard { says + " " + note.name, now + NoteCard::showsMs, true };
    if (notes::isGift(note.kind, note.find)) {
        m_model.trigger(answer);
        // The side is the way the friend faces, so a friend on the right gives -1 and takeGift()
        // lays the gift on the right, next to the friend.
        takeGift(note.kind, note.find, visitor.x > petCentre().x ? -1 : 1);
        return;
    }
    // Neither part of the note's flight is dropped when the user holds the pet. The position is
    // read when the act runs, as the friend may have moved by then.
    whileVisiting(noteFliesMs, false, [this, says] {
        const meet::Friend& friendNow = *m_visitor;
        m_friendSay = FriendSay { says, DeskPoint { friendNow.x, friendNow.y - sayRise * friendNow.radius }, m_clock.nowMs() };
    });
    whileVisiting(noteLandsMs, false, [this, answer] {
        m_model.trigger(answer);
        m_desk.sound("note");
    });
    m_meetNextAt = now + noteFirstBeatMs;
}

int DeskVisits::playTogether(std::int64_t now)
{
    meet::Friend& visitor = *m_visitor;
    // A hide leaves its other half for the next call. Being found raises the run to at least 2, so
    // pick() answers with a rest if it is asked next. It is not counted in m_beatCounts.
    if (m_hiding) {
        m_hiding = false;
        m_meetGap = foundGap;
        m_model.trigger(EyeGesture::sparkleExcited);
        visitor.plays(EyeGesture::laugh);
        m_lastBeat = MeetBeats::foundYou;
        ++m_beatRun;
        return MeetBeats::foundYou;
    }
    // At least 1, so the division below cannot be by zero.
    const double span = static_cast<double>(std::max<std::int64_t>(m_meetEndAt - m_meetStartAt, 1));
    // Halfway through a visit by a friend with four earlier visits this is 0.5 + 0.24 = 0.74,
    // which pick() turns into a rest chance of 0.74 * 0.4 + 0.12 = 0.416.
    const double progress = clampTo(static_cast<double>(now - m_meetStartAt) / span
            + static_cast<double>(std::min(m_pastVisits, restVisitsCap)) * restPerVisit,
        0.0, 1.0);
    int beat = 0;
    const std::optional<int> favourite = m_habits.friends.favouriteBeat(m_friendId);
    // Half of a rival's beats are a tease or a run. They bypass pick(), so they may repeat and may
    // come where a rest was due.
    if (m_rival && m_random.nextDouble() < 0.5) {
        beat = m_random.nextDouble() < 0.5 ? MeetBeats::tease : MeetBeats::run;
    } else if (m_lastBeat < 0 && favourite && *favourite != MeetBeats::foundYou && *favourite >= 0) {
        beat = *favourite;
    } else {
        const double r1 = m_random.nextDouble();
        const double r2 = m_random.nextDouble();
        beat = MeetBeats::pick(m_lastBeat, m_beatRun, progress, r1, r2);
    }
    const auto counted = std::find_if(m_beatCounts.begin(), m_beatCounts.end(), [beat](const auto& c) { return c.first == beat; });
    if (counted != m_beatCounts.end())
        ++counted->second;
    else
        m_beatCounts.emplace_back(beat, 1);
    m_lastBeat = beat;
    // A rest starts the count again; pick() forces one once the run reaches 2.
    m_beatRun = beat == MeetBeats::rest ? 0 : m_beatRun + 1;
    actOut(beat);
    return beat;
}

// The pet's part of a beat; the friend plays its gesture and keeps its new distance.
void DeskVisits::actOut(int beat)
{
    meet::Friend& visitor = *m_visitor;
    // The clamp keeps the index inside the seven entries.
    const BeatAct& shared = beatActs[static_cast<std::size_t>(std::clamp(beat, 0, MeetBeats::rest))];
    const double s = size();
    const DeskPoint centre = petCentre();
    const RoamBox area = m_roam.moveArea();
    // A point on the pet's own side of the friend, as the pet's top-left.
    const auto besideFriend = [&](double sizes) { return visitor.x - m_meetSide * sizes * s - s / 2; };
    switch (beat) {
    case MeetBeats::hop:
        // With the friend at 600 on the right and size 100 the top-left goes to 600 - 90 - 50 =
        // 460, so the pet's centre ends at 510, 90 points short of the friend.
        m_roam.travelTo(besideFriend(hopNear), m_roam.y(), Route::hop);
        break;
    case MeetBeats::run:
        m_roam.travelTo(besideFriend(runNear), m_roam.y(), Route::line);
        m_model.trigger(EyeGesture::laugh);
        break;
    case MeetBeats::pounce:
        m_desk.pounce();
        break;
    case MeetBeats::tease:
        m_model.trigger(EyeGesture::cheeky);
        break;
    case MeetBeats::hide:
        m_model.trigger(EyeGesture::scanSuspicious);
        // The clamp is needed as 2.2 sizes ahead can lie beyond the area the pet may move in.
        m_roam.travelTo(clampTo(centre.x + m_meetSide * creepReach * s - s / 2, area.l, area.r), m_roam.y(), Route::creep);
        // Sends the friend to the screen edge through friendTarget() and makes the next beat found
        // you.
        m_hiding = true;
        break;
    case MeetBeats::drop:
        // The top-left lies 0.75 sizes above the friend's centre, which puts the pet's centre a
        // quarter size above it.
        m_roam.travelTo(clampTo(visitor.x - s / 2, area.l, area.r), clampTo(visitor.y - dropAbove * s, area.t, area.b),
            Route::drop);
        break;
    default:
        m_model.trigger(EyeGesture::content);
        break;
    }
    visitor.plays(beat == MeetBeats::tease && m_rival ? EyeGesture::grumpy : shared.friendPlays);
    m_meetGap = shared.gap;
    m_desk.repace();
}

void DeskVisits::part()
{
    // A sleeping pet does not wave, though the friend still does.
    if (m_model.mood() != EyeMood::asleep)
        m_model.trigger(EyeGesture::wave);
    m_visitor->plays(EyeGesture::wave);
    m_meet = Meet::part;
    m_meetNextAt = m_clock.nowMs() + partMs;
}

void DeskVisits::finish(std::int64_t now)
{
    // A visit that brought a note leaves no trace in the diary or the visit records, so it does
    // not make the friend an older one.
    if (!m_meetNote) {
        m_habits.diary.add((m_rival ? "rival:" : "friend:") + m_friendId, now);
        std::vector<std::pair<int, int>> played;
        for (const auto& [beat, count] : m_beatCounts) {
            // Rest and found you are not chosen for play, so they are kept out of the counts
            // behind favouriteBeat().
            if (beat != MeetBeats::rest && beat != MeetBeats::foundYou)
                played.emplace_back(beat, count);
        }
        m_habits.friends.visited(m_friendId, now, played);
        m_desk.keep();
    }
    m_meetNote.reset();
    m_meet = Meet::none;
    m_visitor.reset();
    m_model.desk.meeting = false;
    m_desk.repace();
}

void DeskVisits::whileVisiting(std::int64_t ms, bool droppedWhileHeld, std::function<void()> act)
{
    const std::uint64_t visit = m_visit;
    auto run = [this, visit, act = std::move(act)] {
        // Both tests are needed: the number catches a newer visit, the state catches one that
        // ended with none after it. Together they let the act read m_visitor freely.
        if (m_visit == visit && m_meet != Meet::none)
            act();
    };
    if (droppedWhileHeld)
        m_desk.later(ms, std::move(run));
    else
        m_desk.after(ms, std::move(run));
}

// ---- Notes, gifts, games ----

void DeskVisits::onNote(const SentNote& note)
{
    if (sleepy()) {
        // Once the queue is full the new note is dropped and the older ones stay.
        if (m_noteQueue.size() < maxQueued)
            m_noteQueue.push_back(note);
        return;
    }
    const std::optional<EyeStyle> style = visibleStyleWithId(note.pet);
    // A visit needs a style shown here, no other visit under way and no leash; otherwise the pet
    // reacts at once and a card stands in.
    if (!style || isRunning() || m_desk.leashOn()) {
        m_model.trigger(notes::answer(note.kind, m_random.nextDouble()));
        showCard(visit_cards::note(note));
        // A gift makes its own sound in takeGift(), which returns at once for other notes.
        if (!notes::isGift(note.kind, note.find))
            m_desk.sound("note");
        takeGift(note.kind, note.find, 1);
        return;
    }
    startMeeting(EyeConfig {}.withStyle(*style), note);
}

void DeskVisits::takeGift(const std::string& kind, const std::string& find, double side)
{
    if (!notes::isGift(kind, find))
        return;
    const std::int64_t now = m_clock.nowMs();
    m_desk.sound("gift");
    const double s = size();
    // As used below, entry 0 reaches left of the centre, 2 right and 3 down; half a size stands in
    // when the room gives none.
    const std::array<double, 4> reach = m_roam.room.reach.value_or(std::array<double, 4> { s / 2, s / 2, s / 2, s / 2 });
    const double g = giftShare * s;
    // With size 100 and a reach of 50, g is 17 and the gift lies 50 + 18.7 = 68.7 points from the
    // centre, to the right for a negative side.
    const double dx = side < 0 ? reach[2] + 1.1 * g : -(reach[0] + 1.1 * g);
    const DeskPoint centre = petCentre();
    m_desk.showFind(find, DeskPoint { centre.x + dx, centre.y + reach[3] - 0.4 * g });
    m_habits.finds.add(find, now);
    m_habits.diary.add("gift:" + find, now);
    // Read after the gift is added, so this gift can already change the favourite.
    if (const std::optional<std::string> favourite = m_habits.finds.favourite())
        m_model.desk.favouriteGlyph = std::string(habits::findGlyph(*favourite));
    m_desk.keep();
}

void DeskVisits::rpsShow(const std::string& name, const std::string& mine, const std::string& theirs, int result,
    const std::string& tally)
{
    m_model.trigger(result > 0 ? EyeGesture::party : result < 0 ? EyeGesture::sadDroop : EyeGesture::giggle);
    showCard(visit_cards::rps(name, mine, theirs, result, tally));
}

void DeskVisits::potatoTick(Potatoes& potatoes)
{
    const std::int64_t now = m_clock.nowMs();
    const bool paused = m_model.ambient.quiet || m_model.mood() == EyeMood::asleep;
    // The interval since the last call counts as paused if either end of it was. The first call
    // has no earlier time and passes 0.
    const std::optional<PotatoTick> tick = potatoes.tick(paused || m_potatoPaused, m_potatoAtMs != 0 ? now - m_potatoAtMs : 0);
    // Stored before the early return, so the next interval starts here even when there is nothing
    // to show.
    m_potatoAtMs = now;
    m_potatoPaused = paused;
    if (!tick)
        return;
    if (!tick->popped) {
        showCard(visit_cards::potatoLeft(tick->minutes));
        return;
    }
    m_model.trigger(EyeGesture::dizzySpiral);
    showCard(visit_cards::potatoPopped(tick->popped->chain));
    m_desk.sound("note");
}

void DeskVisits::showCard(std::string text)
{
    m_noteCard = NoteCard { std::move(text), m_clock.nowMs() + NoteCard::showsMs, false };
}

void DeskVisits::dropExpired()
{
    const std::int64_t now = m_clock.nowMs();
    if (m_noteCard && m_noteCard->untilMs < now)
        m_noteCard.reset();
    // The second test drops a note whose start lies in the future after the clock was set back; it
    // would otherwise hang until the clock caught up.
    if (m_friendSay && (now - m_friendSay->startMs >= FriendSay::fliesMs || now < m_friendSay->startMs))
        m_friendSay.reset();
}

}

/*
 * Holds the queue of potatoes and moves them on. Notes enter through take(), which queues them,
 * sends them back or spreads the news of a pop; pass() sends the front one on, and tick() warns
 * about it or pops it. Changes are made on a copy of the list and go through save(), which trims,
 * stores and signals, so memory and prefs stay in step. Only the front potato has a running
 * deadline; drop() starts the next one's when it moves up.
 */
#include "pet/cloud/potatoes.h"

#include "pet/cloud/social.h"
#include "pet/host_link/native_bridge.h"
#include "toolkit/clock.h"
#include "toolkit/prefs_store.h"

#include <QPointer>
#include <algorithm>
#include <set>

namespace pemmo {

using jsonread::Json;

namespace {

constexpr std::int64_t warnLateMs = 300'000;
constexpr std::int64_t warnEarlyMs = 900'000;

// The inverse of seenOf(), for uids that hold no comma.
std::string joined(const std::vector<std::string>& uids)
{
    std::string out;
    for (const auto& uid : uids)
        out += (out.empty() ? "" : ",") + uid;
    return out;
}

std::string textOf(const Json& entry, const char* key)
{
    const Json* value = jsonread::member(entry, key);
    if (!value)
        return "null";
    return value->is_string() ? value->get<std::string>() : value->dump();
}

}

Potatoes::Potatoes(Social& social, PrefsStore& prefs, const Clock& clock, std::function<std::optional<std::string>()> ownUid,
    QObject* parent)
    : QObject(parent)
    , m_social(social)
    , m_prefs(prefs)
    , m_clock(clock)
    , m_ownUid(std::move(ownUid))
{
}

std::int64_t Potatoes::nowMs() const
{
    return m_clock.nowMs();
}

// Splits at commas and skips empty pieces, so "a,,b" gives a and b and an empty text gives an
// empty list. Duplicates are kept. Reading stops at maxSeenUids, however long the text from the
// note is.
std::vector<std::string> Potatoes::seenOf(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size() && out.size() < notes::maxSeenUids) {
        const auto comma = text.find(',', start);
        const std::string uid = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!uid.empty())
            out.push_back(uid);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

std::string Potatoes::passes(std::int64_t n)
{
    return n == 1 ? "1 pass" : std::to_string(n) + " passes";
}

// With no potato in hand a new one is started, which anybody may get.
bool Potatoes::mayPass(const std::optional<Potato>& potato, const std::string& uid)
{
    return !potato || std::find(potato->seen.begin(), potato->seen.end(), uid) == potato->seen.end();
}

PotatoState Potatoes::state() const
{
    if (m_all.empty())
        return {};
    const Potato& hand = m_all.front();
    return { hand.name, hand.chain, hand.until, static_cast<int>(m_all.size()) - 1, hand.seen };
}

// Stored values are brought back into range on reading rather than trusted, and entries that are
// no objects are skipped. Text that does not parse leaves the list empty. The signal is sent in
// every case.
void Potatoes::load()
{
    m_all.clear();
    const auto list = jsonread::parse(m_prefs.getText("potato.all").value_or("[]"));
    if (list && list->is_array()) {
        for (const Json& entry : *list) {
            if (!entry.is_object())
                continue;
            Potato potato;
            potato.from = textOf(entry, "from");
            potato.name = textOf(entry, "name");
            const Json* pet = jsonread::member(entry, "pet");
            potato.pet = pet && pet->is_string() ? notes::knownPet(pet->get<std::string>()) : "";
            potato.chain = std::clamp<std::int64_t>(jsonread::intOr(entry, "chain", 0), 0, notes::maxChain);
            const Json* seen = jsonread::member(entry, "seen");
            potato.seen = seenOf(seen && seen->is_string() ? seen->get<std::string>() : "");
            potato.until = std::max<std::int64_t>(0, jsonread::intOr(entry, "until", 0));
            potato.warned = static_cast<int>(std::clamp<std::int64_t>(jsonread::intOr(entry, "warned", 0), 0, 2));
            // Ids are not stored. They are handed out anew on each load and only need to be unique
            // while the program runs.
            potato.id = m_nextId++;
            m_all.push_back(std::move(potato));
            if (m_all.size() >= maxHeld)
                break;
        }
    }
    emit stateChanged();
}

void Potatoes::save(std::vector<Potato> list)
{
    // Trims from the back, so with five held a sixth newcomer is lost and the one in hand stays.
    if (list.size() > maxHeld)
        list.resize(maxHeld);
    m_all = std::move(list);
    Json stored = Json::array();
    for (const Potato& potato : m_all) {
        stored.push_back({ { "from", potato.from }, { "name", potato.name }, { "pet", potato.pet }, { "chain", potato.chain },
            { "seen", joined(potato.seen) }, { "until", potato.until }, { "warned", potato.warned } });
    }
    // Names come from other people, and a strict dump would throw on invalid UTF-8; replacing the
    // bad bytes lets the save go through.
    m_prefs.put("potato.all", stored.dump(-1, ' ', false, Json::error_handler_t::replace));
    emit stateChanged();
}

// A potato that arrives with its chain at popChain is never held: it pops on arrival, and those
// who had it are told. A "popped" note ends here without changing the list.
void Potatoes::take(const Note& note)
{
    const auto seen = seenOf(note.seen);
    if (note.kind == "popped" || note.chain >= popChain) {
        if (note.kind == "potato")
            tell(seen, note.chain);
        return;
    }
    const std::string me = m_ownUid().value_or("");
    const bool heldBefore = !me.empty() && std::find(seen.begin(), seen.end(), me) != seen.end();
    // A potato this user has already held is taken back even from a friend whose level is "off",
    // so one sent on and then returned is not bounced again.
    if (m_social.levelOf(note.from) != "off" || heldBefore) {
        std::vector<Potato> list = m_all;
        // Gets its deadline now only if nothing is in hand; otherwise until stays 0 and drop()
        // sets it later.
        list.push_back({ note.from, m_social.shown(note.from, note.name), note.pet, note.chain, seen,
            m_all.empty() ? nowMs() + holdMs : 0, 0, m_nextId++ });
        save(std::move(list));
        return;
    }
    // Goes back to its sender with chain and seen list unchanged, so the detour does not count as
    // a pass.
    m_social.sendPotato({ note.from, note.name, note.pet }, "potato", note.chain, note.seen, [](const auto&) { });
}

// The potato leaves the list only after the send has succeeded; on an error it stays in hand with
// its deadline still running. `done` gets the error text, or nothing on success.
void Potatoes::pass(const Friend& to, std::function<void(const std::optional<std::string>& text)> done)
{
    const auto me = m_ownUid();
    if (!me) {
        done("Sign in to send.");
        return;
    }
    const std::optional<Potato> hand = m_all.empty() ? std::nullopt : std::optional<Potato>(m_all.front());
    if (!mayPass(hand, to.to)) {
        done(m_social.shown(to.to, to.name) + " has had this one.");
        return;
    }
    // A new potato starts at chain 1; one that came with chain 4 goes out with 5.
    const std::int64_t chain = (hand ? hand->chain : 0) + 1;
    std::vector<std::string> seen = hand ? hand->seen : std::vector<std::string> {};
    if (std::find(seen.begin(), seen.end(), *me) == seen.end())
        seen.push_back(*me);
    // The answer comes later, and by then the potato may have popped and another moved up. The id
    // makes drop() remove this one or, if it is gone, nothing.
    const std::optional<std::uint64_t> passed = hand ? std::optional<std::uint64_t>(hand->id) : std::nullopt;
    QPointer<Potatoes> self(this);
    m_social.sendPotato(to, "potato", chain, joined(seen), [self, passed, chain, done](const std::optional<std::string>& text) {
        if (!self)
            return;
        if (text) {
            done(text);
            return;
        }
        if (passed)
            self->drop(*passed);
        NativeBridge::stat("potato_passed", { { "chain", Value(chain) } });
        done(std::nullopt);
    });
}

void Potatoes::drop(std::uint64_t id)
{
    std::vector<Potato> list = m_all;
    const auto found = std::find_if(list.begin(), list.end(), [id](const Potato& potato) { return potato.id == id; });
    if (found == list.end())
        return;
    // Only when the front potato goes does the next get a full holdMs and a fresh set of warnings.
    // Removing a waiting one must not extend the time of the one in hand.
    const bool wasInHand = found == list.begin();
    list.erase(found);
    if (wasInHand && !list.empty()) {
        list.front().until = nowMs() + holdMs;
        list.front().warned = 0;
    }
    save(std::move(list));
}

void Potatoes::tell(const std::vector<std::string>& seen, std::int64_t chain)
{
    const std::string me = m_ownUid().value_or("");
    std::vector<Friend> targets;
    std::set<std::string> told;
    for (const auto& uid : seen) {
        // Skips this user and repeated uids, so a friend listed twice is told once.
        if (uid == me || !told.insert(uid).second)
            continue;
        // The list came in a note: only friends are written to, never a name it made up.
        for (const Friend& friendOf : m_social.list()) {
            if (friendOf.to == uid)
                targets.push_back(friendOf);
        }
    }
    tellNext(std::make_shared<const Telling>(Telling { std::move(targets), chain }), 0);
}

void Potatoes::tellNext(std::shared_ptr<const Telling> telling, std::size_t next)
{
    if (next >= telling->targets.size())
        return;
    // One after the other, each waiting for the one before. Only the send in flight
    // holds the list, so it goes with it when its answer never comes.
    QPointer<Potatoes> self(this);
    // The result of a send is ignored, so one friend who can't be reached does not keep the rest
    // from hearing.
    m_social.sendPotato(telling->targets[next], "popped", telling->chain, "", [self, telling, next](const auto&) {
        if (self)
            self->tellNext(telling, next + 1);
    });
}

std::optional<PotatoTick> Potatoes::tick(bool paused, std::int64_t elapsedMs)
{
    if (m_all.empty())
        return std::nullopt;
    std::vector<Potato> list = m_all;
    Potato& hand = list.front();
    if (paused) {
        // Moves the deadline along by the time that passed, so a pause uses up none of the hour. A
        // negative elapsed time counts as 0.
        hand.until += std::max<std::int64_t>(0, elapsedMs);
        save(std::move(list));
        return std::nullopt;
    }
    const std::int64_t now = nowMs();
    if (now < hand.until) {
        const std::int64_t left = hand.until - now;
        // Level 0 is the warning at 15 minutes, level 1 the one at 5. warned holds the last level
        // plus one, so each is given once: at 15 minutes left warned becomes 1 and later level 0
        // ticks stay silent, until 5 minutes left gives level 1 and sets it to 2. If the first
        // tick comes at 3 minutes, only the late warning is given.
        const int level = left <= warnLateMs ? 1 : left <= warnEarlyMs ? 0 : -1;
        if (level < 0 || level < hand.warned)
            return std::nullopt;
        hand.warned = level + 1;
        save(std::move(list));
        // Rounded up, so even 1 ms left reads as 1 minute.
        return PotatoTick { std::nullopt, (left + 59'999) / 60'000 };
    }
    const Potato popped = hand;
    drop(popped.id);
    NativeBridge::stat("potato_popped", { { "chain", Value(popped.chain) } });
    tell(popped.seen, popped.chain);
    return PotatoTick { popped, 0 };
}

}

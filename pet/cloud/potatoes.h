#pragma once

#include "pet/cloud/social_records.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pemmo {

class Clock;
class PrefsStore;
class Social;

// A hot potato held by this user.
struct Potato {
    std::string from;
    std::string name;
    std::string pet;
    std::int64_t chain = 0;
    std::vector<std::string> seen;
    std::int64_t until = 0; // when it pops; 0 while it waits behind another
    int warned = 0;
    // Which potato this is, for as long as it is held here: a pass drops this one and
    // no other, whatever came or went meanwhile.
    std::uint64_t id = 0;

    bool operator==(const Potato&) const = default;
};

// The potato in hand as menus show it.
struct PotatoState {
    std::optional<std::string> name;
    std::int64_t chain = 0;
    std::int64_t until = 0;
    int queued = 0;
    std::vector<std::string> seen;

    bool operator==(const PotatoState&) const = default;
};

// What a clock tick has to say: a potato that popped, or the minutes left in a warning.
struct PotatoTick {
    std::optional<Potato> popped;
    std::int64_t minutes = 0;
};

// Hot potato: passed from friend to friend as notes, an hour in each hand, popping in
// the hands of whoever holds it when the hour runs out or on the 20th pass. The first
// potato held is in hand; the others wait behind it.
class Potatoes : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t holdMs = 3'600'000;
    static constexpr std::int64_t popChain = 20;
    static constexpr std::size_t maxHeld = 5;

    Potatoes(Social& social, PrefsStore& prefs, const Clock& clock, std::function<std::optional<std::string>()> ownUid,
        QObject* parent = nullptr);

    const std::vector<Potato>& all() const { return m_all; }
    PotatoState state() const;

    void load();
    // An incoming "potato" or "popped" note.
    void take(const Note& note);
    // Passes the potato in hand (or a new one) to the friend: an error text, or nothing.
    void pass(const Friend& to, std::function<void(const std::optional<std::string>& text)> done);
    [[nodiscard]] static bool mayPass(const std::optional<Potato>& potato, const std::string& uid);
    // Once a minute: `paused` when the pet is away or asleep now or was at the last tick.
    std::optional<PotatoTick> tick(bool paused, std::int64_t elapsedMs);

    [[nodiscard]] static std::string passes(std::int64_t n);
    [[nodiscard]] static std::vector<std::string> seenOf(const std::string& text);

signals:
    void stateChanged();

private:
    void save(std::vector<Potato> list);
    void drop(std::uint64_t id);
    // The friends told that a potato popped, and its chain.
    struct Telling {
        std::vector<Friend> targets;
        std::int64_t chain = 0;
    };

    void tell(const std::vector<std::string>& seen, std::int64_t chain);
    void tellNext(std::shared_ptr<const Telling> telling, std::size_t next);
    std::int64_t nowMs() const;

    Social& m_social;
    PrefsStore& m_prefs;
    const Clock& m_clock;
    std::function<std::optional<std::string>()> m_ownUid;
    std::vector<Potato> m_all;
    std::uint64_t m_nextId = 1;
};

}

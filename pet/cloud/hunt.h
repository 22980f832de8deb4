#pragma once

#include "toolkit/json_read.h"
#include "toolkit/result.h"

#include <QObject>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pemmo {

class Clock;
class Cloud;
class PrefsStore;
class Social;

// A patch a friend's pet buried for the user.
struct HuntPatch {
    std::string from;
    std::string name = "A friend";
    std::string pet;
    std::int64_t at = 0;
    std::int64_t until = 0;
    std::map<int, std::string> dug; // cell (row * 6 + column) to what was found there
    std::int64_t found = 0;
    bool done = false;

    [[nodiscard]] static HuntPatch fromJson(const jsonread::Json& map);
    bool operator==(const HuntPatch&) const = default;
};

// The user's last patch out for one friend.
struct HuntOut {
    std::int64_t until = 0;
    bool done = false;

    bool operator==(const HuntOut&) const = default;
};

// One dig's answer: "find:<id>", "hot", "warm" or "cold".
struct DigResult {
    std::string result;
    std::int64_t digsLeft = 0;
    std::int64_t found = 0;
    bool done = false;

    [[nodiscard]] std::optional<std::string> find() const;
    bool operator==(const DigResult&) const = default;
};

struct HuntState {
    std::vector<HuntPatch> patches;
    std::int64_t digsLeft = 0;
    std::map<std::string, HuntOut> out;

    [[nodiscard]] static HuntState fromJson(const jsonread::Json& map);
    // The patches not done, newest first.
    [[nodiscard]] std::vector<HuntPatch> open() const;
    [[nodiscard]] HuntState withDig(const std::string& from, int cell, const DigResult& dig) const;

    bool operator==(const HuntState&) const = default;
};

// The treasure hunt's client: the patches friends buried for the user, digs in them,
// and burials of the pet's own finds for friends.
class Hunt : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t maxHave = 300;
    static constexpr std::size_t maxPool = 200;
    static constexpr std::size_t minPool = 3;
    static constexpr std::size_t nameUnits = 40;
    static constexpr std::int64_t buryEveryMs = 21'600'000;

    Hunt(Cloud& cloud, Social& social, PrefsStore& prefs, const Clock& clock, QUrl backend, QObject* parent = nullptr);

    const std::optional<HuntState>& state() const { return m_state; }

    // Loads the state; answers the state held afterwards, loaded or not.
    void load(const std::vector<std::string>& have, std::function<void(const std::optional<HuntState>&)> done);
    // One dig: the result, or the text to show.
    void dig(const std::string& from, int cell, const std::vector<std::string>& have,
        std::function<void(Result<DigResult> result)> done);
    // Buries some of the pet's finds for every friend whose last patch is finished:
    // the names of the friends a patch went to.
    void buryForFriends(const std::vector<std::pair<std::string, std::int64_t>>& findCounts, const std::string& styleId,
        std::function<void(std::vector<std::string> names)> done);
    // The shown pet's style id and its finds with their counts, from whoever keeps them.
    using FindCounts = std::vector<std::pair<std::string, std::int64_t>>;
    using PetFinds = std::function<void(std::function<void(const std::string& styleId, const FindCounts& counts)> done)>;
    // The burial at start, at most every 6 hours.
    void buryOnOpen(PetFinds finds, std::function<void()> done = {});

    // The local offset from UTC in whole minutes, east positive, at that time.
    [[nodiscard]] static int tzMinutes(std::int64_t ms);

signals:
    void stateChanged();

private:
    void request(const QByteArray& method, const QString& path, const std::optional<jsonread::Json>& body,
        std::function<void(Result<std::pair<int, jsonread::Json>>)> done);

    Cloud& m_cloud;
    Social& m_social;
    PrefsStore& m_prefs;
    const Clock& m_clock;
    QUrl m_backend;
    std::optional<HuntState> m_state;
};

}

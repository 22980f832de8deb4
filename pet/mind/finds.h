#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

// What sort of thing a find is; only ever compared.
enum class FindKind : std::uint8_t { nature, soft, shiny, food, trinket };

// The extra condition for a find to be possible.
enum class FindNeed : std::uint8_t {
    none,
    rain, // rain, drizzle or thunder
    snow, // snowing, or a winter month
    night,
};

// One row of the find table.
struct FindSpec {
    std::string_view id; // lower camel case, the key in every record and message
    std::string_view emoji;
    double weight = 1.0; // base likelihood; at most 1 counts as rare
    FindKind kind = FindKind::nature;
    int months = 0; // bit m set: month m (1..12) is in season; 0: all year
    FindNeed need = FindNeed::none;

    bool operator==(const FindSpec&) const = default;
};

namespace monthbits {
inline constexpr int springMonths = 56; // March to May
inline constexpr int summerMonths = 448; // June to August
inline constexpr int autumnMonths = 3584; // September to November
inline constexpr int winterMonths = 4102; // December to February
}

inline constexpr int findCount = 47;

// The one catalogue of finds. The order matters: the weighted walk goes in table
// order, and an unknown id reads as the first row.
inline constexpr std::array<FindSpec, findCount> findTable { {
    { "sprig", "🌿", 10, FindKind::nature, 0, FindNeed::none },
    { "pebble", "🪨", 10, FindKind::nature, 0, FindNeed::none },
    { "leaf", "🍃", 8, FindKind::nature, 0, FindNeed::none },
    { "feather", "🪶", 6, FindKind::soft, 0, FindNeed::none },
    { "clover", "☘️", 5, FindKind::nature, 0, FindNeed::none },
    { "blossom", "🌸", 8, FindKind::nature, monthbits::springMonths, FindNeed::none },
    { "tulip", "🌷", 4, FindKind::nature, monthbits::springMonths, FindNeed::none },
    { "daisy", "🌼", 6, FindKind::nature, 504, FindNeed::none },
    { "shell", "🐚", 6, FindKind::shiny, monthbits::summerMonths, FindNeed::none },
    { "sunflower", "🌻", 3, FindKind::nature, monthbits::summerMonths, FindNeed::none },
    { "strawberry", "🍓", 4, FindKind::food, monthbits::summerMonths, FindNeed::none },
    { "cherries", "🍒", 4, FindKind::food, monthbits::summerMonths, FindNeed::none },
    { "iceCube", "🧊", 2, FindKind::shiny, monthbits::summerMonths, FindNeed::none },
    { "acorn", "🌰", 8, FindKind::nature, monthbits::autumnMonths, FindNeed::none },
    { "mapleLeaf", "🍁", 8, FindKind::nature, monthbits::autumnMonths, FindNeed::none },
    { "fallenLeaf", "🍂", 8, FindKind::nature, monthbits::autumnMonths, FindNeed::none },
    { "apple", "🍎", 4, FindKind::food, monthbits::autumnMonths, FindNeed::none },
    { "mushroom", "🍄", 4, FindKind::nature, monthbits::autumnMonths, FindNeed::none },
    { "pumpkin", "🎃", 2, FindKind::food, 1024, FindNeed::none },
    { "mitten", "🧤", 3, FindKind::soft, monthbits::winterMonths, FindNeed::none },
    // A winter sweet: brought in from the cold, so only in the snow season.
    { "candy", "🍬", 4, FindKind::food, monthbits::winterMonths, FindNeed::snow },
    { "fourLeaf", "🍀", 1, FindKind::nature, 0, FindNeed::none },
    { "shootingStar", "🌠", 1, FindKind::shiny, 0, FindNeed::night },
    { "safetyPin", "🧷", 3, FindKind::trinket, 0, FindNeed::none },
    { "puzzlePiece", "🧩", 3, FindKind::trinket, 0, FindNeed::none },
    { "die", "🎲", 2, FindKind::trinket, 0, FindNeed::none },
    { "letter", "💌", 1, FindKind::trinket, 0, FindNeed::none },
    { "button", "🔘", 4, FindKind::trinket, 0, FindNeed::none },
    { "key", "🔑", 2, FindKind::trinket, 0, FindNeed::none },
    { "coin", "🪙", 3, FindKind::shiny, 0, FindNeed::none },
    { "gem", "💎", 1, FindKind::shiny, 0, FindNeed::none },
    { "ribbon", "🎀", 3, FindKind::soft, 0, FindNeed::none },
    { "yarnBall", "🧶", 3, FindKind::soft, 0, FindNeed::none },
    { "sock", "🧦", 3, FindKind::soft, 0, FindNeed::none },
    { "cookie", "🍪", 4, FindKind::food, 0, FindNeed::none },
    { "peach", "🍑", 3, FindKind::food, monthbits::summerMonths, FindNeed::none },
    { "snail", "🐌", 4, FindKind::nature, 0, FindNeed::rain },
    { "umbrella", "☂️", 2, FindKind::trinket, 0, FindNeed::rain },
    { "worm", "🪱", 3, FindKind::nature, 0, FindNeed::rain },
    { "rainbow", "🌈", 1, FindKind::nature, 0, FindNeed::rain },
    { "snowflake", "❄️", 5, FindKind::nature, 0, FindNeed::snow },
    { "snowman", "⛄", 2, FindKind::soft, 0, FindNeed::snow },
    { "crescentMoon", "🌙", 2, FindKind::shiny, 0, FindNeed::night },
    { "star", "⭐", 3, FindKind::shiny, 0, FindNeed::night },
    { "balloon", "🎈", 2, FindKind::trinket, 0, FindNeed::none },
    { "bell", "🔔", 2, FindKind::shiny, 4096, FindNeed::none },
    { "carrot", "🥕", 3, FindKind::food, 0, FindNeed::none },
} };

// The row with that id; the first row for any other id.
const FindSpec& findById(std::string_view id);
// Whether the id names a row of the table. Ids from friends, the panel or stored
// texts are checked with it before they are kept.
bool isFindId(std::string_view id);

// What the pet finds now: a weighted walk over the rows eligible in `month`
// (1..12) under the given conditions. `temperament` is the profile's temperament
// name, `owned` the ids the pet has found before, r in [0, 1).
const FindSpec& pickFind(std::string_view temperament, const std::set<std::string>& owned, int month,
    bool night, bool snow, bool wet, double r);
// The temperament's liking for a kind; 1 for every pair without a lean.
double findLean(std::string_view temperament, FindKind kind);
// The extra weight of finds the pet does not have yet, from how many rows it owns.
double findPullFor(int ownedCount);
// The display label ("Ice cube").
std::string findLabel(std::string_view id);
// The lower-case label with "a", "an" or "some" in front.
std::string findWithArticle(std::string_view label);

// One find of a pet: which and when.
struct FindAt {
    std::string id;
    std::int64_t ms = 0;

    bool operator==(const FindAt&) const = default;
};

// How often a pet found one thing and when it first did.
struct FindTally {
    std::string id;
    std::int64_t count = 0;
    std::int64_t firstMs = 0;

    bool operator==(const FindTally&) const = default;
};

// What one pet has found: its latest finds, oldest first, and a never trimmed
// tally in order of first finding. Only ids of the find table are ever kept.
class Finds {
public:
    static constexpr std::size_t maxRecent = 40;

    Finds() = default;
    Finds(std::vector<FindAt> recent, std::vector<FindTally> tally);

    // Malformed items, and items whose id is not a find, are skipped one by one.
    [[nodiscard]] static Finds decode(std::string_view recentText, std::string_view tallyText);
    std::string encode() const;
    std::string encodeTally() const;

    // Records one find; false, with nothing changed, for an id that is not a find.
    bool add(std::string_view id, std::int64_t ms);
    std::set<std::string> have() const;
    std::optional<std::string> favourite() const;
    // A past find to go back to, at most one per 20 hours and only finds at least a
    // day old; r in [0, 1].
    std::optional<std::string> revisit(std::int64_t nowMs, std::int64_t lastRevisitMs, double r) const;
    // Times beyond now and the clock's slack, made while the clock was ahead, become now;
    // whether any did.
    bool takeBackFuture(std::int64_t nowMs);

    const std::vector<FindAt>& recent() const { return m_recent; }
    const std::vector<FindTally>& tally() const { return m_tally; }

    bool operator==(const Finds&) const = default;

private:
    const FindTally* tallyOf(std::string_view id) const;

    std::vector<FindAt> m_recent;
    std::vector<FindTally> m_tally;
};

}

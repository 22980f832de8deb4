#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {
class Random;
}

namespace pemmo::server {

class SqlConnection;

// The treasure hunt's rules: a patch of 6 x 6 cells with 4 finds a friend buried, dug
// a cell at a time within a daily budget counted by the digger's own local day.
namespace hunt {

inline constexpr int side = 6;
inline constexpr int cells = side * side;
inline constexpr int findsPerPatch = 4;
inline constexpr int digsPerDay = 6;
// A patch can be dug for a week from its burial.
inline constexpr std::int64_t patchLifetimeMs = 7 * 86'400'000LL;
// What a client may claim: at most this many pool entries and own finds.
inline constexpr std::size_t maxPool = 200;
inline constexpr std::size_t maxHave = 300;
// The largest local offset from UTC there is, in minutes.
inline constexpr int maxTzMinutes = 14 * 60;
// A burier's name shown to the digger, in UTF-16 code units.
inline constexpr std::size_t maxNameUnits = 40;

// The ids of the claim that are finds of the table, each once, in the claim's order,
// at most `limit` of them.
[[nodiscard]] std::vector<std::string> knownFinds(const std::vector<std::string>& claimed, std::size_t limit);

// Which finds go where: `findsPerPatch` different cells, each with a find drawn by the
// table's weight from the pool, finds the digger lacks three times as likely; a find
// is drawn again only once every find of the pool is in the patch.
[[nodiscard]] std::map<int, std::string> bury(const std::vector<std::string>& pool, const std::set<std::string>& have,
    Random& random);

// The answer to a dig with no find: "hot" next to a find not yet dug out (also
// diagonally), "warm" two cells from one, "cold" otherwise.
[[nodiscard]] std::string hint(const std::map<int, std::string>& finds, const std::set<int>& dugCells, int cell);

// The digger's local day: the time shifted by the offset, in whole days.
[[nodiscard]] std::int64_t localDay(std::int64_t nowMs, int tzMinutes);

// The text cut to at most `maxNameUnits` UTF-16 units without splitting a character,
// control characters dropped; "A friend" when nothing is left or it is not UTF-8.
[[nodiscard]] std::string shownName(std::string_view name);

// A stored patch.
struct Patch {
    std::string owner; // the digger
    std::string from;  // the burier
    std::string name;
    std::string pet;
    std::int64_t atMs = 0;
    std::int64_t untilMs = 0;
    std::map<int, std::string> finds;
    // Cells in the order dug, with their answers.
    std::vector<std::pair<int, std::string>> dug;

    [[nodiscard]] int found() const;
    [[nodiscard]] bool done() const { return found() >= static_cast<int>(finds.size()); }
    [[nodiscard]] nlohmann::ordered_json replyJson() const;
};

// Storage, inside the caller's transaction.
[[nodiscard]] std::optional<Patch> patch(SqlConnection& sql, const std::string& owner, const std::string& from);
[[nodiscard]] std::vector<Patch> patchesFor(SqlConnection& sql, const std::string& owner, std::int64_t nowMs);
[[nodiscard]] std::vector<Patch> patchesFrom(SqlConnection& sql, const std::string& from, std::int64_t nowMs);
// Patches that ended before $1 go, by their index.
inline constexpr const char* expireStatement = "DELETE FROM hunt_patches WHERE until_ms < $1";
void putPatch(SqlConnection& sql, const Patch& patch);
// A digger's day for the dig budget. It begins at the digger's local midnight, but never
// before the last one has lasted a whole day, so a changed time zone cannot renew it.
struct DigDay {
    std::int64_t startMs = 0;
    int digs = 0;
};
[[nodiscard]] DigDay digDay(SqlConnection& sql, const std::string& uid, std::int64_t nowMs, int tzMinutes);
void countDig(SqlConnection& sql, const std::string& uid, const DigDay& day);
void keepHave(SqlConnection& sql, const std::string& uid, const std::vector<std::string>& have);
[[nodiscard]] std::set<std::string> haveOf(SqlConnection& sql, const std::string& uid);

}

}

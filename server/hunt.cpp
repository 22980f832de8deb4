/*
 * Decides where finds lie, what a miss is told and how many digs are left, and stores the result.
 * The rule functions, such as bury and hint, work on plain values; the storage functions turn rows
 * into Patch, DigDay or a set of ids and back. A patch is read whole, changed in memory and put
 * back whole, so a caller must hold other writers off between patch and putPatch. Likewise,
 * countDig expects the day that digDay has just given.
 */
#include "server/hunt.h"

#include "pet/mind/finds.h"
#include "server/documents.h"
#include "server/sql_connection.h"
#include "toolkit/random.h"

#include <algorithm>
#include <cstdlib>

namespace pemmo::server::hunt {

namespace {

using ordered_json = nlohmann::ordered_json;

constexpr std::int64_t dayMs = 86'400'000;
constexpr double lackingFactor = 3.0;
// Patches are kept a day past their end, so a late look still shows them done or gone.
constexpr std::int64_t keepAfterMs = dayMs;

const FindSpec* rowOf(std::string_view id)
{
    for (const FindSpec& row : findTable) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// Rounds down, where the language's division rounds towards zero: -3'600'000 / 86'400'000 gives 0,
// and the correction for a remainder with unlike signs makes it -1. b must not be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The larger of the row and column differences. Cells 0 and 7 are 1 apart, but 5 and 6 are 5
// apart, since 6 begins the next row.
int distance(int a, int b)
{
    return std::max(std::abs(a / side - b / side), std::abs(a % side - b % side));
}

std::int64_t number(const std::optional<std::string>& text)
{
    return text ? std::stoll(*text) : 0;
}

ordered_json findsJson(const std::map<int, std::string>& finds)
{
    ordered_json out = ordered_json::object();
    for (const auto& [cell, id] : finds)
        out[std::to_string(cell)] = id;
    return out;
}

ordered_json dugJson(const std::vector<std::pair<int, std::string>>& dug)
{
    ordered_json out = ordered_json::array();
    for (const auto& [cell, result] : dug)
        out.push_back({ { "cell", cell }, { "r", result } });
    return out;
}

// Rows written by this server only; anything else reads as empty.
Patch patchOf(const SqlRow& row)
{
    Patch patch;
    patch.owner = row.at(0).value_or("");
    patch.from = row.at(1).value_or("");
    patch.name = row.at(2).value_or("");
    patch.pet = row.at(3).value_or("");
    patch.atMs = number(row.at(4));
    patch.untilMs = number(row.at(5));
    // With exceptions off, broken text parses to a discarded value, which is no object, so finds
    // stays empty and the patch counts as done (0 found of 0).
    const auto finds = nlohmann::json::parse(row.at(6).value_or("{}"), nullptr, false);
    if (finds.is_object()) {
        for (const auto& [cell, id] : finds.items()) {
            if (id.is_string())
                patch.finds[std::stoi(cell)] = id.get<std::string>();
        }
    }
    const auto dug = nlohmann::json::parse(row.at(7).value_or("[]"), nullptr, false);
    if (dug.is_array()) {
        for (const auto& entry : dug) {
            if (entry.is_object() && entry.value("cell", -1) >= 0)
                patch.dug.emplace_back(entry.value("cell", 0), entry.value("r", std::string()));
        }
    }
    return patch;
}

// patchOf reads these by position and putPatch binds its eight values in this order, so a change
// here must be made in both.
constexpr const char* patchColumns = "owner, from_uid, name, pet, at_ms, until_ms, finds, dug";

// The column name is joined into the statement, so it must be a fixed name from the code; uid and
// time are bound. A patch whose until_ms equals nowMs is already left out.
std::vector<Patch> patchesWhere(SqlConnection& sql, const std::string& column, const std::string& uid, std::int64_t nowMs)
{
    std::vector<Patch> out;
    for (const auto& row : sql.query(std::string("SELECT ") + patchColumns + " FROM hunt_patches WHERE " + column
                 + " = $1 AND until_ms > $2 ORDER BY at_ms DESC, from_uid, owner",
             { uid, nowMs }))
        out.push_back(patchOf(row));
    return out;
}

}

std::vector<std::string> knownFinds(const std::vector<std::string>& claimed, std::size_t limit)
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& id : claimed) {
        if (out.size() >= limit)
            break;
        // Only accepted ids count towards the limit; unknown and repeated ones take no place.
        if (rowOf(id) && seen.insert(id).second)
            out.push_back(id);
    }
    return out;
}

std::map<int, std::string> bury(const std::vector<std::string>& pool, const std::set<std::string>& have, Random& random)
{
    std::map<int, std::string> out;
    if (pool.empty())
        return out;
    std::vector<std::string> left = pool;
    while (static_cast<int>(out.size()) < findsPerPatch) {
        // Refilled only when empty, so a pool of two finds puts each of them in the patch twice.
        if (left.empty())
            left = pool;
        double total = 0;
        std::vector<double> weights;
        for (const auto& id : left) {
            const FindSpec* row = rowOf(id);
            const double weight = (row ? row->weight : 1.0) * (have.contains(id) ? 1.0 : lackingFactor);
            weights.push_back(weight);
            total += weight;
        }
        double pick = random.nextDouble() * total;
        std::size_t chosen = 0;
        // Walks the weights until the pick falls inside one: with weights 3 and 1, a pick of 2.5
        // takes the first and 3.2 the second. The bound on chosen gives the last find whatever
        // rounding leaves over.
        while (chosen + 1 < left.size() && pick >= weights[chosen]) {
            pick -= weights[chosen];
            ++chosen;
        }
        int cell = random.nextInt(cells);
        // A taken cell passes the find on to the next free one, from 35 round to 0. This ends only
        // because a patch has fewer finds than cells.
        while (out.contains(cell))
            cell = (cell + 1) % cells;
        out[cell] = left[chosen];
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
    return out;
}

std::string hint(const std::map<int, std::string>& finds, const std::set<int>& dugCells, int cell)
{
    // Starts above the largest distance in a patch, 5, so with no find left the answer is cold.
    // With a find in cell 14, a dig at 0 is warm (2 away) and one at 7 is hot.
    int nearest = side;
    for (const auto& [at, id] : finds) {
        if (!dugCells.contains(at))
            nearest = std::min(nearest, distance(at, cell));
    }
    if (nearest <= 1)
        return "hot";
    if (nearest == 2)
        return "warm";
    return "cold";
}

std::int64_t localDay(std::int64_t nowMs, int tzMinutes)
{
    return floorDiv(nowMs + std::int64_t { tzMinutes } * 60'000, dayMs);
}

std::string shownName(std::string_view name)
{
    if (!isValidUtf8(name))
        return "A friend";
    std::string out;
    std::size_t units = 0;
    for (std::size_t i = 0; i < name.size();) {
        const auto lead = static_cast<unsigned char>(name[i]);
        // Relies on the UTF-8 check above: i then stands on a lead byte, and the whole character
        // is there to copy.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Characters past the basic plane take two UTF-16 units, and are kept whole or not at all.
        const std::size_t needs = length == 4 ? 2 : 1;
        if (units + needs > maxNameUnits)
            break;
        if (lead >= 0x20 && lead != 0x7f) {
            out.append(name.substr(i, length));
            units += needs;
        }
        i += length;
    }
    const auto first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string("A friend") : out;
}

// Goes by the cell, not the stored answer. A cell listed twice in dug would count twice and make
// done come early, so dig refuses repeats.
int Patch::found() const
{
    int count = 0;
    for (const auto& [cell, result] : dug) {
        if (finds.contains(cell))
            ++count;
    }
    return count;
}

ordered_json Patch::replyJson() const
{
    return {
        { "from", from },
        { "name", name },
        { "pet", pet },
        { "at", atMs },
        { "until", untilMs },
        { "dug", dugJson(dug) },
        { "found", found() },
        { "done", done() },
    };
}

// Does not look at the time: an ended patch is returned as long as its row exists, so callers
// compare untilMs themselves.
std::optional<Patch> patch(SqlConnection& sql, const std::string& owner, const std::string& from)
{
    const auto rows = sql.query(
        std::string("SELECT ") + patchColumns + " FROM hunt_patches WHERE owner = $1 AND from_uid = $2", { owner, from });
    if (rows.empty())
        return std::nullopt;
    return patchOf(rows.front());
}

std::vector<Patch> patchesFor(SqlConnection& sql, const std::string& owner, std::int64_t nowMs)
{
    return patchesWhere(sql, "owner", owner, nowMs);
}

std::vector<Patch> patchesFrom(SqlConnection& sql, const std::string& from, std::int64_t nowMs)
{
    return patchesWhere(sql, "from_uid", from, nowMs);
}

void putPatch(SqlConnection& sql, const Patch& patch)
{
    sql.exec(expireStatement, { patch.atMs - keepAfterMs });
    sql.exec(std::string("INSERT INTO hunt_patches (") + patchColumns
            + ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8)"
              " ON CONFLICT (owner, from_uid) DO UPDATE SET name = excluded.name, pet = excluded.pet,"
              " at_ms = excluded.at_ms, until_ms = excluded.until_ms, finds = excluded.finds, dug = excluded.dug",
        { patch.owner, patch.from, patch.name, patch.pet, patch.atMs, patch.untilMs, findsJson(patch.finds).dump(),
            dugJson(patch.dug).dump() });
}

DigDay digDay(SqlConnection& sql, const std::string& uid, std::int64_t nowMs, int tzMinutes)
{
    const auto rows = sql.query("SELECT start_ms, count FROM hunt_dig_days WHERE uid = $1", { uid });
    // Local midnight as a UTC time. With tz 120 at 23:00 UTC on day 0 (82'800'000), the local day
    // is 1, and 86'400'000 - 7'200'000 gives 79'200'000, which is 22:00 UTC.
    const std::int64_t midnight = localDay(nowMs, tzMinutes) * dayMs - std::int64_t { tzMinutes } * 60'000;
    if (rows.empty())
        return { midnight, 0 };
    const DigDay last { number(rows.front().at(0)), static_cast<int>(number(rows.front().at(1))) };
    if (nowMs < last.startMs + dayMs)
        return last;
    // If the last day began at 0 and the offset then moves from 0 to 120, midnight seen at
    // 86'400'000 is 79'200'000; taking the later value, 86'400'000, keeps the days from
    // overlapping.
    return { std::max(midnight, last.startMs + dayMs), 0 };
}

// Writes the count read earlier plus one, so two digs of one user must not overlap between digDay
// and here; dig takes a lock for that.
void countDig(SqlConnection& sql, const std::string& uid, const DigDay& day)
{
    sql.exec("INSERT INTO hunt_dig_days (uid, start_ms, count) VALUES ($1, $2, $3)"
             " ON CONFLICT (uid) DO UPDATE SET start_ms = excluded.start_ms, count = excluded.count",
        { uid, day.startMs, std::int64_t { day.digs + 1 } });
}

// Replaces the whole list. The comma is the separator, so an id containing one would come back
// from haveOf as two.
void keepHave(SqlConnection& sql, const std::string& uid, const std::vector<std::string>& have)
{
    std::string joined;
    for (const auto& id : have)
        joined += (joined.empty() ? "" : ",") + id;
    sql.exec("INSERT INTO hunt_have (uid, finds) VALUES ($1, $2) ON CONFLICT (uid) DO UPDATE SET finds = excluded.finds",
        { uid, joined });
}

std::set<std::string> haveOf(SqlConnection& sql, const std::string& uid)
{
    std::set<std::string> out;
    const auto rows = sql.query("SELECT finds FROM hunt_have WHERE uid = $1", { uid });
    if (rows.empty())
        return out;
    std::string text = rows.front().at(0).value_or("");
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const std::string id = text.substr(start, comma - start);
        if (!id.empty())
            out.insert(id);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

}

/*
 * Keeps two tallies in SQL: actions per user, kind and UTC day, and points per user and week.
 * Adding an action raises the daily count first, and that count decides whether the weekly points
 * grow. Reads find the current week through the same week number the writes use.
 */
#include "server/league.h"

#include "server/sql_connection.h"

namespace pemmo::server::league {

namespace {

constexpr std::int64_t dayMs = 86'400'000;
constexpr std::int64_t weekMs = 7 * dayMs;
// 1970-01-01 was a Thursday; weeks start on the Monday four days later.
constexpr std::int64_t firstMondayMs = 4 * dayMs;
// Daily counts older than this are of no use to the caps any more.
constexpr std::int64_t keepDays = 3;

// Rounds down where plain division rounds toward zero, so times before the first Monday get their
// own week: at 0 ms, -4 days over 7 gives week -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}

std::optional<Scoring> scoringOf(std::string_view kind)
{
    for (const Scoring& row : scoring) {
        if (row.kind == kind)
            return row;
    }
    return std::nullopt;
}

std::int64_t weekOf(std::int64_t nowMs)
{
    return floorDiv(nowMs - firstMondayMs, weekMs);
}

std::int64_t weekEndMs(std::int64_t week)
{
    return firstMondayMs + (week + 1) * weekMs;
}

int add(SqlConnection& sql, const std::string& uid, const Scoring& row, std::int64_t nowMs)
{
    const std::int64_t day = floorDiv(nowMs, dayMs);
    sql.lockKeys({ "league " + uid });
    // On day 100 this deletes days up to 96, for every user.
    sql.exec(expireStatement, { day - keepDays });
    const auto counted = sql.query("INSERT INTO league_daily (day, uid, kind, count) VALUES ($1, $2, $3, 1)"
                                   " ON CONFLICT (day, uid, kind) DO UPDATE SET count = league_daily.count + 1"
                                   " RETURNING count",
        { day, uid, std::string(row.kind) });
    const std::int64_t count = counted.empty() ? 0 : std::stoll(counted.front().at(0).value_or("0"));
    // The count includes this action and grows even past the cap: with perDay 5, the fifth earns
    // points and the sixth none.
    if (count > row.perDay)
        return 0;
    sql.exec("INSERT INTO league_points (week, uid, points) VALUES ($1, $2, $3)"
             " ON CONFLICT (week, uid) DO UPDATE SET points = league_points.points + excluded.points",
        { weekOf(nowMs), uid, std::int64_t { row.points } });
    return row.points;
}

std::map<std::string, std::int64_t> points(SqlConnection& sql, const std::vector<std::string>& uids, std::int64_t nowMs)
{
    std::map<std::string, std::int64_t> out;
    const std::int64_t week = weekOf(nowMs);
    for (const auto& uid : uids) {
        const auto rows = sql.query("SELECT points FROM league_points WHERE week = $1 AND uid = $2", { week, uid });
        out[uid] = rows.empty() ? 0 : std::stoll(rows.front().at(0).value_or("0"));
    }
    return out;
}

}

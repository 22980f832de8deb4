#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo::server {

class SqlConnection;

// The weekly league: every scoring action earns its kind's points for the week it falls
// in, until the kind's daily cap for that user is reached. Weeks run from Monday 00:00
// UTC; days are UTC days.
namespace league {

struct Scoring {
    std::string_view kind;
    int points = 0;
    // Actions of this kind that score per user and UTC day; later ones score nothing.
    int perDay = 0;
};

// The kinds a client reports, and "hunt" for a find dug out, which the hunt reports itself.
inline constexpr Scoring scoring[] = {
    { "gift", 3, 5 },
    { "potato", 2, 10 },
    { "note", 1, 20 },
    { "rps_win", 3, 10 },
    { "rps_draw", 1, 10 },
    { "hunt", 2, 8 },
};

[[nodiscard]] std::optional<Scoring> scoringOf(std::string_view kind);

// The week holding `nowMs`: its number and its end in ms since 1970.
[[nodiscard]] std::int64_t weekOf(std::int64_t nowMs);
[[nodiscard]] std::int64_t weekEndMs(std::int64_t week);

// Daily counts of days before $1 go, by the key they lead.
inline constexpr const char* expireStatement = "DELETE FROM league_daily WHERE day < $1";
// Adds the points of one action inside the caller's write transaction; the points
// earned (0 past the daily cap).
int add(SqlConnection& sql, const std::string& uid, const Scoring& scoring, std::int64_t nowMs);
// The week's points of those users (0 for a user without any).
[[nodiscard]] std::map<std::string, std::int64_t> points(SqlConnection& sql, const std::vector<std::string>& uids,
    std::int64_t nowMs);

}

}

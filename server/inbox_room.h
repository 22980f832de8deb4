#pragma once

#include <cstdint>
#include <string>

namespace pemmo::server {

class RateLimits;
class SqlConnection;

// Whether a user's inbox takes one more note from another user: the owner reads the
// whole inbox on every check, so it holds at most `maxNotes`; notes from people the owner
// has not added fill at most `strangersShare` of it, so the rest stays for friends
// however many strangers write; one stranger may have at most `maxFromStranger` notes
// waiting; and accounts made in the last `newcomerMs` share a small hourly allowance of
// notes to each stranger's inbox, so accounts made by the hundred fill none.
namespace inbox {

inline constexpr int maxNotes = 200;
inline constexpr int strangersShare = 100;
inline constexpr int maxFromStranger = 2;
inline constexpr std::int64_t newcomerMs = 86'400'000;

enum class Room { taken, full, strangersFull, strangerWaiting, newcomersWaiting };

// Inside the caller's write transaction; a note from a newcomer that is taken counts
// against the inbox's allowance.
[[nodiscard]] Room roomFor(SqlConnection& sql, RateLimits& limits, const std::string& owner, const std::string& sender,
    std::int64_t nowMs);
[[nodiscard]] bool isFriendOf(SqlConnection& sql, const std::string& owner, const std::string& other);
// Why a note was refused, for the sender.
[[nodiscard]] const char* refusalOf(Room room);

}

}

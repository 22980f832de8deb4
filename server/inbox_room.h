#pragma once

#include <string>

namespace pemmo::server {

class SqlConnection;

// Whether a user's inbox takes one more note from another user: the owner reads the
// whole inbox on every check, so it holds at most `maxNotes`, and a sender the owner
// has not added may have at most `maxFromStranger` notes waiting in it.
namespace inbox {

inline constexpr int maxNotes = 200;
inline constexpr int maxFromStranger = 2;

enum class Room { taken, full, strangerWaiting };

// Inside the caller's write transaction.
[[nodiscard]] Room roomFor(SqlConnection& sql, const std::string& owner, const std::string& sender);
[[nodiscard]] bool isFriendOf(SqlConnection& sql, const std::string& owner, const std::string& other);

}

}

#pragma once

#include <cstdint>
#include <string>

namespace pemmo::server {

class SqlConnection;

// Refresh tokens, kept by their hashes. Each use hands out a new token and retires the
// one used; tokens descended from one sign-in form a family. A retired token used again
// (a stolen copy, or the thief's after the owner's) revokes its whole family, so a stolen
// token works at most once. A token unused for `idleLimitMs` expires; sign-out revokes.
namespace refresh {

inline constexpr std::int64_t idleLimitMs = 60 * 86'400'000LL;
// Two parts of one program that refresh at the same moment both present the same token:
// a retired token used again this soon after its retirement is taken as that, not a theft.
inline constexpr std::int64_t reuseGraceMs = 30'000;

enum class Outcome { rotated, unknown, expired, reused };

struct Rotation {
    Outcome outcome = Outcome::unknown;
    std::string uid;
};

// Inside the caller's write transaction.
void issue(SqlConnection& sql, const std::string& tokenHash, const std::string& uid, std::int64_t nowMs);
// Retires the token and issues `nextHash` in its family when the token may be used.
[[nodiscard]] Rotation rotate(SqlConnection& sql, const std::string& tokenHash, const std::string& nextHash,
    std::int64_t nowMs);
void revokeFamilyOf(SqlConnection& sql, const std::string& tokenHash);

}

}

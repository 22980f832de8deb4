#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pemmo::server {

class SqlConnection;

// Refresh tokens, kept by their hashes. Each use hands out the token's successor and
// retires the one used; tokens descended from one sign-in form a family, whose id opens
// each of its tokens ("<family>.<secret>.<seal>"). The seal shows the server made the
// token, so a token of a family that is neither its live token nor one whose successor
// is still unused is a stolen copy, or the thief's after the owner's: its use revokes the
// whole family, so a stolen token works at most once, and no retired token need be kept
// to tell. A retired token whose successor is unused may be the owner's after a lost
// reply, or a thief's copy: it gets that successor back. A hand-back whose successor was
// used since was honest and costs nothing; but a family that hands back the very token it
// handed back the time before, again and again, is revoked, since the owner and a thief
// taking turns need one such hand-back per turn (and so would a program whose every reply
// is lost). The same token answered again within the grace is counted, so a retired token
// cannot mint identity tokens without end. A token without a valid seal acts on nothing.
// A token unused for `idleLimitMs` expires; sign-out revokes.
namespace refresh {

inline constexpr std::int64_t idleLimitMs = 60 * 86'400'000LL;
// Two parts of one program that refresh at the same moment both present the same token:
// a retired token used again this soon after its retirement is taken as that, not a
// theft, and answered with the same successor, so no second line of tokens starts.
inline constexpr std::int64_t defaultReuseGraceMs = 30'000;
// Lost replies come one at a time: hand-backs of the token handed back the time before,
// each within this span of the one before, are counted in a row, and past a few the family
// is taken for a thief and the owner taking turns. A week spans a weekend with the owner's
// computer off, when a thief's turn goes unanswered.
inline constexpr std::int64_t handBackSpanMs = 7 * 86'400'000LL;
inline constexpr std::int64_t maxHandBacksInARow = 3;
// Answers of a family's retired tokens (and of a hand-back) again within the grace, in one
// grace from the first: parts of one program refreshing at once need one or two.
inline constexpr std::int64_t maxRepeats = 4;

// Tokens unused past the idle limit go ($1: the oldest last use kept), by their index.
inline constexpr const char* expireStatement = "DELETE FROM refresh_grants WHERE last_used_ms < $1";
// A family's tokens retired before the grace ($2) go once their successor is used.
inline constexpr const char* dropRetiredStatement = "DELETE FROM refresh_grants WHERE family = $1 AND retired_ms < $2";
// A family's account of its hand-backs and repeats is kept as long as its tokens may live
// ($1: the oldest kept).
inline constexpr const char* expireTurnsStatement = "DELETE FROM refresh_family_turns WHERE touched_ms < $1";

// What a refresh came to: `repeatedTooOften` when a retired token was presented again
// within the grace more often than parts of one program do, which refuses it for now and
// revokes nothing.
enum class Outcome { rotated, unknown, expired, reused, repeatedTooOften };

struct Rotation {
    Outcome outcome = Outcome::unknown;
    std::string uid;
    // The token handed out in place of the one used, when rotated.
    std::string next;
};

// Issues and rotates tokens inside the caller's write transaction. A successor is drawn
// from its predecessor with a key only the server holds, so the same token always has the
// same successor and nobody else can tell what it is. A reply that never reached its
// program costs nothing: the retired token gets the same successor again while that
// successor has not been used.
class RefreshTokens {
public:
    explicit RefreshTokens(std::string successorKey, std::int64_t reuseGraceMs = defaultReuseGraceMs);

    // The first token of a new family for the account.
    [[nodiscard]] std::string issue(SqlConnection& sql, const std::string& uid, std::int64_t nowMs) const;
    // Retires the token and hands out its successor, when the token may be used.
    [[nodiscard]] Rotation rotate(SqlConnection& sql, const std::string& token, std::int64_t nowMs) const;
    // Sign-out: every token of the token's family goes.
    void revokeFamilyOf(SqlConnection& sql, const std::string& token) const;
    // Whether the token may be one this server made, told without the database: its seal
    // holds, or it has the shape of a token of a server before seals, which its row alone
    // can tell. Any other token is unknown before a query, so a made-up one costs nothing.
    [[nodiscard]] bool mayBeOurs(const std::string& token) const;
    // The family a token names, when its seal holds.
    [[nodiscard]] std::optional<std::string> familyOfSeal(const std::string& token) const;

private:
    // The family the token belongs to: the one its stored row names, else the one it
    // names when its seal holds; nothing for a token the server never made.
    [[nodiscard]] std::optional<std::string> familyOf(SqlConnection& sql, const std::string& token) const;
    [[nodiscard]] std::string sealed(const std::string& family, const std::string& secret) const;
    [[nodiscard]] std::string successorOf(const std::string& family, const std::string& token) const;
    // What the family may do for a retired token presented after the grace whose successor
    // `next` is unused: hand it back (recorded), answer it again as a repeat within the
    // grace of the hand-back before, or nothing, being taken for a thief.
    enum class HandBack { given, repeated, refused };
    [[nodiscard]] HandBack handBack(SqlConnection& sql, const std::string& family, const std::string& token,
        const std::string& next, std::int64_t nowMs) const;
    // Whether the family may answer a retired token again within the grace now; counts
    // it when it may.
    [[nodiscard]] bool mayRepeat(SqlConnection& sql, const std::string& family, std::int64_t nowMs) const;

    std::string m_successorKey;
    std::string m_sealKey;
    std::int64_t m_reuseGraceMs;
};

}

}

#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pemmo::server {

// What a caller does often enough to need a limit.
enum class Limited {
    nudge,
    leagueAdd,
    inviteHello,
    huntBury,
    strangerNote,
    mark,
    inviteAddress,
    inviteCode,
    signInStart,
    signInReturn,
    newcomerNote,
    codeLookup,
    codeLookupAddress,
    signInRefused,
    signInRefusedInAll,
    count
};

struct RateLimit {
    int burst = 0;          // asks allowed at once
    std::int64_t windowMs = 0; // in which a full burst comes back
};

// The limits, per caller (a user, or a client address: see trusted_proxies.h): a caller
// past one gets 429 until enough time has passed.
inline constexpr std::array<RateLimit, static_cast<std::size_t>(Limited::count)> rateLimits { {
    { 60, 60'000 },      // nudge: a note to every friend of a group, then one a second
    { 120, 3'600'000 },  // leagueAdd: a report after every note and game
    { 10, 3'600'000 },   // inviteHello: hellos said from invite pages
    { 200, 3'600'000 },  // huntBury: a patch for every friend at start
    { 20, 3'600'000 },   // strangerNote: notes to people who have not added the sender
    { 30, 3'600'000 },   // mark: error reports of one user (or one address without a user)
    { 30, 3'600'000 },   // inviteAddress: invite pages shown or sent from one address
    { 20, 3'600'000 },   // inviteCode: invite pages of one code shown to one address
    { 20, 600'000 },     // signInStart: sign-ins handed to the provider from one address
    { 20, 600'000 },     // signInReturn: browsers back from the provider to one address
    { 20, 3'600'000 },   // newcomerNote: notes into one inbox from strangers' accounts made today
    { 30, 3'600'000 },   // codeLookup: friend codes not one's own looked up by one user
    { 60, 3'600'000 },   // codeLookupAddress: the same from one address, whoever asks
    { 3, 600'000 },      // signInRefused: codes the provider refused, brought back to one address
    { 30, 600'000 },     // signInRefusedInAll: the same from every address together
} };

// Token buckets per caller and kind of ask, in this process's memory. With several
// server processes each counts on its own, so a caller gets at most that many times
// the limit; the daily caps that matter (league points, digs) live in the database.
class RateLimits {
public:
    // Takes one ask from the caller's bucket; false when it is empty.
    [[nodiscard]] bool take(const std::string& caller, Limited what, std::int64_t nowMs);
    // The whole asks left in the caller's bucket, taking none (and keeping none for a
    // caller that never asked).
    [[nodiscard]] int left(const std::string& caller, Limited what, std::int64_t nowMs);

private:
    struct Bucket {
        Limited what = Limited::nudge;
        double tokens = 0;
        std::int64_t atMs = 0;
    };
    static std::string keyOf(const std::string& caller, Limited what);
    // Adds what came back since the bucket was last looked at.
    static void refill(Bucket& bucket, std::int64_t nowMs);
    // Drops buckets that have filled up again, so idle callers cost nothing.
    void prune(std::int64_t nowMs);

    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
    std::size_t m_takesSincePrune = 0;
};

}

#pragma once

#include <cstddef>
#include <cstdint>

namespace pemmo::server {

// What one signed-in user may take of the server, and what is kept back for everyone.
// Settings (`--limit`), with defaults that leave a pet's own use far inside them.
struct UsageLimits {
    // Bytes of documents (paths and fields) one user keeps: some sixteen backups of the
    // largest size a commit takes.
    std::uint64_t storageBytesPerUser = std::uint64_t { 128 } << 20;
    // Write requests of one user a minute, and the bytes of their bodies; a minute's
    // worth may come at once.
    std::uint64_t writesPerMinute = 6000;
    std::uint64_t writeBytesPerMinute = std::uint64_t { 64 } << 20;
    // Free disk under the data folder below which only small writes (sign-in, notes,
    // settings) are taken, so a nearly full disk leaves those working.
    std::uint64_t diskReserveBytes = std::uint64_t { 256 } << 20;
    // A list's page ends early, with a next page token, before its reply passes this;
    // the pets of the largest backup fit in one page, which the pet reads whole.
    std::size_t listReplyBytes = std::size_t { 16 } << 20;
};

}

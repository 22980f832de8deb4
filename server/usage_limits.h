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
    // Write requests a minute of callers not signed in (sign-in, refreshes, reports with
    // the reports token) from one address, an IPv6 /64; its /56 four times as many and
    // its /48 eight, since one site may be routed a whole prefix.
    std::uint64_t addressWritesPerMinute = 600;
    // Free disk under the data folder (with SQLite; PostgreSQL keeps its own disk) below
    // which only small writes (sign-in, notes, settings) are taken, a few a minute of each
    // user and of everyone, so a nearly full disk leaves those working for hours; and under
    // the last quarter of it, the floor, only sign-in and deletes.
    std::uint64_t diskReserveBytes = std::uint64_t { 256 } << 20;

    [[nodiscard]] std::uint64_t diskFloorBytes() const { return diskReserveBytes / 4; }
    // What small writes take of the reserve a minute, of everyone (the reserve down to the
    // floor lasts two hours at least) and of one user.
    [[nodiscard]] std::uint64_t lowDiskBytesPerMinute() const { return (diskReserveBytes - diskFloorBytes()) / 128; }
    [[nodiscard]] std::uint64_t lowDiskBytesPerUserMinute() const { return lowDiskBytesPerMinute() / 8; }
    // A list's page ends early, with a next page token, before its reply passes this;
    // the pets of the largest backup fit in one page, which the pet reads whole.
    std::size_t listReplyBytes = std::size_t { 16 } << 20;
};

}

#pragma once

#include "server/connection_limits.h"
#include "server/http_message.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pemmo::server {

class BodyRooms;
class LateSenders;
class Tally;

// How fast a body must come: at this rate on the whole, showing it within its first pause.
struct BodyPace {
    std::size_t bytesPerSecond = 0;
    std::chrono::seconds firstPause {};
    // Its room is of that kept for steady bodies.
    bool isSteady = false;
};

// Whom a request's bytes in flight count for: its signed-in user, or else its address.
struct RoomHolder {
    std::optional<std::string> user;
    std::string client;
};

// What one request holds while it is under way: with a body, a place among its holder's
// requests with bodies, and the bytes of the body as they come; or the bytes of a large
// reply until it is written. Everything is given back when it goes.
class RoomHold {
public:
    // Holds `bytes` in all from now on: nothing when there is room, else the refusal (429
    // past its holder's share, 503 past the room of its kind).
    [[nodiscard]] std::optional<Response> growTo(std::size_t bytes);
    [[nodiscard]] const BodyPace& pace() const { return m_pace; }
    [[nodiscard]] std::size_t bytes() const { return m_bytes; }

private:
    friend class BodyRooms;
    // Which room its bytes are of (see ConnectionLimits): a caller's not signed in, a
    // signed-in user's small body, a large one at any pace, or a large one kept steady.
    enum class Kind { anonymous, small, large, steady };

    std::shared_ptr<const BodyRooms> m_rooms;
    RoomHolder m_holder;
    Kind m_kind = Kind::small;
    BodyPace m_pace;
    std::size_t m_bytes = 0;
    std::shared_ptr<void> m_place;
    // One hold of each tally a growth took from; a body grows by doubling, so a few.
    std::vector<std::shared_ptr<void>> m_parts;
};

// The rooms that bodies in flight and large replies share, and the places of requests with
// bodies: a signed-in user's count for that user wherever they come from, a small one in
// everyone's room, a large one in what the small ones' room and the anonymous one leave,
// its first half for any body keeping to the slowest rate, the rest for steady ones. A
// caller's not signed in count for its address and in the anonymous room, never in the
// small ones'. Bytes are taken as they come, never from what a head promises.
class BodyRooms : public std::enable_shared_from_this<BodyRooms> {
public:
    explicit BodyRooms(const ConnectionLimits& limits);
    ~BodyRooms();
    BodyRooms(const BodyRooms&) = delete;
    BodyRooms& operator=(const BodyRooms&) = delete;

    // The room for a body its head promises (`promised` bytes at most): a place among its
    // holder's requests with bodies, and the room its kind takes, in which it holds nothing
    // yet. Nothing when it may come, else the refusal: 429 when the holder has too many
    // under way, 503 when the room of its kind has no room left for it.
    [[nodiscard]] std::optional<Response> forBody(const RoomHolder& holder, std::uint64_t promised, RoomHold& into) const;
    // The room for a reply of that many bytes, held whole until it is written.
    [[nodiscard]] std::optional<Response> forReply(const RoomHolder& holder, std::size_t bytes, RoomHold& into) const;
    // A steady body of the user's came too slowly: the steady room is not the user's for a while.
    void cutLate(const std::string& user) const;

private:
    friend class RoomHold;
    // The kind of room for `bytes` of the holder's, and the pace a body of it keeps.
    [[nodiscard]] std::optional<Response> choose(const RoomHolder& holder, std::uint64_t bytes, RoomHold& into) const;
    // `amount` more for the hold, of its kind's room.
    [[nodiscard]] std::optional<Response> take(RoomHold& hold, std::size_t amount) const;

    const ConnectionLimits m_limits;
    std::shared_ptr<Tally> m_bytes;
    std::shared_ptr<Tally> m_bodies;
    std::unique_ptr<LateSenders> m_lateSenders;
};

}

#include "server/body_rooms.h"

#include "server/tally.h"

#include <chrono>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace pemmo::server {

// Users whose bodies lately lost their place in the room kept for steady ones by coming
// too slowly: for a while they get none of it, so trickling senders opening again at once
// cannot keep it full by turns.
class LateSenders {
public:
    static constexpr auto barredFor = std::chrono::minutes(1);

    void cut(const std::string& user)
    {
        const auto now = std::chrono::steady_clock::now();
        const std::lock_guard lock(m_mutex);
        // Only users barred now are kept: the map holds no more than the senders of a minute.
        std::erase_if(m_barredUntil, [now](const auto& entry) { return entry.second <= now; });
        m_barredUntil[user] = now + barredFor;
    }

    [[nodiscard]] bool isBarred(const std::string& user)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_barredUntil.find(user);
        return found != m_barredUntil.end() && found->second > std::chrono::steady_clock::now();
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> m_barredUntil;
};

namespace {

Response tooMuchUnderWay()
{
    return refusal(429, "too much under way for your address or account at once; try again shortly", "1");
}

std::string userKey(const std::string& user)
{
    return "user " + user;
}

}

std::optional<Response> RoomHold::growTo(std::size_t bytes)
{
    if (bytes <= m_bytes || !m_rooms)
        return std::nullopt;
    if (auto refused = m_rooms->take(*this, bytes - m_bytes))
        return refused;
    m_bytes = bytes;
    return std::nullopt;
}

BodyRooms::BodyRooms(const ConnectionLimits& limits)
    : m_limits(limits)
    , m_bytes(std::make_shared<Tally>(limits.maxBodyBytesInFlight))
    , m_bodies(std::make_shared<Tally>(std::numeric_limits<std::size_t>::max()))
    , m_lateSenders(std::make_unique<LateSenders>())
{
}

BodyRooms::~BodyRooms() = default;

std::optional<Response> BodyRooms::forBody(const RoomHolder& holder, std::uint64_t promised, RoomHold& into) const
{
    into = {};
    into.m_place = holder.user
        ? m_bodies->forShares({ { userKey(*holder.user), m_limits.maxBodiesPerUser } }, 1)
        : m_bodies->forShares(sharesOf(holder.client, m_limits.maxAnonymousBodiesPerClient,
                                  4 * m_limits.maxAnonymousBodiesPerClient, 8 * m_limits.maxAnonymousBodiesPerClient),
              1);
    if (!into.m_place)
        return tooMuchUnderWay();
    return choose(holder, promised, into);
}

std::optional<Response> BodyRooms::forReply(const RoomHolder& holder, std::size_t bytes, RoomHold& into) const
{
    into = {};
    if (auto refused = choose(holder, bytes, into))
        return refused;
    if (auto refused = into.growTo(bytes)) {
        into = {};
        return refused;
    }
    return std::nullopt;
}

std::optional<Response> BodyRooms::choose(const RoomHolder& holder, std::uint64_t bytes, RoomHold& into) const
{
    const auto firstPause = m_limits.firstBodyBytePause();
    into.m_rooms = shared_from_this();
    into.m_holder = holder;
    into.m_pace = { m_limits.minBodyBytesPerSecond, m_limits.bodyPause };
    if (!holder.user) {
        into.m_kind = RoomHold::Kind::anonymous;
        into.m_pace.firstPause = firstPause;
        return std::nullopt;
    }
    if (bytes <= m_limits.smallBodyBytes) {
        into.m_kind = RoomHold::Kind::small;
        return std::nullopt;
    }
    // A large body the room has no space for now is refused at once, rather than once half
    // of it has come; its bytes are taken as they come. Those that do not fit the half of
    // any pace go to the steady half, which a user takes one backup's worth of, and none
    // of for a while after one of its bodies lost its place there.
    const auto amount = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, m_limits.maxBodyBytesInFlight));
    const bool mayGoSteady = !m_lateSenders->isBarred(*holder.user);
    if (m_bytes->wouldFit(amount, m_limits.keptFromLarge() + (mayGoSteady ? 0 : m_limits.keptForSteady()))) {
        into.m_kind = RoomHold::Kind::large;
        return std::nullopt;
    }
    into = {};
    return busyResponse();
}

std::optional<Response> BodyRooms::take(RoomHold& hold, std::size_t amount) const
{
    const RoomHolder& holder = hold.m_holder;
    const std::size_t perClient = m_limits.anonymousBodyBytesPerClient;
    auto own = holder.user ? m_bytes->forShares({ { userKey(*holder.user), m_limits.maxBodyBytesPerUser } }, amount)
                           : m_bytes->forShares(sharesOf(holder.client, perClient, 4 * perClient, 8 * perClient), amount);
    if (!own)
        return tooMuchUnderWay();
    std::shared_ptr<void> room;
    std::shared_ptr<void> all;
    switch (hold.m_kind) {
    case RoomHold::Kind::anonymous:
        room = m_bytes->forShares({ { "not signed in", m_limits.anonymousBodyBytes() } }, amount);
        all = room ? m_bytes->inAll(amount, m_limits.bodyBytesKeptForSmall) : nullptr;
        break;
    case RoomHold::Kind::small:
        all = m_bytes->inAll(amount);
        break;
    case RoomHold::Kind::large:
        all = m_bytes->inAll(amount, m_limits.keptFromLarge() + m_limits.keptForSteady());
        if (all || m_lateSenders->isBarred(*holder.user))
            break;
        // The rest of the body must keep the steady pace.
        hold.m_kind = RoomHold::Kind::steady;
        hold.m_pace.bytesPerSecond = m_limits.steadyBodyBytesPerSecond;
        hold.m_pace.isSteady = true;
        [[fallthrough]];
    case RoomHold::Kind::steady:
        room = m_bytes->forShares({ { "steady " + userKey(*holder.user), m_limits.steadyBodyBytesPerUser } }, amount);
        all = room ? m_bytes->inAll(amount, m_limits.keptFromLarge()) : nullptr;
        break;
    }
    if (!all)
        return busyResponse();
    for (auto* part : { &own, &room, &all }) {
        if (*part)
            hold.m_parts.push_back(std::move(*part));
    }
    return std::nullopt;
}

void BodyRooms::cutLate(const std::string& user) const
{
    m_lateSenders->cut(user);
}

}

#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemmo::server {

// One request as the routes see it: the path still percent-encoded (a route splits it
// into segments before decoding, so an encoded "/" cannot pose as a separator), the
// query and header names decoded.
struct Request {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> query;
    // Names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
    // From this computer itself, not passed on by a proxy.
    bool fromLoopback = false;
    // Who the request is charged to for limits: the peer, or the client a trusted proxy
    // names; an IPv6 client by its /64 (see trusted_proxies.h).
    std::string clientAddress;
    // The caller whose identity token was checked from the head; nothing when not checked.
    std::optional<std::string> verifiedCaller;

    [[nodiscard]] std::string queryValue(const std::string& name) const;
    [[nodiscard]] std::vector<std::string> queryValues(const std::string& name) const;
    [[nodiscard]] std::string header(const std::string& lowerName) const;
    // The token after "Bearer " in "Authorization"; "" when there is none.
    [[nodiscard]] std::string bearerToken() const;
};

// The value of the cookie of that name the request carries; "" when none.
[[nodiscard]] std::string cookieValue(const Request& request, std::string_view name);

// The open end of a reply that never ends: texts written to it go out as they come,
// from any thread. It holds no thread of its own.
class StreamSink {
public:
    virtual ~StreamSink() = default;
    virtual void send(std::string text) = 0;
    // Ends the stream from the server's side.
    virtual void close() = 0;
    // `closed` runs once, when the peer has gone or the server drops the stream.
    virtual void whenClosed(std::function<void()> closed) = 0;
};

// A reply whose body is a stream: the head goes out, then the connection is handed to
// `opened` as a sink, and a keep-alive text follows every `keepAliveEvery` of quiet.
struct ReplyStream {
    std::string keepAliveText;
    std::chrono::seconds keepAliveEvery { 25 };
    std::function<void(const std::shared_ptr<StreamSink>& sink)> opened;
};

struct Response {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Set for a never-ending reply; `body` is then not sent.
    std::shared_ptr<ReplyStream> stream;

    static Response json(int status, const nlohmann::ordered_json& body);
    static Response html(int status, std::string body);
    static Response redirect(const std::string& location);
};

// The store's error shape: {"error": {"code", "message", "status"}}.
[[nodiscard]] Response errorResponse(int status, std::string_view message);
// An error reply that says when to come again: `retryAfter` is its "Retry-After" in seconds.
[[nodiscard]] Response refusal(int status, std::string_view message, const std::string& retryAfter);
// 503, to come again in a second: the server has no room or worker for the request now.
[[nodiscard]] Response busyResponse();

// "%2F" and "+" decoded as in a form; nothing for a broken escape.
[[nodiscard]] std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);
[[nodiscard]] std::string percentEncode(std::string_view text);
// "a=1&b=2" into its decoded pairs; pieces with broken escapes are dropped.
[[nodiscard]] std::multimap<std::string, std::string> parseForm(std::string_view text);
// The first value of that name in a parsed form; "" when there is none.
[[nodiscard]] std::string formValue(const std::multimap<std::string, std::string>& form, const std::string& name);

// What serving a request takes, which decides where it runs.
enum class Work {
    none,  // no database: answered on the network thread
    read,  // reads only: never waits behind a write
    write, // may write
    // calls another service (the sign-in provider), and may write: on a few threads of
    // its own, so a slow or silent provider holds no database worker
    outside,
};

// What a write does to the disk, which decides whether it is taken while the disk is low.
enum class DiskUse {
    grows,  // stores more: refused first
    signIn, // the few rows of a sign-in or a refresh: taken down to the disk's last room
    frees,  // removes: taken always, since it is how room comes back
};

// How a route serves a request, known from its head before any body is read.
struct RoutePlan {
    Work work = Work::read;
    // A longer body is refused with 413 before it is read.
    std::size_t maxBodyBytes = 0;
    // Without a valid identity token the request is refused with 401 before its body is read.
    bool needsCaller = false;
    DiskUse disk = DiskUse::grows;
    // Answered from the head alone, whatever body it promises, which is never read.
    bool answersFromHead = false;
};

// Where a write of a caller not signed in waits for a worker: requests the server can
// vouch for from their own bytes (the refresh of a token it made and knows no harm of, a
// code or sign-in token it made and has not seen spent) have a lane that made-up, retired
// and doubtful ones cannot fill.
enum class Lane { vouched, doubtful };

// What a route settles from a whole request of a caller not signed in, before any worker:
// its answer, when its bytes alone tell it, else the lane it waits in, and a ticket it
// holds until it is answered.
struct Vetting {
    Lane lane = Lane::doubtful;
    std::optional<Response> answer;
    std::shared_ptr<void> ticket;
};

// One route: which heads it takes, and its answer once the whole request is in.
struct Route {
    // The plan for the request whose head this is; nothing when it is not this route's.
    std::function<std::optional<RoutePlan>(const Request& head)> plan;
    // Answers a request that `plan` took, with its body; runs where the plan's work says.
    std::function<Response(const Request& request)> answer;
    // Vets a write of a caller not signed in once its body is in, on the network thread;
    // without it such a write waits in the doubtful lane.
    std::function<Vetting(const Request& request)> vet = {};
};

// A server's routes, tried in order.
class Router {
public:
    // The user id of a request's valid identity token; nothing without one.
    using CallerCheck = std::function<std::optional<std::string>(const Request& request)>;

    // The route a head goes to, its plan, or the answer the head alone settles (404 for
    // no route, 401 for a missing caller).
    struct Choice {
        std::size_t route = 0;
        RoutePlan plan;
        std::optional<Response> early;
    };

    void add(Route route) { m_routes.push_back(std::move(route)); }
    void setCallerCheck(CallerCheck check) { m_callerCheck = std::move(check); }
    // Whether a request its head routes may go on, with the body it promises (a user's
    // budget, the disk's room): nothing when it may, and it is charged to its caller's
    // budget from then on; else its answer.
    using Admission = std::function<std::optional<Response>(const Request& head, const RoutePlan& plan, std::uint64_t bodyBytes)>;
    void setAdmission(Admission admission) { m_admission = std::move(admission); }
    [[nodiscard]] std::optional<Response> admit(const Request& head, const RoutePlan& plan, std::uint64_t bodyBytes) const
    {
        return m_admission ? m_admission(head, plan, bodyBytes) : std::nullopt;
    }
    // Gives back what a request admitted promising `chargedBytes` was charged beyond what
    // `keptBytes` and `writes` fewer would have cost: all of it (no bytes kept, one write)
    // when the server, not its caller, kept it from running; what a chunked body charged
    // its route's most did not take.
    using GiveBack = std::function<void(const Request& head, const RoutePlan& plan, std::uint64_t chargedBytes, std::uint64_t keptBytes,
        std::uint64_t writes)>;
    void setGiveBack(GiveBack giveBack) { m_giveBack = std::move(giveBack); }
    void giveBack(const Request& head, const RoutePlan& plan, std::uint64_t chargedBytes, std::uint64_t keptBytes, std::uint64_t writes) const
    {
        if (m_giveBack)
            m_giveBack(head, plan, chargedBytes, keptBytes, writes);
    }
    // What a request whose work has run costs beyond its charge (the disk's reserve).
    using Spending = std::function<void(const Request& request, const RoutePlan& plan)>;
    void setSpending(Spending spending) { m_spending = std::move(spending); }
    void spend(const Request& request, const RoutePlan& plan) const
    {
        if (m_spending)
            m_spending(request, plan);
    }

    // Sets the head's verified caller when its route needs one.
    [[nodiscard]] Choice choose(Request& head) const;
    [[nodiscard]] Response answer(std::size_t route, const Request& request) const;
    [[nodiscard]] Vetting vet(std::size_t route, const Request& request) const;
    // Both steps at once, for a request held whole.
    [[nodiscard]] Response answer(Request request) const;

private:
    std::vector<Route> m_routes;
    CallerCheck m_callerCheck;
    Admission m_admission;
    GiveBack m_giveBack;
    Spending m_spending;
};

}

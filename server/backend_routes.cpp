/*
 * Answers the calls for live push, nudges, the league and reports. Each handler settles who is
 * calling before it does anything else, and those that publish or write also spend from a rate
 * limit first. Refusals are thrown and become error replies in the wrapper that backendRoute()
 * puts round each handler. The handlers keep no state of their own: they share the ServerContext,
 * which the routes hold by address, so it must outlive them.
 */
#include "server/backend_routes.h"

#include "server/backend_calls.h"
#include "server/database.h"
#include "server/documents.h"
#include "server/inbox_room.h"
#include "server/league.h"
#include "server/push_hub.h"
#include "server/rate_limits.h"
#include "server/server_context.h"

#include <openssl/crypto.h>

#include <set>

namespace pemmo::server {

namespace {

using ordered_json = nlohmann::ordered_json;

constexpr std::size_t maxLeagueUids = 200;
constexpr int maxFriendsRead = 1000;
constexpr std::size_t maxReportBytes = 64 * 1024;
constexpr std::int64_t marksKept = 10'000;
constexpr std::int64_t marksKeptPerReporter = 100;

Response pushLive(const ServerContext& context, const Request& request)
{
    const std::string caller = requireCaller(context, request);
    Response response;
    response.contentType = "text/event-stream; charset=utf-8";
    response.stream = std::make_shared<ReplyStream>();
    response.stream->keepAliveText = PushHub::keepAliveLine;
    // This callback can run after the handler has returned, so the caller's id is copied into it.
    // The hub is held by reference and must live as long as the stream.
    response.stream->opened = [&hub = context.hub, caller](const std::shared_ptr<StreamSink>& sink) {
        hub.subscribe(caller, sink);
    };
    return response;
}

Response nudge(const ServerContext& context, const Request& request)
{
    const std::string caller = requireCaller(context, request);
    const std::string to = idMember(jsonMapBody(request), "to");
    // Spent only after the body has been checked, so a malformed request does not use up the
    // caller's allowance.
    if (!context.limits.take(caller, Limited::nudge, context.nowMs()))
        throw BackendRefusal { 429, "too many nudges; wait a little" };
    context.hub.publish(to);
    return Response::json(200, ordered_json::object());
}

std::vector<std::string> splitUids(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // Stops at 200 accepted ids and ignores the rest without an error; pieces that are not valid
    // ids do not count. After a trailing comma the start equals the text's size, which yields one
    // last empty piece and ends the loop.
    while (start <= text.size() && out.size() < maxLeagueUids) {
        const auto comma = text.find(',', start);
        const std::string uid = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (isValidId(uid))
            out.push_back(uid);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

Response leagueTable(const ServerContext& context, const Request& request)
{
    const std::string caller = requireCaller(context, request);
    const auto asked = splitUids(request.queryValue("uids"));
    // One reading of the clock serves both the points and the week's end, so a reply cannot mix
    // two weeks.
    const std::int64_t now = context.nowMs();
    const auto points = context.database.read([&](SqlConnection& sql) {
        // Only friends' points are told: the caller's own friend list says who they are.
        std::set<std::string> friends;
        // A friend's id is the last segment of the document's path: users/a/friends/b gives b. The
        // read is bounded, and an id that it does not return gets no points in the table.
        for (const auto& document : tables::children(sql, "users/" + caller + "/friends", maxFriendsRead))
            friends.insert(document.path.substr(document.path.rfind('/') + 1));
        // The caller is listed first whatever was asked for, which is why the loop below skips the
        // caller's own id.
        std::vector<std::string> uids { caller };
        // And only of those who have added the caller back: their consent to be compared.
        for (const auto& uid : asked) {
            // The lookup in the set comes first and spares a database query for each id that is
            // not a friend.
            if (friends.contains(uid) && uid != caller && inbox::isFriendOf(sql, uid, caller))
                uids.push_back(uid);
        }
        return league::points(sql, uids, now);
    });
    // Begun as an object, so that a table without entries is sent as {} and not as null.
    ordered_json table = ordered_json::object();
    for (const auto& [uid, value] : points)
        table[uid] = value;
    return Response::json(200,
        { { "me", caller }, { "ends", league::weekEndMs(league::weekOf(now)) }, { "points", table } });
}

Response leagueAdd(const ServerContext& context, const Request& request)
{
    const std::string caller = requireCaller(context, request);
    const auto body = jsonMapBody(request);
    const auto kind = body.find("kind");
    // A missing kind, one that is not text and one that scoringOf() does not know all end up empty
    // and share the refusal below.
    const auto scoring = kind != body.end() && kind->is_string() ? league::scoringOf(kind->get<std::string>()) : std::nullopt;
    // Hunt points come from the digs themselves, never from a report.
    if (!scoring || scoring->kind == "hunt")
        throw BackendRefusal { 400, "kind must be gift, potato, note, rps_win or rps_draw" };
    if (!context.limits.take(caller, Limited::leagueAdd, context.nowMs()))
        throw BackendRefusal { 429, "too many league reports; wait a little" };
    const std::int64_t now = context.nowMs();
    const int earned = context.database.write([&](SqlConnection& sql) { return league::add(sql, caller, *scoring, now); });
    return Response::json(200, { { "points", earned } });
}

bool sameSecret(const std::string& a, const std::string& b)
{
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so the reply's timing does not
    // tell how much of a token was right. The sizes must be equal first, because it reads that
    // many bytes from both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool carriesReportsToken(const ServerContext& context, const Request& request)
{
    // With no token set up, this way in is closed; otherwise an empty bearer token would equal the
    // empty setting.
    return !context.marksToken.empty() && sameSecret(request.bearerToken(), context.marksToken);
}

Response mark(const ServerContext& context, const Request& request)
{
    // The caller was checked from the head, unless the head carried the reports token.
    auto caller = callerOf(context, request);
    // An identity token wins over the reports token. The empty caller marks a report accepted by
    // the reports token alone, and is also what gets stored as its uid.
    if (!caller && carriesReportsToken(context, request))
        caller = "";
    if (!caller)
        throw BackendRefusal { 401, "a valid identity token or the reports token is needed" };
    // One user, or one address of programs not signed in, cannot push out everyone's reports.
    const std::string reporter = caller->empty() ? "address " + request.clientAddress : *caller;
    // Spent before the body is parsed, so malformed reports count against the reporter too.
    if (!context.limits.take(reporter, Limited::mark, context.nowMs()))
        throw BackendRefusal { 429, "too many reports; wait a while" };
    const auto report = jsonMapBody(request);
    const std::int64_t now = context.nowMs();
    const std::int64_t seq = context.database.write([&](SqlConnection& sql) {
        // The lock has to come before the highest number is read: two writers that both read 41
        // would both try to insert 42.
        sql.lockKeys({ "marks" });
        // COALESCE turns the null of an empty table into 0, so the first report gets number 1.
        const auto last = sql.query("SELECT COALESCE(MAX(seq), 0) FROM marks");
        const std::int64_t next = std::stoll(last.front().at(0).value_or("0")) + 1;
        // By default dump() throws on text that is not valid UTF-8; here the bad bytes are
        // replaced and the report is kept.
        sql.exec("INSERT INTO marks (seq, uid, at_ms, report) VALUES ($1, $2, $3, $4)",
            { next, *caller, now, report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) });
        // Leaves at most the newest 10,000 numbers: storing 10,001 removes number 1. The row just
        // added is not touched, so the highest number keeps growing.
        sql.exec("DELETE FROM marks WHERE seq <= $1", { next - marksKept });
        // Trims the reporter to the newest 100 rows. Reports accepted by the reports token are all
        // stored under the empty uid and share one such allowance.
        sql.exec("DELETE FROM marks WHERE uid = $1 AND seq <= $2 AND seq NOT IN"
                 " (SELECT seq FROM marks WHERE uid = $1 ORDER BY seq DESC LIMIT $3)",
            { *caller, next, marksKeptPerReporter });
        return next;
    });
    return Response::json(200, { { "seq", seq } });
}

}

std::vector<Route> backendRoutes(const ServerContext& context)
{
    const ServerContext* c = &context;
    constexpr std::size_t smallBody = 4 * 1024;
    // A report needs an identity token, checked from its head as every route's, unless
    // the head carries the reports token in its place: anyone else is refused before a
    // byte of the body is read.
    Route marks = backendRoute("POST", "/v1/marks", { Work::write, maxReportBytes, true }, [c](const Request& r) { return mark(*c, r); });
    // Wraps the plan that backendRoute() made, which is moved into the new function before the
    // assignment replaces it.
    marks.plan = [c, plan = std::move(marks.plan)](const Request& head) {
        auto planned = plan(head);
        // Another path has no plan and a wrong method already needs no caller, so this touches
        // only a POST to the reports path. Once the flag is cleared, mark() has to check the token
        // itself, and it does so before it parses the body.
        if (planned && planned->needsCaller && carriesReportsToken(*c, head))
            planned->needsCaller = false;
        return planned;
    };
    return {
        backendRoute("GET", "/v1/push/live", { Work::none, 0, true }, [c](const Request& r) { return pushLive(*c, r); }),
        // Announcing may go through the database to the other servers.
        backendRoute("POST", "/v1/push/nudge", { Work::write, smallBody, true }, [c](const Request& r) { return nudge(*c, r); }),
        backendRoute("GET", "/v1/league", { Work::read, 0, true }, [c](const Request& r) { return leagueTable(*c, r); }),
        backendRoute("POST", "/v1/league/add", { Work::write, smallBody, true }, [c](const Request& r) { return leagueAdd(*c, r); }),
        std::move(marks),
    };
}

}

/*
 * Serves the hunt's three requests: a look at one's patches, a dig, and a burial for a friend.
 * Each handler checks the caller and reads the input first, then does its database work in one
 * write through hunt's functions. dig and buryFor lock the same key, that of the digger who owns
 * the patch, before they read it, so neither overwrites what the other has just stored. The finds
 * a digger reports with a look or a dig are kept, and later steer what friends bury.
 */
#include "server/hunt_routes.h"

#include "server/backend_calls.h"
#include "server/database.h"
#include "server/documents.h"
#include "server/hunt.h"
#include "server/league.h"
#include "server/rate_limits.h"
#include "server/server_context.h"
#include "server/token_signer.h"
#include "toolkit/random.h"

#include <charconv>
#include <cstring>

namespace pemmo::server {

namespace {

using json = Json;
using ordered_json = nlohmann::ordered_json;

constexpr std::size_t maxPetIdBytes = 64;

// "-120" in [-840, 840]; anything else reads as UTC.
int tzOf(const std::string& text)
{
    int minutes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
    // The whole text must be the number: "60x" parses as 60 but stops short of the end, and "+60"
    // is no number to from_chars, so both read as UTC.
    if (error != std::errc() || end != text.data() + text.size() || std::abs(minutes) > hunt::maxTzMinutes)
        return 0;
    return minutes;
}

// The limit counts raw pieces, empty and unknown ones too, so what stands after the first 300 is
// not looked at.
std::vector<std::string> commaList(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size() && out.size() < hunt::maxHave) {
        const auto comma = text.find(',', start);
        out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

// A missing or wrongly typed member reads as an empty list, where poolOf refuses it.
std::vector<std::string> textList(const json& body, const char* name, std::size_t limit)
{
    std::vector<std::string> out;
    const auto found = body.find(name);
    if (found == body.end() || !found->is_array())
        return out;
    for (const auto& entry : *found) {
        if (out.size() >= limit)
            break;
        if (entry.is_string())
            out.push_back(entry.get<std::string>());
    }
    return out;
}

// memcpy takes eight bytes, so the decoded token must hold at least that many.
Random freshRandom()
{
    const std::string bytes = *fromBase64Url(randomToken(8));
    std::uint64_t seed = 0;
    std::memcpy(&seed, bytes.data(), sizeof seed);
    return Random(seed);
}

Response load(const ServerContext& context, const Request& request)
{
    const std::string caller = requireCaller(context, request);
    const auto have = hunt::knownFinds(commaList(request.queryValue("have")), hunt::maxHave);
    const int tz = tzOf(request.queryValue("tz"));
    const std::int64_t now = context.nowMs();
    return context.database.write([&](SqlConnection& sql) {
        // Replaces the stored list even with an empty one; dig leaves it alone when it gets no
        // known find.
        hunt::keepHave(sql, caller, have);
        ordered_json patches = ordered_json::array();
        for (const auto& patch : hunt::patchesFor(sql, caller, now))
            patches.push_back(patch.replyJson());
        ordered_json out = ordered_json::array();
        for (const auto& patch : hunt::patchesFrom(sql, caller, now))
            out.push_back({ { "to", patch.owner }, { "until", patch.untilMs }, { "done", patch.done() } });
        const int left = std::max(0, hunt::digsPerDay - hunt::digDay(sql, caller, now, tz).digs);
        return Response::json(200, { { "patches", patches }, { "digsLeft", left }, { "out", out } });
    });
}

Response dig(const ServerContext& context, const Request& request)
{
    const std::string caller = requireCaller(context, request);
    const auto body = jsonMapBody(request);
    const std::string from = idMember(body, "from");
    const int cell = static_cast<int>(integerMember(body, "cell", 0, hunt::cells - 1));
    const int tz = body.contains("tz") ? static_cast<int>(integerMember(body, "tz", -hunt::maxTzMinutes, hunt::maxTzMinutes)) : 0;
    const auto have = hunt::knownFinds(textList(body, "have", hunt::maxHave), hunt::maxHave);
    const std::int64_t now = context.nowMs();
    return context.database.write([&](SqlConnection& sql) {
        // Taken before the first read: otherwise two digs at once could both see five digs used
        // and both be let through, and the later putPatch would drop the other's cell.
        sql.lockKeys({ "hunt " + caller });
        auto patch = hunt::patch(sql, caller, from);
        if (!patch || patch->untilMs <= now)
            throw BackendRefusal { 404, "this patch has gone" };
        std::set<int> dugCells;
        for (const auto& [at, result] : patch->dug)
            dugCells.insert(at);
        // The refusals come before the first write, so a refused dig costs none of the day's
        // budget.
        if (dugCells.contains(cell))
            throw BackendRefusal { 409, "that cell was dug" };
        if (patch->done())
            throw BackendRefusal { 409, "this patch is dug out" };
        const hunt::DigDay day = hunt::digDay(sql, caller, now, tz);
        const int used = day.digs;
        if (used >= hunt::digsPerDay)
            throw BackendRefusal { 429, "no more digs today" };
        const auto find = patch->finds.find(cell);
        // hint is asked only when no find lies in this cell. Its answer is stored with the cell,
        // so a later look shows it as it was then, even if the find it pointed to has since been
        // dug out.
        const std::string result = find != patch->finds.end() ? "find:" + find->second : hunt::hint(patch->finds, dugCells, cell);
        patch->dug.emplace_back(cell, result);
        hunt::putPatch(sql, *patch);
        hunt::countDig(sql, caller, day);
        if (!have.empty())
            hunt::keepHave(sql, caller, have);
        // Only a find counts for the league, though a miss uses up a dig as well.
        if (find != patch->finds.end())
            (void)league::add(sql, caller, *league::scoringOf("hunt"), now);
        // used is the count before this dig: with 2 used, 6 - 2 - 1 leaves 3.
        return Response::json(200,
            { { "r", result }, { "digsLeft", hunt::digsPerDay - used - 1 }, { "found", patch->found() },
                { "done", patch->done() } });
    });
}

// Refuses a pool by its raw length, before unknown and repeated ids drop out. The 200 in the
// message repeats maxPool by hand.
std::vector<std::string> poolOf(const json& body)
{
    std::vector<std::string> ids;
    const auto found = body.find("pool");
    if (found == body.end() || !found->is_array())
        throw BackendRefusal { 400, "pool must be a list" };
    if (found->size() > hunt::maxPool)
        throw BackendRefusal { 400, "a pool holds at most 200 finds" };
    for (const auto& entry : *found) {
        // The weight sent is the client's copy of the table's; the table's own counts.
        if (entry.is_object() && entry.contains("id") && entry["id"].is_string())
            ids.push_back(entry["id"].get<std::string>());
    }
    return hunt::knownFinds(ids, hunt::maxPool);
}

// An id with another character or over 64 bytes is dropped whole, not cut, and the burial goes on
// without it. The cast matters: std::isalnum is undefined for a negative char.
std::string petOf(const json& body)
{
    const auto found = body.find("pet");
    if (found == body.end() || !found->is_string())
        return "";
    const std::string pet = found->get<std::string>();
    for (const char c : pet) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != ':')
            return "";
    }
    return pet.size() <= maxPetIdBytes ? pet : "";
}

Response buryFor(const ServerContext& context, const Request& request)
{
    const std::string caller = requireCaller(context, request);
    const auto body = jsonMapBody(request);
    const std::string to = idMember(body, "to");
    if (to == caller)
        throw BackendRefusal { 400, "a patch is for a friend" };
    const auto pool = poolOf(body);
    if (pool.empty())
        throw BackendRefusal { 400, "the pool holds no known find" };
    const auto name = body.contains("name") && body["name"].is_string() ? body["name"].get<std::string>() : std::string();
    // Asked after the body checks, so a malformed request does not reach the limiter, but before
    // the database, so a burial refused below has already passed through it.
    if (!context.limits.take(caller, Limited::huntBury, context.nowMs()))
        throw BackendRefusal { 429, "too many burials; wait a little" };
    const std::int64_t now = context.nowMs();
    Random random = freshRandom();
    context.database.write([&](SqlConnection& sql) {
        sql.lockKeys({ "hunt " + to });
        // Friendship is read from the receiver's side: their list must hold the caller, and the
        // caller's own list is not asked.
        if (!tables::document(sql, "users/" + to + "/friends/" + caller))
            throw BackendRefusal { 403, "they have not added you" };
        const auto existing = hunt::patch(sql, to, caller);
        // A patch that has ended or is dug out no longer blocks, and putPatch then overwrites it,
        // digs included.
        if (existing && existing->untilMs > now && !existing->done())
            throw BackendRefusal { 409, "your last patch for them is still open" };
        hunt::Patch patch;
        patch.owner = to;
        patch.from = caller;
        patch.name = hunt::shownName(name);
        patch.pet = petOf(body);
        patch.atMs = now;
        patch.untilMs = now + hunt::patchLifetimeMs;
        // The chances follow the finds the receiver last reported, not anything the burier sends
        // about them.
        patch.finds = hunt::bury(pool, hunt::haveOf(sql, to), random);
        hunt::putPatch(sql, patch);
    });
    return Response::json(200, { { "until", now + hunt::patchLifetimeMs } });
}

}

std::vector<Route> huntRoutes(const ServerContext& context)
{
    // The handlers keep this pointer, so the context must outlive the routes.
    const ServerContext* c = &context;
    constexpr std::size_t digBody = 16 * 1024;
    constexpr std::size_t buryBody = 64 * 1024;
    return {
        // A look keeps the finds the caller says it has.
        backendRoute("GET", "/v1/hunt", { Work::write, 0, true }, [c](const Request& r) { return load(*c, r); }),
        backendRoute("POST", "/v1/hunt/dig", { Work::write, digBody, true }, [c](const Request& r) { return dig(*c, r); }),
        backendRoute("POST", "/v1/hunt/bury", { Work::write, buryBody, true }, [c](const Request& r) { return buryFor(*c, r); }),
    };
}

}

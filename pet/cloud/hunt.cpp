/*
 * Talks to the hunt backend: it loads the hunt state, sends digs and buries finds for friends,
 * with m_state as the shared copy of the last known state. Calls go through request, which adds
 * the bearer token and hands back the status with a JSON map, leaving the meaning of the status to
 * the caller. A dig updates m_state locally through withDig. Burying needs a loaded state, because
 * that tells which friends still have an open patch; buryOnOpen therefore chains friends, finds,
 * load and burial in that order. Most callbacks hold a QPointer and stop when the Hunt is gone.
 */
#include "pet/cloud/hunt.h"

#include "pet/cloud/cloud.h"
#include "pet/cloud/social.h"
#include "pet/cloud/social_records.h"
#include "pet/host_link/native_bridge.h"
#include "pet/mind/finds.h"
#include "pet/services/cloud/cloud_sentences.h"
#include "pet/services/cloud/reply_bounds.h"
#include "pet/services/service_addresses.h"
#include "toolkit/clock.h"
#include "toolkit/prefs_store.h"

#include <QDateTime>
#include <QPointer>
#include <QUrlQuery>
#include <algorithm>

namespace pemmo {

using jsonread::Json;

namespace {

constexpr const char* digFailed = "Could not dig. ";

// A missing key and a JSON null both give the fallback, while an empty string is kept as it is.
// Other values come back as their JSON text, so 7 becomes "7".
std::string textOf(const Json& map, const char* key, const std::string& missing)
{
    const Json* value = jsonread::member(map, key);
    if (!value || value->is_null())
        return missing;
    return value->is_string() ? value->get<std::string>() : value->dump();
}

// Only a JSON true counts; 1 and "true" are read as false.
bool truth(const Json& map, const char* key)
{
    const Json* value = jsonread::member(map, key);
    return value && value->is_boolean() && value->get<bool>();
}

// Ids a, b and c with a limit of 2 give "a,b". The ids are not escaped here; load percent-encodes
// the joined text.
std::string joinedFirst(const std::vector<std::string>& ids, std::size_t limit)
{
    std::string out;
    for (std::size_t i = 0; i < ids.size() && i < limit; ++i)
        out += (i == 0 ? "" : ",") + ids[i];
    return out;
}

}

HuntPatch HuntPatch::fromJson(const Json& map)
{
    HuntPatch patch;
    patch.from = textOf(map, "from", "");
    patch.name = textOf(map, "name", "A friend");
    patch.pet = textOf(map, "pet", "");
    patch.at = jsonread::intOr(map, "at", 0);
    patch.until = jsonread::intOr(map, "until", 0);
    if (const Json* dug = jsonread::member(map, "dug"); dug && dug->is_array()) {
        for (const Json& entry : *dug) {
            // An entry without a cell gets -1 and falls out at the range check. Cells run from 0
            // to 35, so row 2, column 3 is cell 15; if a cell is listed twice, the later entry
            // stays.
            const std::int64_t cell = jsonread::intOr(entry, "cell", -1);
            if (cell >= 0 && cell < 36)
                patch.dug[static_cast<int>(cell)] = textOf(entry, "r", "");
        }
    }
    patch.found = jsonread::intOr(map, "found", 0);
    patch.done = truth(map, "done");
    return patch;
}

std::optional<std::string> DigResult::find() const
{
    // Searching backwards from position 0 can match only at the start. "find:abc" gives "abc",
    // "find:" gives an empty id, and "hot" gives nothing.
    if (result.rfind("find:", 0) != 0)
        return std::nullopt;
    return result.substr(5);
}

HuntState HuntState::fromJson(const Json& map)
{
    HuntState state;
    if (const Json* patches = jsonread::member(map, "patches"); patches && patches->is_array()) {
        for (const Json& patch : *patches) {
            if (patch.is_object())
                state.patches.push_back(HuntPatch::fromJson(patch));
        }
    }
    state.digsLeft = jsonread::intOr(map, "digsLeft", 0);
    if (const Json* out = jsonread::member(map, "out"); out && out->is_array()) {
        for (const Json& entry : *out) {
            // Keyed by friend, so a later entry for the same friend replaces the earlier one.
            // buryForFriends looks friends up here.
            if (entry.is_object())
                state.out[textOf(entry, "to", "")] = { jsonread::intOr(entry, "until", 0), truth(entry, "done") };
        }
    }
    return state;
}

std::vector<HuntPatch> HuntState::open() const
{
    std::vector<HuntPatch> out;
    for (const HuntPatch& patch : patches) {
        if (!patch.done)
            out.push_back(patch);
    }
    // The stable sort keeps patches with the same time in the order the reply listed them.
    std::stable_sort(out.begin(), out.end(), [](const HuntPatch& a, const HuntPatch& b) { return a.at > b.at; });
    return out;
}

// Works on a copy and leaves this state as it was. If no patch is from that friend the patches
// stay unchanged, but the number of digs left is still taken over.
HuntState HuntState::withDig(const std::string& from, int cell, const DigResult& dig) const
{
    HuntState next = *this;
    for (HuntPatch& patch : next.patches) {
        if (patch.from != from)
            continue;
        patch.dug[cell] = dig.result;
        patch.found = dig.found;
        patch.done = dig.done;
    }
    next.digsLeft = dig.digsLeft;
    return next;
}

int Hunt::tzMinutes(std::int64_t ms)
{
    // The offset is taken at the given moment, so daylight saving time at that time counts. Qt
    // gives seconds: 19800 becomes 330, and -12600 becomes -210.
    return QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc() / 60;
}

Hunt::Hunt(Cloud& cloud, Social& social, PrefsStore& prefs, const Clock& clock, QUrl backend, QObject* parent)
    : QObject(parent)
    , m_cloud(cloud)
    , m_social(social)
    , m_prefs(prefs)
    , m_clock(clock)
    , m_backend(std::move(backend))
{
}

// A failure here means no token, no usable HTTP reply or a body that is no JSON map. A 404 or 429
// with a map, or with an empty body, arrives as a success with its status, so callers must check
// the status themselves.
void Hunt::request(const QByteArray& method, const QString& path, const std::optional<Json>& body,
    std::function<void(Result<std::pair<int, Json>>)> done)
{
    QPointer<Hunt> self(this);
    m_cloud.bearer([self, method, path, body, done](Result<std::string> token) {
        if (!self)
            return;
        if (!token) {
            done(token.failure());
            return;
        }
        HttpRequest request;
        request.method = method;
        request.url = serviceUrl(self->m_backend, path);
        // The query is split off at the first question mark and set on its own. For
        // "/v1/hunt?have=a" the mark is at 8, which leaves "/v1/hunt" as the path and "have=a" as
        // the query.
        if (const auto question = path.indexOf('?'); question >= 0) {
            request.url = serviceUrl(self->m_backend, path.left(question));
            request.url.setQuery(path.mid(question + 1), QUrl::StrictMode);
        }
        request.limits = cloudhttp::bounded(cloudhttp::defaultLimits(), cloudhttp::replyBytes::backend);
        request.headers.emplace_back("Authorization", "Bearer " + QByteArray::fromStdString(*token));
        if (body) {
            request.headers.emplace_back("Content-Type", "application/json");
            // With the replace handler, bytes that are not valid UTF-8 become the replacement
            // character; the default handler would throw.
            request.body = QByteArray::fromStdString(body->dump(-1, ' ', false, Json::error_handler_t::replace));
        }
        sendHttp(std::move(request), self, [done](Result<HttpReply> reply) {
            if (!reply) {
                done(Failure { reply.failure().code, withoutQueries(reply.failure().message) });
                return;
            }
            // An empty body counts as an empty map, so the status still reaches the caller instead
            // of a parse failure.
            if (reply->body.trimmed().isEmpty()) {
                done(std::pair<int, Json> { reply->status, Json::object() });
                return;
            }
            auto json = jsonread::parse(std::string_view(reply->body.constData(), static_cast<std::size_t>(reply->body.size())));
            if (!json || !json->is_object()) {
                done(Failure { "parse", "the reply is not a JSON map" });
                return;
            }
            done(std::pair<int, Json> { reply->status, std::move(*json) });
        });
    });
}

// A failed request or a status other than 200 is logged and leaves the held state alone. The
// answer is then the older state, or nothing if none was ever loaded.
void Hunt::load(const std::vector<std::string>& have, std::function<void(const std::optional<HuntState>&)> done)
{
    // The list is encoded as a whole, commas included, so no character of an id can end the
    // parameter early.
    const QString query = QStringLiteral("have=") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(joinedFirst(have, maxHave))))
        + QStringLiteral("&tz=") + QString::number(tzMinutes(m_clock.nowMs()));
    QPointer<Hunt> self(this);
    request("GET", QStringLiteral("/v1/hunt?") + query, std::nullopt, [self, done](Result<std::pair<int, Json>> reply) {
        if (!self)
            return;
        if (!reply)
            qInfo("hunt: %s", reply.failure().message.c_str());
        else if (reply->first != 200)
            qInfo("hunt: hunt %d", reply->first);
        else {
            self->m_state = HuntState::fromJson(reply->second);
            emit self->stateChanged();
        }
        done(self->m_state);
    });
}

void Hunt::dig(const std::string& from, int cell, const std::vector<std::string>& have, std::function<void(Result<DigResult>)> done)
{
    // The list is cut to its first maxHave ids, the same limit that load applies to its query.
    Json haveList = Json::array();
    for (std::size_t i = 0; i < have.size() && i < maxHave; ++i)
        haveList.push_back(have[i]);
    const Json body { { "from", from }, { "cell", cell }, { "tz", tzMinutes(m_clock.nowMs()) }, { "have", haveList } };
    QPointer<Hunt> self(this);
    request("POST", QStringLiteral("/v1/hunt/dig"), body, [self, from, cell, done](Result<std::pair<int, Json>> reply) {
        if (!self)
            return;
        if (!reply) {
            // The failure message is already the text to show, built with the same opening as for
            // an unexpected status below.
            done(Failure { "dig", cloudtext::told("hunt", digFailed, reply.failure()) });
            return;
        }
        const auto& [status, json] = *reply;
        // Captures the reply's parts by reference, which works because it is called only within
        // this callback. The status becomes the failure code, such as "409".
        const auto failed = [&](std::string text) { done(Failure { std::to_string(status), std::move(text) }); };
        switch (status) {
        case 429: failed("No more digs today. Back tomorrow."); return;
        case 404: failed("This patch has gone."); return;
        case 409: failed("Already dug there."); return;
        case 200: break;
        default: {
            const std::string error = errorText(json);
            failed(cloudtext::told("hunt", digFailed, Failure { std::to_string(status), error }));
            return;
        }
        }
        const DigResult result { textOf(json, "r", ""), jsonread::intOr(json, "digsLeft", 0), jsonread::intOr(json, "found", 0),
            truth(json, "done") };
        // The answer is worked into the held state without another load. If none is held, the
        // caller still gets the result but no change is signalled.
        if (self->m_state) {
            self->m_state = self->m_state->withDig(from, cell, result);
            emit self->stateChanged();
        }
        done(result);
    });
}

void Hunt::buryForFriends(const std::vector<std::pair<std::string, std::int64_t>>& findCounts, const std::string& styleId,
    std::function<void(std::vector<std::string>)> done)
{
    // Without a loaded state there is no telling who still has an open patch, so nothing is
    // buried.
    if (findCounts.empty() || !m_state) {
        done({});
        return;
    }
    Json pool = Json::array();
    for (const auto& [id, count] : findCounts) {
        // Unknown ids are dropped before the weight is looked up, and the limit counts only
        // accepted ones. The weight comes from the find itself; how many of it the pet has is not
        // sent.
        if (isFindId(id) && pool.size() < maxPool)
            pool.push_back({ { "id", id }, { "w", findById(id).weight } });
    }
    if (pool.size() < minPool) {
        done({});
        return;
    }
    const std::int64_t now = m_clock.nowMs();
    std::vector<Friend> targets;
    for (const Friend& friendOf : m_social.list()) {
        if (m_social.pending().contains(friendOf.to))
            continue;
        const auto out = m_state->out.find(friendOf.to);
        // A patch blocks a new one only while it is unfinished and still running. At time 1000, an
        // unfinished patch until 1500 skips the friend, while one until 1000 does not.
        if (out != m_state->out.end() && !out->second.done && out->second.until > now)
            continue;
        targets.push_back(friendOf);
    }
    QPointer<Hunt> self(this);
    m_cloud.name([self, pool, targets, styleId, done](const std::string& fullName) {
        if (!self)
            return;
        struct Run {
            std::vector<Friend> targets;
            std::size_t next = 0;
            std::vector<std::string> names;
        };
        // The position and the collected names live in a shared object, because they must outlast
        // this callback and be seen by each later reply.
        auto run = std::make_shared<Run>(Run { targets });
        auto step = std::make_shared<std::function<void()>>();
        const std::string name = notes::cutUtf16(fullName, nameUnits);
        *step = [self, run, step, pool, name, styleId, done] {
            if (!self)
                return;
            // With no targets left, or none to begin with, done gets the names so far. The
            // function is cleared afterwards because it holds a shared pointer to itself and would
            // otherwise never be freed; done comes first, as it lives inside that function.
            if (run->next >= run->targets.size()) {
                done(run->names);
                *step = nullptr;
                return;
            }
            // The position moves on before the request, so a friend whose burial fails is passed
            // over and not tried again in this run.
            const Friend to = run->targets[run->next++];
            const Json body { { "to", to.to }, { "name", name }, { "pet", styleId }, { "pool", pool } };
            // Burials go out one after another: the reply, good or bad, starts the next one. Only
            // a 200 adds the friend's name to the answer.
            self->request("POST", QStringLiteral("/v1/hunt/bury"), body, [self, run, step, to](Result<std::pair<int, Json>> reply) {
                if (!self)
                    return;
                if (!reply)
                    qInfo("hunt bury: %s", reply.failure().message.c_str());
                else if (reply->first == 200)
                    run->names.push_back(self->m_social.shown(to.to, to.name));
                if (*step)
                    (*step)();
            });
        };
        (*step)();
    });
}

void Hunt::buryOnOpen(PetFinds finds, std::function<void()> done)
{
    const auto finish = [done] {
        if (done)
            done();
    };
    const std::int64_t now = m_clock.nowMs();
    // With no stored time the value is 0, so a first burial is not held back by the interval.
    // Without a signed-in user the call ends here and stores nothing.
    if (now - m_prefs.getInt("hunt.buriedAt").value_or(0) < buryEveryMs || !m_cloud.uid()) {
        finish();
        return;
    }
    QPointer<Hunt> self(this);
    const auto withFriends = [self, now, finds, finish] {
        // Checked again because the list can still be empty after the refresh below.
        if (!self || self->m_social.list().empty()) {
            finish();
            return;
        }
        finds([self, now, finish](const std::string& styleId, const FindCounts& counts) {
            if (!self)
                return;
            std::vector<std::string> have;
            for (const auto& [id, count] : counts)
                have.push_back(id);
            self->load(have, [self, now, styleId, counts, finish](const std::optional<HuntState>& state) {
                if (!self || !state) {
                    finish();
                    return;
                }
                // Stored once a state is at hand and before the burials are sent. If no state
                // could be had, the next call may try again at once; if burials fail, the next
                // attempt waits for the full interval.
                self->m_prefs.put("hunt.buriedAt", now);
                self->buryForFriends(counts, styleId, [finish](const std::vector<std::string>& names) {
                    // The count is reported only when at least one patch went out, and finish is
                    // called either way.
                    if (!names.empty())
                        NativeBridge::stat("hunt_buried", { { "friends", Value(std::int64_t(names.size())) }, { "on", Value("open") } });
                    finish();
                });
            });
        });
    };
    // Friends are fetched only when none are held; a list already there is used without a refresh.
    if (m_social.list().empty())
        m_social.refresh(withFriends);
    else
        withFriends();
}

}

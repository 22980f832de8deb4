/*
 * Fetches and reports weekly points over HTTP. Each request first asks the Cloud for a bearer
 * token and goes on in callbacks, which hold a QPointer so that an answer arriving after the
 * League is destroyed touches nothing. A load replaces the held table only on a 200 reply that
 * decodes, then answers with whatever table is held. Scoring calls end in one small POST that
 * changes no local state, so new points show up only with a later load.
 */
#include "pet/cloud/league.h"

#include "pet/cloud/cloud.h"
#include "pet/services/cloud/reply_bounds.h"
#include "pet/services/service_addresses.h"

#include <QPointer>
#include <QUrlQuery>
#include <algorithm>

namespace pemmo {

using jsonread::Json;

// The map has no order by points, so its pairs are copied out and sorted: { a: 3, b: 5, c: 3 }
// gives b, a, c.
std::vector<std::pair<std::string, std::int64_t>> LeagueTable::ranked() const
{
    std::vector<std::pair<std::string, std::int64_t>> out(points.begin(), points.end());
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return out;
}

League::League(Cloud& cloud, QUrl backend, QObject* parent)
    : QObject(parent)
    , m_cloud(cloud)
    , m_backend(std::move(backend))
{
}

// Lenient within the object: a missing "points" leaves the map empty, and an entry whose value
// yields no integer is skipped without failing the rest. Only a body that does not parse, or is no
// object, gives nothing.
std::optional<LeagueTable> League::decode(const std::string& body)
{
    const auto json = jsonread::parse(body);
    if (!json || !json->is_object())
        return std::nullopt;
    LeagueTable table;
    const Json* me = jsonread::member(*json, "me");
    // A "me" that is no string keeps its JSON text, so the number 7 becomes "7", and a missing one
    // becomes the word "null".
    table.me = !me ? "null" : me->is_string() ? me->get<std::string>() : me->dump();
    table.ends = jsonread::intOr(*json, "ends", 0);
    if (const Json* points = jsonread::member(*json, "points"); points && points->is_object()) {
        for (const auto& [uid, value] : points->items()) {
            if (const auto number = jsonread::intOf(value))
                table.points[uid] = *number;
        }
    }
    return table;
}

// `done` runs on a missing token, a failed request, a bad status and an unreadable body alike,
// with the older table or nothing if none was ever loaded. It is not called once the League is
// gone.
void League::load(const std::vector<std::string>& friendUids, std::function<void(const std::optional<LeagueTable>&)> done)
{
    std::string uids;
    // Uids past the first maxUids are left out of the request without an error.
    for (std::size_t i = 0; i < friendUids.size() && i < maxUids; ++i)
        uids += (i == 0 ? "" : ",") + friendUids[i];
    QUrl url = serviceUrl(m_backend, QStringLiteral("/v1/league"));
    QUrlQuery query;
    // Encoded here so that a "&" or "+" inside a uid can't be taken for query syntax.
    query.addQueryItem(QStringLiteral("uids"), QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(uids))));
    url.setQuery(query);
    QPointer<League> self(this);
    m_cloud.bearer([self, url, done](Result<std::string> token) {
        if (!self)
            return;
        if (!token) {
            qInfo("league: %s", token.failure().message.c_str());
            done(self->m_table);
            return;
        }
        HttpRequest request;
        request.url = url;
        request.limits = cloudhttp::bounded(cloudhttp::defaultLimits(), cloudhttp::replyBytes::backend);
        request.headers.emplace_back("Authorization", "Bearer " + QByteArray::fromStdString(*token));
        sendHttp(std::move(request), self, [self, done](Result<HttpReply> reply) {
            if (!self)
                return;
            if (!reply) {
                qInfo("league: %s", withoutQueries(reply.failure().message).c_str());
            } else if (reply->status != 200) {
                qInfo("league: league %d", reply->status);
            } else if (auto table = decode(reply->body.toStdString())) {
                // Stored and signalled before `done` runs, so listeners and the caller see the
                // same new table.
                self->m_table = std::move(table);
                emit self->tableChanged();
            } else {
                qInfo("league: the reply is not a JSON map");
            }
            done(self->m_table);
        });
    });
}

void League::noteSent(const std::string& kind)
{
    if (kind == "rps" || kind == "popped" || kind == "hello")
        return;
    tell(kind == "gift" || kind == "potato" ? kind : "note");
}

void League::rps(int result)
{
    if (result >= 1)
        tell("rps_win");
    else if (result == 0)
        tell("rps_draw");
}

// Does nothing without a signed-in uid. A failure is only logged and not tried again, so that
// point is not reported later.
void League::tell(const std::string& kind)
{
    if (!m_cloud.uid())
        return;
    QPointer<League> self(this);
    m_cloud.bearer([self, kind](Result<std::string> token) {
        if (!self)
            return;
        if (!token) {
            qInfo("league: %s", token.failure().message.c_str());
            return;
        }
        cloudhttp::postJson(cloudhttp::bounded(cloudhttp::defaultLimits(), cloudhttp::replyBytes::backend),
            serviceUrl(self->m_backend, QStringLiteral("/v1/league/add")),
            Json { { "kind", kind } }, *token, self, [](Result<Json> reply) {
                if (!reply)
                    qInfo("league: %s", failureText(reply.failure()).c_str());
            });
    });
}

}

/*
 * Sends the cloud's HTTP requests and turns their replies into JSON results or failures, and
 * builds and reads the typed fields of stored documents. The senders start from requestOf, hand
 * the request to sendHttp, and move the caller's callback into the completion handler. Most
 * replies then pass through replyOf, which judges the status; postForm leaves that to its caller.
 * Messages of transport failures lose their URL queries on the way, because they may hold keys or
 * codes.
 */
#include "pet/services/cloud/cloud_requests.h"

#include "pet/services/cloud/reply_bounds.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <charconv>

namespace pemmo {

using jsonread::Json;

namespace {

constexpr int connectLimitMs = 10'000;
constexpr int headLimitMs = 30'000;
constexpr int bodyLimitMs = 30'000;

// An empty body reads as {}; anything else must be JSON.
Result<Json> bodyJson(const HttpReply& reply)
{
    if (reply.body.trimmed().isEmpty())
        return Json::object();
    // The view carries the body's explicit size, so parsing does not depend on a terminating zero
    // and copies nothing beforehand.
    auto parsed = jsonread::parse(std::string_view(reply.body.constData(), static_cast<std::size_t>(reply.body.size())));
    if (!parsed)
        return Result<Json>::failed("parse", "the reply is not JSON");
    return std::move(*parsed);
}


Failure cleaned(Failure failure)
{
    // The code stays as it is; callers tell failures apart by it.
    failure.message = withoutQueries(std::move(failure.message));
    return failure;
}

// The identity service's requests carry codes and tokens, so they follow a redirect only
// to the same origin (Redirects::sameHost); one to another host comes back as the reply.
std::optional<Failure> refusedRedirect(const HttpReply& reply)
{
    // Statuses such as 300 and 304 are not in this list and go on to the ordinary status handling.
    constexpr std::array redirects { 301, 302, 303, 307, 308 };
    if (std::find(redirects.begin(), redirects.end(), reply.status) == redirects.end())
        return std::nullopt;
    return Failure { "redirected",
        "the identity service sent the request on to another host (" + std::to_string(reply.status)
            + "), and it was not followed" };
}

// What to report when a failed reply has no "error" member. For a 503, `message` gives code "503"
// with text "null", while `statusAlone` gives code "status" with text "503", which failureText
// shows without a trailing "null".
enum class NoErrorObject { message, statusAlone };

// The reply read as JSON before its status is looked at; a status above `lastGood` fails
// with the status and the error's text ("null", or the status alone, when it has none).
Result<Json> replyOf(Result<HttpReply> reply, int lastGood, NoErrorObject without)
{
    if (!reply)
        return cleaned(reply.failure());
    auto json = bodyJson(*reply);
    // A body that is not JSON fails as "parse" whatever its status, so a 502 with an HTML page
    // loses its number here. An empty 204 passes as {} when lastGood is 299, but fails when it is
    // 200.
    if (!json || (reply->status >= 200 && reply->status <= lastGood))
        return json;
    const Json* error = jsonread::member(*json, "error");
    if (!error && without == NoErrorObject::statusAlone)
        return Failure { "status", std::to_string(reply->status) };
    // The decimal code is what StoreError::of later turns back into a status.
    return Failure { std::to_string(reply->status), errorText(*json) };
}

HttpRequest requestOf(const HttpLimits& limits, const QByteArray& method, const QUrl& url, const std::string& token)
{
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.limits = limits;
    if (!token.empty())
        request.headers.emplace_back("Authorization", "Bearer " + QByteArray::fromStdString(token));
    return request;
}

}

// Recognises a refusal by its code: the whole code must be a number. "404" gives status 404, while
// "parse", "redirected", "status" or "40x" give nothing.
std::optional<StoreError> StoreError::of(const Failure& failure)
{
    int status = 0;
    const auto [end, error] = std::from_chars(failure.code.data(), failure.code.data() + failure.code.size(), status);
    if (error != std::errc() || end != failure.code.data() + failure.code.size() || failure.code.empty())
        return std::nullopt;
    return StoreError { status, failure.message };
}

std::string errorText(const Json& reply)
{
    const Json* error = jsonread::member(reply, "error");
    if (!error)
        return "null";
    if (error->is_string())
        return error->get<std::string>();
    // An "error" map whose message is missing or not a text reads as "null", the same as no error
    // at all.
    const Json* message = jsonread::member(*error, "message");
    return message && message->is_string() ? message->get<std::string>() : "null";
}

std::string failureText(const Failure& failure)
{
    // Code "404" with message "no such document" reads "404 no such document"; code "parse" shows
    // its message alone.
    if (const auto error = StoreError::of(failure))
        return error->text();
    return failure.message;
}

std::string withoutQueries(std::string text)
{
    // Group 1 is the address up to its first '?' or '#'; everything from there to the next space
    // is dropped. An address ending in "/v1/token?key=abc failed" becomes "/v1/token failed".
    // Punctuation stuck to the query goes with it.
    static const QRegularExpression query(QStringLiteral(R"((\b[a-zA-Z][a-zA-Z0-9+.-]*://[^\s?#]*)[?#][^\s]*)"));
    return QString::fromStdString(text).replace(query, QStringLiteral("\\1")).toStdString();
}

namespace cloudhttp {

HttpLimits defaultLimits()
{
    HttpLimits limits;
    limits.connectMs = connectLimitMs;
    limits.headMs = headLimitMs;
    limits.bodyMs = bodyLimitMs;
    limits.maxBodyBytes = replyBytes::document;
    return limits;
}

// Works on its own copy, so the caller's limits keep their body size while one request gets a
// different cap.
HttpLimits bounded(HttpLimits limits, std::int64_t bytes)
{
    limits.maxBodyBytes = bytes;
    return limits;
}

void store(const HttpLimits& limits, const QByteArray& method, const QUrl& url, const std::string& token, const std::optional<Json>& body,
    QObject* context, JsonDone done)
{
    HttpRequest request = requestOf(limits, method, url, token);
    request.headers.emplace_back("Content-Type", "application/json");
    if (body)
        request.body = QByteArray::fromStdString(body->dump());
    // Accepts any 2xx status, unlike the other senders that use replyOf, which take 200 alone.
    sendHttp(std::move(request), context, [done = std::move(done)](Result<HttpReply> reply) {
        done(replyOf(std::move(reply), 299, NoErrorObject::message));
    });
}

void get(const HttpLimits& limits, const QUrl& url, const std::string& token, QObject* context, JsonDone done)
{
    sendHttp(requestOf(limits, "GET", url, token), context, [done = std::move(done)](Result<HttpReply> reply) {
        done(replyOf(std::move(reply), 200, NoErrorObject::message));
    });
}

void postJson(const HttpLimits& limits, const QUrl& url, const Json& body, const std::string& token, QObject* context, JsonDone done)
{
    HttpRequest request = requestOf(limits, "POST", url, token);
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = QByteArray::fromStdString(body.dump());
    sendHttp(std::move(request), context, [done = std::move(done)](Result<HttpReply> reply) {
        done(replyOf(std::move(reply), 200, NoErrorObject::statusAlone));
    });
}

void postIdentity(const HttpLimits& limits, const QUrl& url, const Json& body, QObject* context, JsonDone done)
{
    HttpRequest request = requestOf(limits, "POST", url, {});
    // Unlike postJson, this request carries no bearer token and limits redirects, since its body
    // may hold codes or tokens.
    request.redirects = Redirects::sameHost;
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = QByteArray::fromStdString(body.dump());
    sendHttp(std::move(request), context, [done = std::move(done)](Result<HttpReply> reply) {
        if (reply) {
            // Checked before replyOf, which would report a redirect's HTML page as "parse" or an
            // empty one as a bare status. A transport failure skips this and is cleaned in
            // replyOf.
            if (std::optional<Failure> redirected = refusedRedirect(*reply)) {
                done(std::move(*redirected));
                return;
            }
        }
        done(replyOf(std::move(reply), 200, NoErrorObject::statusAlone));
    });
}

void postForm(const HttpLimits& limits, const QUrl& url, const QUrlQuery& form, QObject* context, FormDone done)
{
    HttpRequest request = requestOf(limits, "POST", url, {});
    // Forms go to the identity service with codes and tokens: to no other origin.
    request.redirects = Redirects::sameHost;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    // The pairs go into the body percent-encoded, as the form content type requires, so a '&'
    // inside a value does not split it.
    request.body = form.query(QUrl::FullyEncoded).toUtf8();
    sendHttp(std::move(request), context, [done = std::move(done)](Result<HttpReply> reply) {
        if (!reply) {
            done(cleaned(reply.failure()));
            return;
        }
        if (std::optional<Failure> redirected = refusedRedirect(*reply)) {
            done(std::move(*redirected));
            return;
        }
        auto json = bodyJson(*reply);
        if (!json) {
            done(json.failure());
            return;
        }
        // The status is passed on unjudged, so the caller can read the error details in, say, a
        // 400 reply.
        done(std::pair<int, Json> { reply->status, std::move(*json) });
    });
}

}

namespace cloudfields {

Json text(const std::string& value)
{
    // The double braces matter: they make an object with one key, where a single pair would make
    // an array of two strings.
    return { { "stringValue", value } };
}

Json integer(std::int64_t value)
{
    // Sent as text because field() accepts nothing else; integerField would read a bare JSON
    // number as 0.
    return { { "integerValue", std::to_string(value) } };
}

Json timestamp(std::int64_t ms)
{
    // 0 becomes "1970-01-01T00:00:00.000Z"; the milliseconds are kept.
    return { { "timestampValue",
        QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString() } };
}

// Walks "fields", then `name`, then `kind`, and gives nothing as soon as one step is missing. The
// kind must match how the value was stored: an integer asked for as "stringValue" is not found.
std::optional<std::string> field(const Json& document, const std::string& name, const std::string& kind)
{
    const Json* fields = jsonread::member(document, "fields");
    const Json* value = fields ? jsonread::member(*fields, name) : nullptr;
    const Json* content = value ? jsonread::member(*value, kind) : nullptr;
    if (!content || !content->is_string())
        return std::nullopt;
    return content->get<std::string>();
}

std::int64_t integerField(const Json& document, const std::string& name)
{
    const auto text = field(document, name, "integerValue");
    std::int64_t value = 0;
    if (!text)
        return 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be a number that fits 64 bits: "42" gives 42, "42x" or an overflowing
    // one gives 0. Callers cannot tell these from a stored 0.
    return error == std::errc() && end == text->data() + text->size() ? value : 0;
}

std::string documentId(const Json& document)
{
    const Json* name = jsonread::member(document, "name");
    if (!name || !name->is_string())
        return {};
    const std::string& text = name->get_ref<const std::string&>();
    // "a/b/c" gives "c". Without a slash, rfind returns npos, and adding 1 wraps to 0, so the
    // whole name is the id.
    return text.substr(text.rfind('/') + 1);
}

std::vector<Json> documents(const Json& reply)
{
    const Json* list = jsonread::member(reply, "documents");
    if (!list || !list->is_array())
        return {};
    std::vector<Json> out;
    // Entries that are not objects are skipped, so the result may be shorter than the list; the
    // rest are copied in order and outlive the reply.
    for (const Json& document : *list) {
        if (document.is_object())
            out.push_back(document);
    }
    return out;
}

// `fields` is a map from field name to a typed value as made by text, integer or timestamp, which
// is the shape field() reads back.
Json write(const std::string& name, const Json& fields)
{
    return { { "update", { { "name", name }, { "fields", fields } } } };
}

}

}

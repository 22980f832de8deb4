/*
 * Posts JSON or raw bytes to the backend and hands the decoded JSON reply to a callback. mark()
 * goes through send(), which picks the token, from the token source if one is set and else from
 * the connection; sendWith() then builds the request and sorts the reply. The connection and the
 * token source are shared by the whole process, so setting or resetting them changes later calls
 * everywhere. Failures are logged at debug level and reach the callback as nothing, just as an
 * empty reply does.
 */
#include "pet/services/pipe.h"

#include "pet/services/service_addresses.h"
#include "pet/services/service_settings.h"
#include "toolkit/http_request.h"
#include "toolkit/json_read.h"
#include "toolkit/post_later.h"
#include "toolkit/result.h"

#include <QDebug>
#include <QString>
#include <limits>

namespace pemmo {

namespace {

// The service answers a report with its number or nothing.
constexpr std::int64_t mostReplyBytes = 64 * 1024;

std::optional<BackendConnection> g_connection;
Pipe::TokenSource g_tokenSource;

// Reads the settings file and the environment on first use and keeps the result, so later changes
// to either go unseen until reset() clears it.
const BackendConnection& connection()
{
    if (!g_connection)
        g_connection = BackendConnection::configured();
    return *g_connection;
}

void logFailure(const std::string& path, const QString& error)
{
    qDebug().noquote() << QStringLiteral("Pipe: POST %1 failed: %2").arg(QString::fromStdString(path), error);
}

// The reply's character set from its content type: "" when it names none.
QByteArray charsetOf(const QByteArray& contentType)
{
    // The parameter's name is matched in any case and quotes are dropped: `text/plain;
    // Charset="UTF-8"` gives "utf-8". The 8 below is the length of "charset=".
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.toLower().startsWith("charset="))
            return trimmed.mid(8).trimmed().toLower().replace('"', "");
    }
    return {};
}

// The body as UTF-8 by the reply's character set: UTF-8, Latin-1, else ASCII.
Result<QByteArray> decodedBody(const HttpReply& reply)
{
    const QByteArray charset = charsetOf(reply.contentType);
    if (charset == "utf-8" || charset == "utf8")
        return reply.body;
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "latin-1" || charset == "l1")
        return QString::fromLatin1(reply.body).toUtf8();
    // Without a character set handled above, a single byte over 0x7f refuses the whole reply. A
    // JSON reply holding a raw "é" therefore needs its character set named in the content type.
    for (const char byte : reply.body) {
        if (static_cast<unsigned char>(byte) > 0x7f)
            return Result<QByteArray>::failed("decode", "the reply is not ASCII");
    }
    return reply.body;
}

}

BackendConnection BackendConnection::configured()
{
    return { ServiceAddresses::configured(ServiceSettings::standard()).backend, backendTokenFromEnvironment() };
}

// Only an integer seq that fits a signed 64-bit number is handed on: 12 arrives as 12, while 12.0,
// "12", a missing seq or a reply that is no object gives nothing.
void Pipe::mark(const Json& report, std::function<void(std::optional<std::int64_t> seq)> done)
{
    send("/marks", report, [done = std::move(done)](std::optional<Json> reply) {
        if (!done)
            return;
        if (reply && reply->is_object()) {
            const auto seq = reply->find("seq");
            if (seq != reply->end() && seq->is_number_integer()) {
                // An unsigned seq beyond the signed range is not one we can hand on.
                if (seq->is_number_unsigned() && seq->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                    done(std::nullopt);
                    return;
                }
                done(seq->get<std::int64_t>());
                return;
            }
        }
        done(std::nullopt);
    });
}

void Pipe::send(const std::string& path, const Body& body, std::function<void(std::optional<Json> reply)> done)
{
    if (!g_tokenSource) {
        sendWith(connection().token, path, body, std::move(done));
        return;
    }
    // The source may answer after send() has returned, so path and body are copied into the
    // callback instead of held by reference. The request goes out only when the source answers;
    // one that never does leaves `done` uncalled.
    g_tokenSource([path, body, done = std::move(done)](const std::string& token) {
        sendWith(token.empty() ? connection().token : token, path, body, done);
    });
}

void Pipe::sendWith(const std::string& token, const std::string& path, const Body& body,
    std::function<void(std::optional<Json> reply)> done)
{
    // Lets the paths below answer without testing for an empty `done`. It is copied into whichever
    // callback ends up answering.
    auto answer = [done = std::move(done)](std::optional<Json> reply) {
        if (done)
            done(std::move(reply));
    };
    const BackendConnection& backend = connection();
    if (backend.baseUrl.isEmpty() || token.empty()) {
        logFailure(path, backend.baseUrl.isEmpty() ? QStringLiteral("no backend is set") : QStringLiteral("no backend token is set"));
        // Handed to postLater instead of called directly, so `done` is not run from within this
        // call.
        postLater([answer] { answer(std::nullopt); });
        return;
    }

    HttpRequest request;
    request.method = "POST";
    request.url = serviceUrl(backend.baseUrl, QStringLiteral("/v1") + QString::fromStdString(path));
    request.headers.emplace_back("authorization", "Bearer " + QByteArray::fromStdString(token));
    if (const Json* json = std::get_if<Json>(&body)) {
        request.headers.emplace_back("content-type", "application/json");
        // A report may quote text that is not valid UTF-8; it is replaced, not refused.
        request.body = QByteArray::fromStdString(json->dump(-1, ' ', false, Json::error_handler_t::replace));
    } else {
        request.headers.emplace_back("content-type", "application/octet-stream");
        request.body = std::get<QByteArray>(body);
    }
    request.limits.headMs = headLimitMs;
    request.limits.bodyMs = bodyLimitMs;
    request.limits.maxBodyBytes = mostReplyBytes;

    sendHttp(std::move(request), nullptr, [path, answer](Result<HttpReply> reply) {
        if (!reply) {
            logFailure(path, QString::fromStdString(reply.failure().message));
            answer(std::nullopt);
            return;
        }
        // A 204 has no body by definition, so it leaves before the decoding steps and is not
        // logged as a failure.
        if (reply->status == 204) {
            answer(std::nullopt);
            return;
        }
        // Redirect statuses count as failures too if one arrives here: 302 is over 299, so its
        // body is logged and never parsed.
        if (reply->status > 299) {
            qDebug().noquote() << QStringLiteral("Pipe: POST %1 -> %2 %3")
                                      .arg(QString::fromStdString(path))
                                      .arg(reply->status)
                                      .arg(QString::fromUtf8(reply->body));
            answer(std::nullopt);
            return;
        }
        const Result<QByteArray> text = decodedBody(*reply);
        if (!text) {
            logFailure(path, QString::fromStdString(text.failure().message));
            answer(std::nullopt);
            return;
        }
        // An empty body is an ordinary answer. Empty text is not valid JSON, so without this check
        // it would be logged as a parse failure.
        if (text->isEmpty()) {
            answer(std::nullopt);
            return;
        }
        Result<Json> json = jsonread::parse(std::string_view(text->constData(), static_cast<std::size_t>(text->size())));
        if (!json) {
            logFailure(path, QString::fromStdString(json.failure().message));
            answer(std::nullopt);
            return;
        }
        answer(std::move(json).value());
    });
}

void Pipe::setConnection(BackendConnection connection)
{
    // Address and token are replaced together, and connection() then no longer consults the
    // settings.
    g_connection = std::move(connection);
}

void Pipe::setTokenSource(TokenSource source)
{
    g_tokenSource = std::move(source);
}

void Pipe::reset()
{
    // With the optional empty, the next connection() reads the settings and the environment again.
    g_connection.reset();
    g_tokenSource = nullptr;
}

}

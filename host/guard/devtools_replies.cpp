/*
 * Turns the raw replies of a browser's debugging port into page targets, a socket path and the
 * result of a close call. Each function parses its bytes and checks the shape before using a
 * field, so a malformed reply gives none instead of an exception. The functions keep no state and
 * do not depend on each other's order.
 */
#include "host/guard/devtools_replies.h"

#include "toolkit/json_read.h"

#include <QUrl>
#include <algorithm>
#include <string_view>

namespace pemmo {

namespace {

using jsonread::Json;

constexpr const char* browserSocketPrefix = "/devtools/browser/";

Result<Json> parsed(const QByteArray& bytes)
{
    return jsonread::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// A missing member and one that is not a text both read as empty, which the callers treat as
// absent.
std::string textOf(const Json& object, const char* key)
{
    const Json* member = jsonread::member(object, key);
    return member && member->is_string() ? member->get<std::string>() : std::string();
}

// The list escapes titles for HTML; these five are all it escapes.
std::string htmlUnescaped(const std::string& text)
{
    static constexpr std::pair<std::string_view, char> entities[] = {
        { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&#39;", '\'' }, { "&amp;", '&' },
    };
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto entity = std::find_if(std::begin(entities), std::end(entities),
            [&](const auto& pair) { return std::string_view(text).substr(i, pair.first.size()) == pair.first; });
        // The position moves past the whole entity and the output is not scanned again, so
        // "&amp;lt;" becomes "&lt;" and not "<". An "&" that starts none of the five is copied as
        // it is.
        if (entity != std::end(entities)) {
            plain += entity->second;
            i += entity->first.size();
        } else {
            plain += text[i++];
        }
    }
    return plain;
}

}

// None means the reply was no list; an empty vector means a list without pages. The browser's
// order is kept, as the caller takes the first page for the front tab.
std::optional<std::vector<PageTarget>> pageTargetsFrom(const QByteArray& reply)
{
    const Result<Json> json = parsed(reply);
    if (!json || !json->is_array())
        return std::nullopt;
    std::vector<PageTarget> pages;
    for (const Json& target : *json) {
        if (textOf(target, "type") != "page")
            continue;
        PageTarget page { textOf(target, "id"), textOf(target, "url"), htmlUnescaped(textOf(target, "title")) };
        // A page without an id could not be named in a close call.
        if (!page.id.empty())
            pages.push_back(std::move(page));
    }
    return pages;
}

std::optional<QString> browserSocketPathFrom(const QByteArray& reply)
{
    const Result<Json> version = parsed(reply);
    if (!version)
        return std::nullopt;
    // Scheme, host and port are dropped here. A missing member gives an empty path, which fails
    // the prefix check.
    const QString path = QUrl(QString::fromStdString(textOf(*version, "webSocketDebuggerUrl"))).path();
    if (!path.startsWith(QLatin1String(browserSocketPrefix)))
        return std::nullopt;
    return path;
}

// None means the message is not the answer to this call. An answer with the right id but without a
// true "success", such as an error, gives false.
std::optional<bool> closeAnswerFrom(const QByteArray& message, int callId)
{
    const Result<Json> answer = parsed(message);
    if (!answer || jsonread::intOr(*answer, "id", 0) != callId)
        return std::nullopt;
    const Json* result = jsonread::member(*answer, "result");
    const Json* success = result ? jsonread::member(*result, "success") : nullptr;
    return success && success->is_boolean() && success->get<bool>();
}

}

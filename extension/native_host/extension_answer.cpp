/*
 * Reads the extension's JSON into an ExtensionAnswer and shapes that into the value the pet gets.
 * Text or title fields of the wrong type count as absent; input that is not a JSON object is
 * rejected whole.
 */
#include "extension/native_host/extension_answer.h"

#include "host/guard/browser_relay_protocol.h"
#include "toolkit/json_read.h"

namespace pemmo {

namespace {

using jsonread::Json;

// The pointer leads into `object` and lasts no longer than it; null when the member is missing or
// not a string.
const std::string* textIn(const Json& object, const char* key)
{
    const Json* member = jsonread::member(object, key);
    return member && member->is_string() ? member->get_ptr<const std::string*>() : nullptr;
}

}

std::optional<ExtensionAnswer> extensionAnswerFrom(const QByteArray& json)
{
    const Result<Json> message = jsonread::parse(std::string_view(json.constData(), static_cast<std::size_t>(json.size())));
    if (!message || !message->is_object())
        return std::nullopt;
    ExtensionAnswer answer;
    answer.id = jsonread::intOr(*message, "id", 0);
    if (const std::string* url = textIn(*message, "url"))
        answer.url = *url;
    if (const std::string* title = textIn(*message, "title"))
        answer.title = *title;
    const Json* closed = jsonread::member(*message, "closed");
    answer.closed = closed && closed->is_boolean() && closed->get<bool>();
    return answer;
}

Value relayReplyFor(const std::string& method, const ExtensionAnswer& answer)
{
    // A title goes back only with a tab that was closed.
    if (method == browserRelay::closeTab)
        return ValueMap { { "closed", answer.closed }, { "title", answer.closed ? answer.title : std::string() } };
    // Without a URL the reply is null, even if a title came.
    return answer.url ? Value(ValueMap { { "url", *answer.url }, { "title", answer.title } }) : Value();
}

}

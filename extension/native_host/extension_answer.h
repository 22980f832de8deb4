#pragma once

#include "toolkit/value.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>

namespace pemmo {

// One answer of the extension to the relay, read: the question's id and what it says
// of the front tab. The extension runs in the browser, so its answers are outside
// input: anything else reads as no answer.
struct ExtensionAnswer {
    std::int64_t id = 0;
    // None when the browser has no window.
    std::optional<std::string> url;
    std::string title;
    bool closed = false;

    bool operator==(const ExtensionAnswer&) const = default;
};

[[nodiscard]] std::optional<ExtensionAnswer> extensionAnswerFrom(const QByteArray& json);

// What the relay answers the pet for a question of `method` ("activeTab" or "closeTab").
Value relayReplyFor(const std::string& method, const ExtensionAnswer& answer);

}

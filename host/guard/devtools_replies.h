#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

// What a browser's debugging port answers, read. Every reader takes any bytes: a
// local program that is no browser may be listening on the port.
namespace pemmo {

// A tab as the debugging protocol lists it.
struct PageTarget {
    std::string id;
    std::string url;
    std::string title;

    bool operator==(const PageTarget&) const = default;
};

// The page targets of a "/json/list" reply, most recently active first (the browser
// lists them so); nothing when the reply is not such a list.
[[nodiscard]] std::optional<std::vector<PageTarget>> pageTargetsFrom(const QByteArray& reply);

// The path of the browser's own socket in a "/json/version" reply; nothing when the
// reply names none under "/devtools/browser/".
[[nodiscard]] std::optional<QString> browserSocketPathFrom(const QByteArray& reply);

// Whether the answer to the call `callId` says the target closed; nothing for any
// other message.
[[nodiscard]] std::optional<bool> closeAnswerFrom(const QByteArray& message, int callId);

}

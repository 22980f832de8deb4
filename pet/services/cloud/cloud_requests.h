#pragma once

#include "toolkit/http_request.h"
#include "toolkit/json_read.h"
#include "toolkit/result.h"

#include <QUrlQuery>
#include <functional>
#include <optional>
#include <string>

class QObject;

namespace pemmo {

// A refusal of the document store: the reply's status and its error message ("null"
// when it had none). Carried in a Failure whose code is the status in decimal.
struct StoreError {
    int status = 0;
    std::string message;

    // "404 no such document"
    std::string text() const { return std::to_string(status) + " " + message; }
    [[nodiscard]] static std::optional<StoreError> of(const Failure& failure);
};

// The text of a reply's "error": itself when a text, its "message" when a map, else "null".
std::string errorText(const jsonread::Json& reply);

// How a failure reads in a user-facing text or a log line: the status and message of
// a refusal, the message alone otherwise.
std::string failureText(const Failure& failure);

// Cuts the query off every address in a text. Network errors quote the address they
// failed on, and a query may hold a key or a code that must not reach a log line.
std::string withoutQueries(std::string text);

using JsonDone = std::function<void(Result<jsonread::Json> reply)>;

// The cloud's HTTP requests: every one has a time limit for connecting and for the
// whole reply, and its reply body is read as JSON before its status is looked at.
namespace cloudhttp {

// The limits of every request but the push stream: 10 s to connect, 30 s for the head
// and 30 s more for the body.
HttpLimits defaultLimits();

// The document store's call: "Bearer" token, JSON body; {} for an empty reply; a status
// of 300 or more fails with the code = the status and the message of the reply's error.
void store(const HttpLimits& limits, const QByteArray& method, const QUrl& url, const std::string& token,
    const std::optional<jsonread::Json>& body, QObject* context, JsonDone done);
// GET with a bearer token; status 200 gives the map, anything else fails with
// "status message".
void get(const HttpLimits& limits, const QUrl& url, const std::string& token, QObject* context, JsonDone done);
// POST of a JSON body, with a bearer token when one is given; status 200 gives the map;
// otherwise "status message" when the reply has an error map, else the status alone.
void postJson(const HttpLimits& limits, const QUrl& url, const jsonread::Json& body, const std::string& token, QObject* context,
    JsonDone done);
// POST of a form to the identity service; whatever the status, the reply read as JSON with
// its status beside it. A redirect to another origin is not followed: it fails with "redirected".
using FormDone = std::function<void(Result<std::pair<int, jsonread::Json>> reply)>;
void postForm(const HttpLimits& limits, const QUrl& url, const QUrlQuery& form, QObject* context, FormDone done);

}

// The fields of the store's documents.
namespace cloudfields {

// {"stringValue": text}
jsonread::Json text(const std::string& value);
// {"integerValue": decimal text}
jsonread::Json integer(std::int64_t value);
// {"timestampValue": ISO-8601 in UTC}
jsonread::Json timestamp(std::int64_t ms);
// A field of a document as text: the value under `kind` when it is a text; nothing otherwise.
std::optional<std::string> field(const jsonread::Json& document, const std::string& name,
    const std::string& kind = "stringValue");
// An integer field (sent as decimal text); 0 when missing or not a number.
std::int64_t integerField(const jsonread::Json& document, const std::string& name);
// The last segment of a document's "name".
std::string documentId(const jsonread::Json& document);
// The documents of a list reply; empty when it has none.
std::vector<jsonread::Json> documents(const jsonread::Json& reply);
// A commit's write: {"update": {"name", "fields"}}.
jsonread::Json write(const std::string& name, const jsonread::Json& fields);

}

}

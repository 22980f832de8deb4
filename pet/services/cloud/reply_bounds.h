#pragma once

#include "pet/services/cloud/cloud_requests.h"

#include <cstdint>

namespace pemmo::cloudhttp {

// How large each kind of reply may be: about what its service can send, so a server that
// sends without end costs the pet little, however many requests are out together.
namespace replyBytes {
// A token, or an account's answer: a few signed tokens and names.
inline constexpr std::int64_t identity = 64 * 1024;
// One document of the store (fields of at most 1 MiB, as the store writes them), or a
// page of friends (200) or of notes (50), which are small documents.
inline constexpr std::int64_t document = 1280 * 1024;
// The account's devices, or a device's backed-up pets: all of it that the JSON reader
// takes of a reply.
inline constexpr std::int64_t backup = static_cast<std::int64_t>(jsonread::Limits {}.maxBytes);
// An answer of the backend service: a league table, a hunt, a nudge's outcome.
inline constexpr std::int64_t backend = 256 * 1024;
}

// `limits` with the reply bounded at `bytes`.
[[nodiscard]] HttpLimits bounded(HttpLimits limits, std::int64_t bytes);

// postJson for a body that carries credentials (an identity token): a redirect to another
// origin is not followed, so they reach the identity service alone: the request fails
// with "redirected".
void postIdentity(const HttpLimits& limits, const QUrl& url, const jsonread::Json& body, QObject* context, JsonDone done);

}

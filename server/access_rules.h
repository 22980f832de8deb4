#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace pemmo::server {

struct DocumentPath;

enum class Access { get, list, create, update, remove };

// What a request may do, for the access rules to judge.
struct AccessRequest {
    // The signed-in caller's user id.
    std::string caller;
    Access access = Access::get;
    // The document (get, create, update, remove) or collection (list).
    const DocumentPath& path;
    // The fields the document would hold after the write; empty for reads and deletes.
    const nlohmann::ordered_json& newFields;
    // The fields the document holds now; empty when it does not exist.
    const nlohmann::ordered_json& oldFields;
    // Whether a document exists at a path (read in the same transaction).
    std::function<bool(const std::string& path)> exists;
};

// The store's access rules:
// - users/<u>/** only by u, except that any signed-in s may create users/<r>/inbox/<id>
//   holding a note (known fields of the right kinds and sizes) with "from" == s, when its
//   "kind" is "hello" or users/<r>/friends/<s> exists;
// - codes/<code>: read by anyone signed in, created only with "uid" == the caller,
//   changed only by the owner (and kept the owner's);
// - profiles/<u>: read by anyone signed in, written by u;
// - nothing else. Collections outside a user's own tree are never listed, so nobody
//   can walk through every code or profile.
[[nodiscard]] bool isAllowed(const AccessRequest& request);
// Whether the rules read a document's fields before a write to it; where they do not,
// a large document is not parsed only to be passed along.
[[nodiscard]] bool readsOldFields(const DocumentPath& path);

}

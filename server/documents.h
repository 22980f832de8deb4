#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo::server {

struct StoredDocument;

// A path below the documents root: collection and document ids in turn, each checked.
struct DocumentPath {
    std::vector<std::string> segments;

    bool isDocument() const { return !segments.empty() && segments.size() % 2 == 0; }
    bool isCollection() const { return segments.size() % 2 == 1; }
    std::string text() const;
    // The path without its last segment: a document's collection.
    std::string parentText() const;
    DocumentPath child(std::string id) const;

    bool operator==(const DocumentPath&) const = default;
};

// Splits at "/" first and decodes each segment after, so an encoded "/" stays inside
// an id and is refused there. Ids are non-empty UTF-8 of at most 256 bytes, without
// control characters, and never "." or "..".
[[nodiscard]] std::optional<DocumentPath> parseDocumentPath(std::string_view encoded);
// The longest path a document is made at, on every store: PostgreSQL's index of the
// documents of a collection keeps a path beside its collection in one entry, of at most
// 2,704 bytes even where nothing compresses. The pet's deepest path, a pet of a device
// (users/<uid>/devices/<device>/pets/<pet>), takes under 800 bytes with ids of the most
// bytes an id may have. Documents at longer paths kept by an older server on SQLite can
// still be read, changed and deleted.
inline constexpr std::size_t maxNewPathBytes = 1024;
[[nodiscard]] bool isValidId(std::string_view id);
[[nodiscard]] bool isValidUtf8(std::string_view text);

// A request's "fields" made safe to store: a map of at most 1000 names to values of
// the kinds this store keeps ({"stringValue": text}, {"integerValue": decimal text or
// whole number}, {"timestampValue": RFC 3339 text}); integers come back as decimal text.
// Nothing, with `error` set, when anything does not fit.
[[nodiscard]] std::optional<nlohmann::ordered_json> cleanFields(const nlohmann::ordered_json& fields, std::string& error);

// The text of a field of kind stringValue in a stored fields text; "" when absent.
[[nodiscard]] std::string stringField(const nlohmann::ordered_json& fields, const std::string& name);

// A new id for a document made without one: 20 characters from 62.
[[nodiscard]] std::string newDocumentId();

// "2024-05-01T12:00:00.000000Z" for microseconds since 1970.
[[nodiscard]] std::string rfc3339(std::int64_t microseconds);

// The document's JSON text as the store sends it: "name" (root + "/" + path), "fields"
// (its stored text as it stands), "createTime", "updateTime"; appended to `out`.
void appendDocumentText(std::string& out, const std::string& root, const StoredDocument& document);
[[nodiscard]] std::string documentText(const std::string& root, const StoredDocument& document);

}

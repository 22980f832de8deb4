#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pemmo::server {

class Database;
class SqlConnection;
struct StoredDocument;

// What each user keeps in the store, for the quota. A document is charged to the user
// whose tree or profile holds it (a note from someone else included: an inbox holds few),
// a friend code to the user it names; anything else to nobody.
namespace storage {

// The owner of the document stored at `path` (its text, as stored) with `fields`.
[[nodiscard]] std::string ownerOf(std::string_view path, const nlohmann::ordered_json& fields);
// Whether the owner is read from the fields, which are otherwise not needed.
[[nodiscard]] bool isChargedByFields(std::string_view path);
[[nodiscard]] std::int64_t bytesOf(const StoredDocument& document);

// Changes in what users keep, gathered over one transaction and written at its end, in
// one order for every writer, so two never wait on each other's rows in a circle.
class Charges {
public:
    void add(const std::string& owner, std::int64_t bytes);
    // Writes the changes; the bytes `caller` keeps when they grew past `limit`, else
    // nothing. The caller then refuses the write, which undoes the changes with it.
    [[nodiscard]] std::optional<std::int64_t> write(SqlConnection& sql, const std::string& caller, std::uint64_t limit);

private:
    std::map<std::string, std::int64_t> m_bytes;
};

// Counts what every user keeps, once, for a store from before it was counted.
void countOnce(Database& database);

}

}

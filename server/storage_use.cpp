/*
 * Charges the bytes of stored documents to the users they belong to. The owner comes from a
 * document's path, or from its fields for a friend code; changes are summed per user in memory,
 * then added to the storage_use table. The first-time count walks the documents table through
 * these same functions and leaves a marker row, which makes later runs return at once.
 */
#include "server/storage_use.h"

#include "server/database.h"
#include "server/documents.h"
#include "server/sql_connection.h"

#include <cstdio>

namespace pemmo::server::storage {

namespace {

// The row that says every document of the store has been counted; no user has this id.
const std::string countedMark;
constexpr int countedAtOnce = 256;

}

std::string ownerOf(std::string_view path, const nlohmann::ordered_json& fields)
{
    // "users/ann/notes/1" gives top "users" and id "ann". Without a second slash the length is
    // larger than the rest, and substr cuts it to what is there.
    const auto slash = path.find('/');
    if (slash == std::string_view::npos)
        return {};
    const std::string_view top = path.substr(0, slash);
    const std::string_view id = path.substr(slash + 1, path.find('/', slash + 1) - slash - 1);
    if (top == "users" || top == "profiles")
        return std::string(id);
    // Only "codes/<id>" itself is charged; a document deeper under it belongs to nobody.
    if (top == "codes" && id.size() == path.size() - slash - 1)
        return stringField(fields, "uid");
    return {};
}

// Has to cover each path for which ownerOf reads the fields, since countOnce passes an empty
// object for the others.
bool isChargedByFields(std::string_view path)
{
    return path.starts_with("codes/");
}

std::int64_t bytesOf(const StoredDocument& document)
{
    return static_cast<std::int64_t>(document.path.size() + document.fields.size());
}

void Charges::add(const std::string& owner, std::int64_t bytes)
{
    if (!owner.empty())
        m_bytes[owner] += bytes;
}

std::optional<std::int64_t> Charges::write(SqlConnection& sql, const std::string& caller, std::uint64_t limit)
{
    std::optional<std::int64_t> past;
    for (const auto& [owner, bytes] : m_bytes) {
        if (bytes == 0)
            continue;
        const auto rows = sql.query("INSERT INTO storage_use (uid, bytes) VALUES ($1, $2)"
                                    " ON CONFLICT (uid) DO UPDATE SET bytes = storage_use.bytes + excluded.bytes RETURNING bytes",
            { owner, bytes });
        const std::int64_t kept = rows.empty() ? 0 : std::stoll(rows.front().at(0).value_or("0"));
        // RETURNING gives the total after the change: 90 kept plus 20 under a limit of 100 reports
        // 110. A change that shrinks the total passes even while it is still over the limit.
        if (owner == caller && bytes > 0 && kept > static_cast<std::int64_t>(limit))
            past = kept;
    }
    m_bytes.clear();
    return past;
}

void countOnce(Database& database)
{
    database.write([](SqlConnection& sql) {
        // Servers starting together on one PostgreSQL database count once.
        sql.lockKeys({ "pemmo-server storage count" });
        // Checked under the lock, so a server that waited for another's count finds its marker.
        if (!sql.query("SELECT bytes FROM storage_use WHERE uid = $1", { countedMark }).empty())
            return;
        Charges charges;
        std::int64_t documents = 0;
        std::string after;
        for (bool more = true; more;) {
            int read = 0;
            sql.each("SELECT path, fields FROM documents WHERE path > $1 ORDER BY path LIMIT $2",
                { after, std::int64_t { countedAtOnce } }, [&](SqlRow&& row) {
                    StoredDocument document { std::move(row.at(0)).value_or(""), std::move(row.at(1)).value_or("{}") };
                    // Malformed fields parse to a discarded value instead of throwing.
                    const auto fields = isChargedByFields(document.path)
                        ? nlohmann::ordered_json::parse(document.fields, nullptr, false)
                        : nlohmann::ordered_json::object();
                    charges.add(ownerOf(document.path, fields), bytesOf(document));
                    // Moved out last, as the charge above still reads the path.
                    after = std::move(document.path);
                    ++read;
                    return true;
                });
            documents += read;
            // A short page is the last: 600 documents are read as 256, 256 and 88.
            more = read == countedAtOnce;
        }
        (void)charges.write(sql, countedMark, 0);
        sql.exec("INSERT INTO storage_use (uid, bytes) VALUES ($1, 0)", { countedMark });
        if (documents > 0)
            std::fprintf(stderr, "pemmo-server: counted the documents each user keeps (%lld), for the storage limit\n",
                static_cast<long long>(documents));
    });
}

}

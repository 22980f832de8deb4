/*
 * Serves the stored documents over HTTP: reading, listing, creating, patching and deleting them,
 * and committing up to 500 updates at once. The route's first function plans a request from its
 * head; its second finds the store root again and hands the call to the store, which asks who is
 * calling, then picks a handler. Input is parsed before a transaction opens. Inside one, a write
 * locks its paths, reads what is stored, asks the access rules, writes, and settles the storage
 * charges last. A refusal at any of these steps is thrown, so the transaction rolls back before it
 * becomes an error reply.
 */
#include "server/document_routes.h"

#include "server/access_rules.h"
#include "server/database.h"
#include "server/documents.h"
#include "server/inbox_room.h"
#include "server/json_body.h"
#include "server/rate_limits.h"
#include "server/server_context.h"
#include "server/storage_use.h"
#include "server/token_signer.h"
#include "server/write_admission.h"

#include <set>

namespace pemmo::server {

namespace {

using json = Json;
using ordered_json = nlohmann::ordered_json;

// Measured on the fields as they are written out for storage, not on the request body, so spacing
// in the request does not count.
constexpr std::size_t maxDocumentBytes = 1024 * 1024;
// A document's body: its fields of at most 1 MiB, and room for the way they are written.
constexpr std::size_t maxDocumentBodyBytes = maxDocumentBytes + 256 * 1024;
// A commit carries a backup: every pet of a device.
constexpr std::size_t maxCommitBodyBytes = 8 * 1024 * 1024;
// The refusal in commitWrites spells this number out in its text, so the two change together.
constexpr std::size_t maxCommitWrites = 500;
// Used when a list names no page size, or one of zero or below.
constexpr int defaultPageSize = 100;
constexpr int maxPageSize = 1000;

// A request refused with a status and message; thrown inside a transaction so nothing of it stays.
struct Refusal {
    // The HTTP status of the reply, passed to errorResponse as it is.
    int status;
    std::string message;
};

// What a write asks of the document as it stands; unset asks nothing.
struct Precondition {
    // True asks for a document at the path, false asks for none.
    std::optional<bool> exists;
    // Compared as text with the stored time in the form rfc3339 gives it, so a client should send
    // back the string it was given: another spelling of the same instant does not match.
    std::optional<std::string> updateTime;
};

struct StoreCall {
    std::string root; // "projects/<p>/databases/(default)/documents"
    std::string rest; // what follows the root: "", "/path...", ":commit"
};

// Splits a request path at the end of the documents root.
// "/v1/projects/demo/databases/(default)/documents/users/u1" gives the root
// "projects/demo/databases/(default)/documents" and the rest "/users/u1". The rest is passed on as
// it came, escapes included.
std::optional<StoreCall> storeCallOf(const std::string& path)
{
    constexpr std::string_view prefix = "/v1/projects/";
    if (path.rfind(prefix, 0) != 0)
        return std::nullopt;
    const auto projectEnd = path.find('/', prefix.size());
    if (projectEnd == std::string::npos)
        return std::nullopt;
    // Decoded before it is checked, so isValidId judges the id itself and not its escaped
    // spelling.
    const auto project = percentDecode(std::string_view(path).substr(prefix.size(), projectEnd - prefix.size()), false);
    if (!project || !isValidId(*project))
        return std::nullopt;
    // Clients may send the parentheses plain or escaped. The root is built with the plain spelling
    // either way, so document names do not depend on how the request was written. Only the
    // beginning is compared: what follows "documents" without a slash or a colon is left for
    // route() to refuse.
    for (const std::string_view database : { "/databases/(default)/documents", "/databases/%28default%29/documents" }) {
        if (path.compare(projectEnd, database.size(), database) == 0) {
            return StoreCall { "projects/" + *project + "/databases/(default)/documents",
                path.substr(projectEnd + database.size()) };
        }
    }
    return std::nullopt;
}

// A write's fields, and the text they are stored as, written before any lock is taken.
struct NewFields {
    // The parsed form is for the access rules, the mask and finding who is charged; the text is
    // what gets stored when no mask applies.
    ordered_json fields;
    std::string text;
};

// Takes any JSON map with a `fields` entry, so it serves a request body and the `update` of a
// commit alike. A missing entry goes to cleanFields as null, which decides whether that is
// acceptable.
NewFields parseFields(const json& body)
{
    if (!body.is_object())
        throw Refusal { 400, "the body must be a JSON map" };
    std::string error;
    const auto found = body.find("fields");
    auto fields = cleanFields(found != body.end() ? *found : json(), error);
    if (!fields)
        throw Refusal { 400, error };
    // Written out here, before the transaction, so that a large document does not keep a
    // connection or a lock busy while it is serialised.
    std::string text = fields->dump();
    if (text.size() > maxDocumentBytes)
        throw Refusal { 400, "the document is larger than 1 MiB" };
    return { std::move(*fields), std::move(text) };
}

// The text must already be complete JSON: it is sent without being parsed or checked again.
Response documentReply(std::string text)
{
    return { 200, "application/json", std::move(text), {} };
}

// An empty body counts as an empty map, so a create without a body gets as far as parseFields,
// while a commit without one is refused for its missing list. The limit here is the largest of all
// the routes; the smaller one for single documents is in the plan that documentRoutes makes.
json parseBody(const Request& request)
{
    if (request.body.empty())
        return json::object();
    auto body = readJsonBody(request.body, maxCommitBodyBytes);
    if (!body)
        throw Refusal { 400, "the body is not JSON, too large or nested too deeply" };
    return std::move(*body);
}

// Holds nothing but the context, so one instance can answer every request; what belongs to a
// request travels in the arguments.
class DocumentStore {
public:
    explicit DocumentStore(const ServerContext& context)
        : m_context(context)
    {
    }

    // The one place where a Refusal becomes a reply. One thrown inside a transaction has passed
    // through Database first, which rolled back on the way. Other exceptions, SqlUnavailable among
    // them, go on to the caller.
    Response answer(const Request& request, const StoreCall& call) const
    {
        const auto caller = callerOf(m_context, request);
        if (!caller)
            return errorResponse(401, "a valid identity token is needed");
        try {
            return route(request, call, *caller);
        } catch (const Refusal& refusal) {
            return errorResponse(refusal.status, refusal.message);
        }
    }

private:
    Response route(const Request& request, const StoreCall& call, const std::string& caller) const
    {
        // Taken before the path is parsed, as ":commit" has no leading slash and would be refused
        // by the next test.
        if (call.rest == ":commit") {
            if (request.method != "POST")
                throw Refusal { 405, "commit takes POST" };
            return commit(call.root, parseBody(request), caller);
        }
        if (!call.rest.empty() && call.rest.front() != '/')
            throw Refusal { 404, "no such route" };
        // Drops the leading slash. An empty rest, the root itself, becomes an empty path and is
        // refused below, because the root is neither a document nor a collection to list.
        const auto path = parseDocumentPath(call.rest.empty() ? std::string_view() : std::string_view(call.rest).substr(1));
        if (!path || path->segments.empty())
            throw Refusal { 400, "not a valid document path" };
        if (request.method == "GET" || request.method == "HEAD")
            return path->isDocument() ? get(call.root, *path, caller, request) : list(call.root, *path, caller, request);
        if (request.method == "POST" && path->isCollection())
            return create(call.root, *path, caller, request);
        if (request.method == "PATCH" && path->isDocument())
            return patch(call.root, *path, caller, request);
        if (request.method == "DELETE" && path->isDocument())
            return remove(*path, caller);
        // Reached by a method that exists for the other kind of path, such as PATCH on a
        // collection, as well as by unknown methods.
        throw Refusal { 405, "that method does not apply to this path" };
    }

    // Both sets of fields are empty maps where they do not apply, so a rule sees no difference
    // between a document without fields and none at all.
    static void check(const std::string& caller, Access access, const DocumentPath& path, const ordered_json& newFields,
        const ordered_json& oldFields, SqlConnection& sql)
    {
        // The lookup uses the transaction's own connection, so a rule that asks whether another
        // document exists also sees what earlier writes of the same commit have put there.
        const AccessRequest request { caller, access, path, newFields, oldFields,
            [&sql](const std::string& other) { return tables::document(sql, other).has_value(); } };
        if (!isAllowed(request))
            throw Refusal { 403, "missing or insufficient permissions" };
    }

    // A note into someone else's inbox: only while it has room, and a stranger's only
    // a few at a time.
    void checkInboxRoom(SqlConnection& sql, const DocumentPath& path, const std::string& caller) const
    {
        const auto& segments = path.segments;
        // Matches users/<owner>/inbox/<note>. Other paths, and notes in the caller's own inbox,
        // pass without a check.
        if (segments.size() != 4 || segments[0] != "users" || segments[2] != "inbox" || segments[1] == caller)
            return;
        // Room is asked first, so a note to a full inbox is refused before it counts against the
        // stranger's limit.
        const inbox::Room room = inbox::roomFor(sql, m_context.limits, segments[1], caller, m_context.nowMs());
        if (room != inbox::Room::taken)
            throw Refusal { 429, inbox::refusalOf(room) };
        // The order of the two conditions matters: for a friend the second is not evaluated, so a
        // friend's note takes nothing from the limit.
        if (!inbox::isFriendOf(sql, segments[1], caller)
            && !m_context.limits.take(caller, Limited::strangerNote, m_context.nowMs()))
            throw Refusal { 429, "too many notes to people who have not added you; wait a while" };
    }

    // Called only where a document is about to be made. One already stored under a longer path can
    // still be read, updated and deleted.
    static void checkNewPath(const DocumentPath& path)
    {
        if (path.text().size() > maxNewPathBytes)
            throw Refusal { 400, "a document's path takes at most " + std::to_string(maxNewPathBytes) + " bytes" };
    }

    // The fields a document holds now, parsed only where the rules or the quota read them.
    static ordered_json fieldsOf(const std::optional<StoredDocument>& document, const DocumentPath& path,
        bool wanted = false)
    {
        // An empty map here can mean that the fields were not needed, not that there are none. A
        // caller that builds on the old fields must pass `wanted`, as put() does for a mask;
        // without it the fields the mask does not name would be lost.
        if (!document || !(wanted || readsOldFields(path) || storage::isChargedByFields(document->path)))
            return ordered_json::object();
        return ordered_json::parse(document->fields);
    }

    // Writes what the transaction changed in what users keep; refused past the caller's quota.
    void charge(SqlConnection& sql, storage::Charges& charges, const std::string& caller) const
    {
        // Must run inside the transaction that made the changes, after the last of them: the throw
        // is what undoes the documents already written. The shift turns bytes into whole MiB for
        // the message, so 52428800 reads as 50.
        const std::uint64_t limit = m_context.usage.storageBytesPerUser;
        if (charges.write(sql, caller, limit))
            throw Refusal { 413, "this account keeps at most " + std::to_string(limit >> 20)
                    + " MiB on this server, and this write would pass it" };
    }

    // A friend code names its owner to whoever looks it up: lookups of codes that are not
    // the caller's own are limited per user and per address, so the codes in use cannot
    // be listed by trying them all.
    void checkCodeLookup(const DocumentPath& path, const std::optional<StoredDocument>& document,
        const std::string& caller, const Request& request) const
    {
        const auto& segments = path.segments;
        if (segments.size() != 2 || segments[0] != "codes")
            return;
        // Depends on fieldsOf parsing documents of this collection. If neither the rules nor the
        // quota read their fields, it returns an empty map and `uid` is not found.
        if (document && stringField(fieldsOf(document, path), "uid") == caller)
            return;
        const std::int64_t nowMs = m_context.nowMs();
        // A code that does not exist counts too, since a missing document falls through to here.
        // The address is counted only when the user's own limit still allows the lookup.
        if (!m_context.limits.take(caller, Limited::codeLookup, nowMs)
            || !m_context.limits.take(request.clientAddress, Limited::codeLookupAddress, nowMs))
            throw Refusal { 429, "too many friend codes looked up; try again in a while" };
    }

    // The order of the answers is deliberate: permissions, then the lookup limit, then absence. A
    // caller the rules turn away gets 403 rather than learning from a 404 that nothing is there,
    // and a wrong guess at a friend code is counted before it is answered.
    Response get(const std::string& root, const DocumentPath& path, const std::string& caller, const Request& request) const
    {
        return m_context.database.read([&](SqlConnection& sql) {
            const auto document = tables::document(sql, path.text());
            check(caller, Access::get, path, ordered_json::object(), fieldsOf(document, path), sql);
            checkCodeLookup(path, document, caller, request);
            if (!document)
                throw Refusal { 404, "no document at " + path.text() };
            return documentReply(documentText(root, *document));
        });
    }

    Response list(const std::string& root, const DocumentPath& path, const std::string& caller,
        const Request& request) const
    {
        // Refused rather than ignored, because a client that asked for another order or for part
        // of the fields would otherwise take the reply for what it wanted.
        for (const char* unsupported : { "orderBy", "mask.fieldPaths", "showMissing", "transaction", "readTime" }) {
            if (request.query.count(unsupported))
                throw Refusal { 400, std::string(unsupported) + " is not supported" };
        }
        int pageSize = defaultPageSize;
        if (const std::string text = request.queryValue("pageSize"); !text.empty()) {
            try {
                // stoi stops at the first character that is no digit: "20x" gives 20 with `used`
                // at 2 of 3 characters, and is refused for it. Text without a number and numbers
                // too large for an int throw kinds of std::logic_error, caught below; Refusal is
                // not one and passes that handler.
                std::size_t used = 0;
                pageSize = std::stoi(text, &used);
                if (used != text.size())
                    throw Refusal { 400, "pageSize is not a number" };
            } catch (const std::logic_error&) {
                throw Refusal { 400, "pageSize is not a number" };
            }
            // 5000 becomes 1000, while 0 and -3 become 100.
            pageSize = pageSize <= 0 ? defaultPageSize : std::min(pageSize, maxPageSize);
        }
        // A page token is the path of the last document of the page before: the list's
        // path and an id, as every stored path is made of.
        std::string after;
        // For the list users/u1/pets a token must decode to users/u1/pets/ and one valid id, so a
        // token from another list is refused. The document it names is not looked up here; its
        // path only marks where to go on.
        if (request.query.count("pageToken")) {
            const auto decoded = fromBase64Url(request.queryValue("pageToken"));
            const std::string prefix = path.text() + "/";
            if (!decoded || decoded->rfind(prefix, 0) != 0 || !isValidId(std::string_view(*decoded).substr(prefix.size())))
                throw Refusal { 400, "not a page token of this list" };
            after = *decoded;
        }
        // Database may run this function a second time after a lost connection, so the reply and
        // its counters are made inside it; kept outside, they would still hold rows of the first
        // try.
        return m_context.database.read([&](SqlConnection& sql) {
            // Asked once for the whole collection and without fields: the rows are not judged one
            // by one.
            check(caller, Access::list, path, ordered_json::object(), ordered_json::object(), sql);
            // Written as the rows come, each row dropped once written: the reply is the
            // only copy. It ends before its bytes pass the limit (a single document
            // larger than that still goes, alone) and says where the next page starts.
            std::string reply = R"({"documents":[)";
            std::string last;
            int count = 0;
            bool more = false;
            // One row more than the page holds is asked for, which tells whether another page
            // follows without a second query.
            tables::eachChild(sql, path.text(), pageSize + 1, after, [&](StoredDocument&& document) {
                // The row past the page, the last the statement gives: it is not stopped.
                if (count == pageSize) {
                    more = true;
                    return true;
                }
                // Taken before the comma, so that going back to this length removes the separator
                // along with the document.
                const std::size_t before = reply.size();
                if (count > 0)
                    reply += ',';
                appendDocumentText(reply, root, document);
                // Room for the end, with this document's path as the next page's token.
                const std::size_t end = 24 + (document.path.size() + 2) / 3 * 4;
                // The closing text needs 21 bytes besides the token, within the 24 counted, and a
                // path of 20 bytes needs at most 28 as base64. If this document is taken back, the
                // ending still fits after the one before it, whose own ending was counted in its
                // turn, unless that was a first document too large by itself.
                if (count > 0 && reply.size() + end > m_context.usage.listReplyBytes) {
                    reply.resize(before);
                    more = true;
                    return false;
                }
                // Moved only now, after the path has served for the text and for the size of the
                // token.
                last = std::move(document.path);
                ++count;
                return true;
            });
            // An empty page has no `documents` entry at all, and the reply begun above is dropped.
            if (count == 0)
                return documentReply("{}");
            reply += ']';
            // `last` is the last document kept, not the one taken back or the extra row, so the
            // next page begins with the one left out.
            if (more)
                reply += R"(,"nextPageToken":)" + ordered_json(base64Url(last)).dump();
            reply += '}';
            return documentReply(std::move(reply));
        });
    }

    Response create(const std::string& root, const DocumentPath& collection, const std::string& caller,
        const Request& request) const
    {
        // Parsed before the transaction, so a malformed body is refused without taking a
        // connection from the pool.
        const NewFields fields = parseFields(parseBody(request));
        const std::string wanted = request.queryValue("documentId");
        if (request.query.count("documentId") && !isValidId(wanted))
            throw Refusal { 400, "not a valid document id" };
        const DocumentPath path = collection.child(wanted.empty() ? newDocumentId() : wanted);
        checkNewPath(path);
        return m_context.database.write([&](SqlConnection& sql) {
            // The lock comes before the clock and the read: time spent waiting for it does not
            // make the timestamp old, and the document read next is the one this write is judged
            // against.
            sql.lockKeys({ path.text() });
            const std::int64_t nowUs = m_context.nowMs() * 1000;
            const auto existing = tables::document(sql, path.text());
            // Judged as the create it asks for, so a taken id reads 409 to anyone who could make it.
            check(caller, Access::create, path, fields.fields, ordered_json::object(), sql);
            if (existing)
                throw Refusal { 409, "a document already exists at " + path.text() };
            checkInboxRoom(sql, path, caller);
            const StoredDocument document { path.text(), fields.text, nowUs, nowUs };
            // The insert has the last word on whether the path is free, whatever the read above
            // found.
            if (!tables::insertDocument(sql, document, collection.text()))
                throw Refusal { 409, "a document already exists at " + path.text() };
            storage::Charges charges;
            // Nothing was stored here before, so the owner is charged for the whole document.
            charges.add(storage::ownerOf(document.path, fields.fields), storage::bytesOf(document));
            charge(sql, charges, caller);
            return documentReply(documentText(root, document));
        });
    }

    // The fields after a write with a mask: only the named ones change (a named field
    // missing from `fields` is removed).
    static ordered_json written(const ordered_json& old, const ordered_json& fields, const std::vector<std::string>& mask)
    {
        // Mask names are keys of the top level, so "a.b" means a field of that very name and not b
        // inside a. With old {a:1, b:2}, sent {a:5, c:7} and the mask a, b the result is {a:5}: a
        // is replaced, b removed, and c left out as the mask does not name it.
        ordered_json out = old;
        for (const auto& name : mask) {
            if (name.empty())
                throw Refusal { 400, "an empty field path in the mask" };
            if (fields.contains(name))
                out[name] = fields[name];
            else
                out.erase(name);
        }
        return out;
    }

    // One update, parsed and checked but not yet compared with what is stored. An empty mask,
    // whether none was sent or one without names, replaces all the fields.
    struct Write {
        DocumentPath path;
        NewFields fields;
        std::vector<std::string> mask;
        Precondition precondition;
    };

    // Writes one document inside the caller's transaction, which holds its key's lock;
    // the access rules see the result. What its owners keep changes by `charges`, which
    // the caller writes.
    StoredDocument put(SqlConnection& sql, const Write& write, const std::string& caller, std::int64_t nowUs,
        storage::Charges& charges) const
    {
        const DocumentPath& path = write.path;
        // Read through the transaction, so when a commit names a path twice the second write sees
        // the result of the first, for its preconditions as well as its mask.
        const auto existing = tables::document(sql, path.text());
        const Precondition& precondition = write.precondition;
        if (precondition.exists && *precondition.exists != existing.has_value())
            throw Refusal { 400, *precondition.exists ? "no document at " + path.text() : "a document exists at " + path.text() };
        // A document that does not exist fails any update time, so this also keeps an update from
        // making a new document.
        if (precondition.updateTime && (!existing || rfc3339(existing->updatedUs) != *precondition.updateTime))
            throw Refusal { 400, "the document at " + path.text() + " has changed" };
        const bool masked = !write.mask.empty();
        const ordered_json old = fieldsOf(existing, path, masked);
        const ordered_json after = masked ? written(old, write.fields.fields, write.mask) : ordered_json();
        const ordered_json& stored = masked ? after : write.fields.fields;
        // The rules get the fields as they will be stored, with the mask applied, not just the
        // part that was sent.
        check(caller, existing ? Access::update : Access::create, path, stored, old, sql);
        if (!existing) {
            checkNewPath(path);
            checkInboxRoom(sql, path, caller);
        }
        // Each write of a document is later than the one before, even within one tick of
        // the clock or when the clock steps back, so an update time names one version.
        const std::int64_t atUs = existing ? std::max(nowUs, existing->updatedUs + 1) : nowUs;
        // The creation time survives an update. With the clock at 5000000 and a stored update time
        // of 5000000 the new one is 5000001; a new document takes the clock as it is, for both
        // times.
        StoredDocument document { path.text(), masked ? after.dump() : write.fields.text,
            existing ? existing->createdUs : atUs, atUs };
        // parseFields measured only what was sent. A masked write can still grow past the limit:
        // 700 KiB already stored and 600 KiB of new fields are each within it, but not together.
        if (document.fields.size() > maxDocumentBytes)
            throw Refusal { 400, "the document is larger than 1 MiB" };
        tables::putDocument(sql, document, path.parentText());
        // The old size goes back to the owner the old fields name, and the new size is charged to
        // the owner the new fields name, so a write that changes the owner moves the whole charge.
        if (existing)
            charges.add(storage::ownerOf(existing->path, old), -storage::bytesOf(*existing));
        charges.add(storage::ownerOf(document.path, stored), storage::bytesOf(document));
        return document;
    }

    Response patch(const std::string& root, const DocumentPath& path, const std::string& caller,
        const Request& request) const
    {
        // The mask comes from the query, one parameter for each field name, while the fields come
        // from the body.
        Write write { path, parseFields(parseBody(request)), request.queryValues("updateMask.fieldPaths"), {} };
        // Unlike a missing parameter, any value but these two words is an error. A request may
        // give `updateTime` as well, and put() then asks for both.
        if (request.query.count("currentDocument.exists")) {
            const std::string exists = request.queryValue("currentDocument.exists");
            if (exists != "true" && exists != "false")
                throw Refusal { 400, "currentDocument.exists is true or false" };
            write.precondition.exists = exists == "true";
        }
        if (request.query.count("currentDocument.updateTime"))
            write.precondition.updateTime = request.queryValue("currentDocument.updateTime");
        return m_context.database.write([&](SqlConnection& sql) {
            sql.lockKeys({ path.text() });
            const std::int64_t nowUs = m_context.nowMs() * 1000;
            // Made inside the function so that a second run after a lost connection starts from
            // nothing and does not count the document twice.
            storage::Charges charges;
            const StoredDocument document = put(sql, write, caller, nowUs, charges);
            charge(sql, charges, caller);
            return documentReply(documentText(root, document));
        });
    }

    // Deleting what is not there succeeds with the same empty reply, provided the rules allow it,
    // so a client may repeat a delete whose answer it missed.
    Response remove(const DocumentPath& path, const std::string& caller) const
    {
        return m_context.database.write([&](SqlConnection& sql) {
            sql.lockKeys({ path.text() });
            const auto existing = tables::document(sql, path.text());
            // Read before the delete, since both the rules and the owner to be credited may depend
            // on these fields.
            const ordered_json old = fieldsOf(existing, path);
            check(caller, Access::remove, path, ordered_json::object(), old, sql);
            tables::deleteDocument(sql, path.text());
            if (existing) {
                storage::Charges charges;
                charges.add(storage::ownerOf(existing->path, old), -storage::bytesOf(*existing));
                charge(sql, charges, caller);
            }
            return Response::json(200, ordered_json::object());
        });
    }

    // {"exists": bool} or {"updateTime": time}; anything else is refused, never ignored.
    static Precondition preconditionOf(const json& entry)
    {
        // Both entries may be given, and put() then asks for both; an empty map asks for nothing.
        Precondition out;
        const auto found = entry.find("currentDocument");
        if (found == entry.end())
            return out;
        if (!found->is_object())
            throw Refusal { 400, "currentDocument is a map" };
        for (const auto& [name, value] : found->items()) {
            if (name == "exists" && value.is_boolean())
                out.exists = value.get<bool>();
            else if (name == "updateTime" && value.is_string())
                out.updateTime = value.get<std::string>();
            else
                throw Refusal { 400, "currentDocument takes exists or updateTime" };
        }
        return out;
    }

    // Checks the entire list before the transaction begins, so one malformed entry refuses the
    // commit before any document is touched.
    static std::vector<Write> commitWrites(const std::string& root, const json& body)
    {
        // The `contains` tests must come first: on a constant JSON map, reading a missing key with
        // [] is undefined.
        if (!body.is_object() || !body.contains("writes") || !body["writes"].is_array())
            throw Refusal { 400, "a commit holds a list of writes" };
        const auto& list = body["writes"];
        if (list.size() > maxCommitWrites)
            throw Refusal { 400, "a commit holds at most 500 writes" };
        std::vector<Write> writes;
        for (const auto& entry : list) {
            if (!entry.is_object() || !entry.contains("update") || !entry["update"].is_object())
                throw Refusal { 400, "only update writes are taken" };
            // An unknown entry may change what the write means, so it refuses the commit instead
            // of being dropped.
            for (const auto& [name, value] : entry.items()) {
                if (name != "update" && name != "updateMask" && name != "currentDocument")
                    throw Refusal { 400, "a write takes update, updateMask and currentDocument only, not " + name };
            }
            const auto& update = entry["update"];
            // The slash keeps a name that merely starts like the root from matching. The root has
            // the plain parentheses, so names must be spelled that way too.
            const std::string prefix = root + "/";
            if (!update.contains("name") || !update["name"].is_string()
                || update["name"].get<std::string>().rfind(prefix, 0) != 0)
                throw Refusal { 400, "a write names a document of this store" };
            const auto path = parseDocumentPath(update["name"].get<std::string>().substr(prefix.size()));
            if (!path || !path->isDocument())
                throw Refusal { 400, "not a valid document path" };
            std::vector<std::string> mask;
            if (entry.contains("updateMask")) {
                // A mask that is no map, or has no `fieldPaths`, ends up as null and is refused by
                // the next test; treating it as no mask would replace the whole document.
                const auto& paths = entry["updateMask"].is_object() ? entry["updateMask"].value("fieldPaths", json())
                                                                      : json();
                if (!paths.is_array())
                    throw Refusal { 400, "an update mask holds a list of field paths" };
                for (const auto& name : paths) {
                    if (!name.is_string())
                        throw Refusal { 400, "an update mask holds a list of field paths" };
                    mask.push_back(name.get<std::string>());
                }
            }
            // `update` holds `fields` just as a request body does, so the same parser and size
            // limit apply.
            writes.push_back({ *path, parseFields(update), std::move(mask), preconditionOf(entry) });
        }
        return writes;
    }

    Response commit(const std::string& root, const json& body, const std::string& caller) const
    {
        const auto writes = commitWrites(root, body);
        // The reply is kept until after the transaction, because the budget below is spent only
        // for a commit that went through: a failed one throws and never gets there. The size test
        // also keeps an empty commit from computing 0 - 1 on an unsigned number.
        Response committed = m_context.database.write([&](SqlConnection& sql) {
            std::vector<std::string> keys;
            for (const auto& write : writes)
                keys.push_back(write.path.text());
            // The paths are locked together before the first document is read, so none of them
            // changes between its check and its write. A path named twice is in the list twice.
            sql.lockKeys(keys);
            const std::int64_t nowUs = m_context.nowMs() * 1000;
            // A write may be dated later than the clock, so the commit takes the latest of its
            // writes. With the clock at 9000000 and a document last updated at 9000004, that write
            // gets 9000005, and so does the commit.
            std::int64_t commitUs = nowUs;
            storage::Charges charges;
            ordered_json results = ordered_json::array();
            for (const auto& write : writes) {
                const std::int64_t atUs = put(sql, write, caller, nowUs, charges).updatedUs;
                commitUs = std::max(commitUs, atUs);
                // One result for each write, in the order they were sent, which is how a client
                // matches them.
                results.push_back({ { "updateTime", rfc3339(atUs) } });
            }
            // Settled once for the sum of all writes, so space freed by one document counts for
            // another in the same commit, wherever it stands in the list.
            charge(sql, charges, caller);
            return Response::json(200, { { "writeResults", results }, { "commitTime", rfc3339(commitUs) } });
        });
        // The request counts one write of the user's budget; a commit costs one a document.
        if (m_context.writeAdmission && writes.size() > 1)
            m_context.writeAdmission->spendDocuments(caller, writes.size() - 1);
        return committed;
    }

    // Not owned: the context must outlive the route, whose handler keeps this store alive.
    const ServerContext& m_context;
};

}

// The plan is made from the head alone, without looking at the document path, so a wrong method or
// a bad path is still planned and then refused by route(). Both functions split the path for
// themselves and share nothing else.
Route documentRoutes(const ServerContext& context)
{
    auto store = std::make_shared<DocumentStore>(context);
    return {
        [](const Request& head) -> std::optional<RoutePlan> {
            const auto call = storeCallOf(head.path);
            if (!call)
                return std::nullopt;
            if (head.method == "GET" || head.method == "HEAD")
                return RoutePlan { Work::read, 0, true };
            // Must come before the general case at the end, whose body limit is far too small for
            // a commit.
            if (head.method == "POST" && call->rest == ":commit")
                return RoutePlan { Work::write, maxCommitBodyBytes, true };
            // A delete is how room comes back, so it is taken however full the disk is.
            if (head.method == "DELETE")
                return RoutePlan { Work::write, 0, true, DiskUse::frees };
            return RoutePlan { Work::write, maxDocumentBodyBytes, true };
        },
        [store](const Request& request) {
            const auto call = storeCallOf(request.path);
            return call ? store->answer(request, *call) : errorResponse(404, "no such route");
        },
    };
}

}

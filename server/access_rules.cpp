/*
 * Judges a request by the first segment of its path, then by the caller, the kind of access and
 * the old and new fields. Whatever no rule accepts falls through to a refusal, so a new collection
 * stays closed until it gets a branch in isAllowed(). The rules change nothing and reach the store
 * only through the request's exists callback. readsOldFields() must name each collection whose
 * rule looks at the old fields, and has to change together with those rules.
 */
#include "server/access_rules.h"

#include "pet/cloud/note_limits.h"
#include "server/documents.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace pemmo::server {

namespace {

bool isWrite(Access access)
{
    switch (access) {
    case Access::get:
    case Access::list:
        return false;
    case Access::create:
    case Access::update:
    case Access::remove:
        return true;
    }
    // A value outside the enum counts as a write, the stricter of the two answers.
    return true;
}

bool isText(const nlohmann::ordered_json& value, std::size_t maxBytes)
{
    // Field values come wrapped in their type, as in {"stringValue": "hi"}. The limit counts
    // bytes, not characters.
    const auto text = value.find("stringValue");
    return text != value.end() && text->is_string() && text->get_ref<const std::string&>().size() <= maxBytes;
}

bool isWholeNumber(const nlohmann::ordered_json& value, std::int64_t low, std::int64_t high)
{
    const auto number = value.find("integerValue");
    if (number == value.end() || !number->is_string())
        return false;
    // Whole numbers arrive as decimal text. The parse must succeed and use up the text, so "12"
    // passes, while "12x", "+5", an empty text and a number past 64 bits fail.
    const auto& digits = number->get_ref<const std::string&>();
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return error == std::errc() && end == digits.data() + digits.size() && n >= low && n <= high;
}

// A note as the program writes it: known fields of the right kinds and sizes, nothing else.
bool isNote(const nlohmann::ordered_json& fields)
{
    // UTF-8 takes at most four bytes for a character, so the name is bounded in bytes without
    // being decoded.
    constexpr std::size_t maxNameBytes = notes::maxNameUnits * 4;
    const std::string kind = stringField(fields, "kind");
    if (std::find(notes::kinds.begin(), notes::kinds.end(), kind) == notes::kinds.end())
        return false;
    // Only "kind" is required; the other fields are checked when present. A name missing from this
    // chain makes the whole note fail, so a new field has to be added here before notes can carry
    // it.
    for (const auto& [name, value] : fields.items()) {
        const bool fits = name == "name" ? isText(value, maxNameBytes)
            : name == "pet"              ? isText(value, notes::maxPetBytes)
            : name == "from"             ? isText(value, notes::maxUidBytes)
            : name == "kind"             ? true
            : name == "find"             ? isText(value, notes::maxFindBytes)
            : name == "move" || name == "vs" ? isText(value, notes::maxMoveBytes)
            : name == "seen"             ? isText(value, notes::maxSeenBytes)
            : name == "invite"           ? isText(value, notes::maxInviteBytes)
            : name == "chain"            ? isWholeNumber(value, 0, notes::maxChain)
            : name == "at"               ? isWholeNumber(value, 0, std::numeric_limits<std::int64_t>::max())
                                         : false;
        if (!fits)
            return false;
    }
    return true;
}

bool inboxCreateAllowed(const AccessRequest& request)
{
    const auto& segments = request.path.segments;
    // The four segments are users, the recipient, inbox and the note's id; a deeper path does not
    // count as a note.
    if (request.access != Access::create || segments.size() != 4 || segments[2] != "inbox")
        return false;
    if (stringField(request.newFields, "from") != request.caller || !isNote(request.newFields))
        return false;
    // The record looked up lies in the recipient's tree, not the sender's: when a writes to b it
    // is users/b/friends/a, so b's own list decides. It comes last because it needs a read of the
    // store.
    return stringField(request.newFields, "kind") == "hello"
        || request.exists("users/" + segments[1] + "/friends/" + request.caller);
}

bool codeAllowed(const AccessRequest& request)
{
    switch (request.access) {
    case Access::get:
        return true;
    case Access::list:
    case Access::remove:
        return false;
    case Access::create:
        return stringField(request.newFields, "uid") == request.caller;
    case Access::update:
        // The old uid keeps callers from taking over another user's code, and the new uid keeps
        // them from handing theirs to someone else.
        return stringField(request.oldFields, "uid") == request.caller
            && stringField(request.newFields, "uid") == request.caller;
    }
    return false;
}

}

bool isAllowed(const AccessRequest& request)
{
    const auto& segments = request.path.segments;
    // Without a caller the comparisons below could match an empty id with an empty segment or
    // field.
    if (segments.empty() || request.caller.empty())
        return false;
    const std::string& top = segments[0];
    if (top == "users" && segments.size() >= 2)
        return segments[1] == request.caller || inboxCreateAllowed(request);
    if (top == "codes" && segments.size() == 2)
        return codeAllowed(request);
    if (top == "profiles" && segments.size() == 2) {
        if (request.access == Access::list)
            return false;
        return !isWrite(request.access) || segments[1] == request.caller;
    }
    return false;
}

bool readsOldFields(const DocumentPath& path)
{
    return !path.segments.empty() && path.segments[0] == "codes";
}

}

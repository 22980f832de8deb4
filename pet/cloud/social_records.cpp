/*
 * Turns inbox documents into checked Note values, builds the fields of outgoing notes and words
 * the received log. Note::decode is the way in: it refuses a document without a name, a known kind
 * or a well-formed sender, and trims or blanks other fields through the small checks in notes.
 * noteFields is its counterpart for sending and writes values as they are given. The functions
 * keep no state.
 */
#include "pet/cloud/social_records.h"

#include "pet/mind/finds.h"
#include "pet/style/eye_style.h"

#include <QString>
#include <array>

namespace pemmo {

using jsonread::Json;

namespace {

constexpr std::array<std::string_view, 5> teases { "poke", "raspberry", "tickle", "snowball", "boo" };
using notes::maxInviteBytes;
using notes::maxMoveBytes;
using notes::maxSeenBytes;
using notes::maxUidBytes;

std::string textField(const Json& document, const char* name)
{
    return cloudfields::field(document, name).value_or("");
}

// Bytes past the limit are dropped whole characters at a time.
std::string cutBytes(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // text[end] is the first byte to be dropped; while it continues a character, the cut moves
    // back to that character's start. For "a" plus a two-byte character and a limit of 2, end goes
    // from 2 to 1 and "a" remains.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

}

namespace notes {

bool isKind(std::string_view kind)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool isTease(std::string_view kind)
{
    return std::find(teases.begin(), teases.end(), kind) != teases.end();
}

bool isGift(std::string_view kind, std::string_view find)
{
    return kind == "gift" && isFindId(find);
}

bool isMove(std::string_view move)
{
    return move == "rock" || move == "paper" || move == "scissors";
}

bool isUid(std::string_view uid)
{
    if (uid.empty() || uid.size() > maxUidBytes)
        return false;
    // Unsigned, because bytes above 0x7f would be negative as signed chars and fail the test
    // against 0x20.
    for (const unsigned char c : uid) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == ',')
            return false;
    }
    return true;
}

std::string knownPet(std::string_view pet)
{
    // The id must survive the trip to a style and back; one that comes back as a different id is
    // unknown and reads as "".
    return !pet.empty() && styleId(styleFromId(pet)) == pet ? std::string(pet) : std::string();
}

std::string cutUtf16(std::string_view text, std::size_t units)
{
    // QString counts in UTF-16 units, the unit of the limit. With units at 3, "ab" plus a
    // character of two units has size 4; the third unit is a high surrogate, so the cut falls back
    // to "ab".
    const QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (static_cast<std::size_t>(whole.size()) <= units)
        return whole.toStdString();
    qsizetype end = static_cast<qsizetype>(units);
    // A pair cut after its first half would leave half a character.
    if (end > 0 && whole.at(end - 1).isHighSurrogate())
        --end;
    return whole.left(end).toStdString();
}

Json noteFields(const std::string& name, const std::string& pet, const std::string& from, const Outgoing& note,
    std::int64_t nowMs)
{
    Json fields = Json::object();
    fields["name"] = cloudfields::text(name);
    fields["pet"] = cloudfields::text(pet);
    fields["from"] = cloudfields::text(from);
    fields["kind"] = cloudfields::text(note.kind);
    // An unset optional leaves its field out altogether instead of writing an empty one.
    if (note.find)
        fields["find"] = cloudfields::text(*note.find);
    if (note.move)
        fields["move"] = cloudfields::text(*note.move);
    if (note.vs)
        fields["vs"] = cloudfields::text(*note.vs);
    if (note.chain)
        fields["chain"] = cloudfields::integer(*note.chain);
    if (note.seen)
        fields["seen"] = cloudfields::text(*note.seen);
    fields["at"] = cloudfields::integer(nowMs);
    return fields;
}

}

std::optional<Note> Note::decode(const Json& document)
{
    Note note;
    // Two different names are read here: this member is the document's resource name, while
    // textField(document, "name") below is the sender's display name.
    const Json* name = jsonread::member(document, "name");
    if (!name || !name->is_string())
        return std::nullopt;
    note.document = name->get<std::string>();
    note.kind = textField(document, "kind");
    note.from = textField(document, "from");
    if (!notes::isKind(note.kind) || !notes::isUid(note.from))
        return std::nullopt;
    const std::string shown = notes::cutUtf16(textField(document, "name"), notes::maxNameUnits);
    // A name of nothing but spaces counts as blank; any other keeps its outer spaces, since
    // trimming is only used for the test.
    note.name = QString::fromStdString(shown).trimmed().isEmpty() ? std::string("A friend") : shown;
    note.pet = notes::knownPet(textField(document, "pet"));
    const std::string find = textField(document, "find");
    note.find = isFindId(find) ? find : std::string();
    note.move = cutBytes(textField(document, "move"), maxMoveBytes);
    note.vs = cutBytes(textField(document, "vs"), maxMoveBytes);
    // Out-of-range numbers are pulled in, not refused: a chain of -3 becomes 0.
    note.chain = std::clamp<std::int64_t>(cloudfields::integerField(document, "chain"), 0, notes::maxChain);
    note.seen = cutBytes(textField(document, "seen"), maxSeenBytes);
    note.invite = cutBytes(textField(document, "invite"), maxInviteBytes);
    note.at = std::max<std::int64_t>(0, cloudfields::integerField(document, "at"));
    return note;
}

// A gift with a known find names it; a "gift" without one matches no entry of the table and ends
// as "Ann sent a gift".
std::string Received::line() const
{
    if (notes::isGift(kind, find))
        return name + " gave you " + findWithArticle(QString::fromStdString(findLabel(find)).toLower().toStdString());
    struct Line {
        std::string_view kind;
        std::string_view text;
    };
    static constexpr Line lines[] = {
        { "poke", "* poked you" },
        { "raspberry", "* blew you a raspberry" },
        { "tickle", "* tickled you" },
        { "snowball", "* threw a snowball" },
        { "boo", "* said boo!" },
        { "rps", "* played rock, paper, scissors" },
        { "potato", "* passed you a hot potato" },
        { "popped", "A hot potato you held popped" },
    };
    for (const Line& entry : lines) {
        if (entry.kind == kind) {
            std::string text(entry.text);
            // Only the template's star is replaced, so a star inside the name stays. The "popped"
            // text has none and appears without a name.
            if (const auto star = text.find('*'); star != std::string::npos)
                text.replace(star, 1, name);
            return text;
        }
    }
    return name + " sent a " + kind;
}

}

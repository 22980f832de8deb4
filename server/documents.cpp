/*
 * Checks what a request brings for the document store and writes stored documents out as JSON
 * text. A path goes through parseDocumentPath, which decodes its segments and passes them to
 * isValidId. A fields map goes through cleanFields, which builds a new map from what cleanValue
 * returns, so only known kinds in a known shape get through. Refused input comes back as an empty
 * optional, and cleanFields also fills an error text. On the way out, appendDocumentText joins the
 * stored fields text with a name and two times from rfc3339.
 */
#include "server/documents.h"

#include "server/database.h"
#include "server/http_message.h"
#include "server/token_signer.h"

#include <ctime>
#include <limits>
#include <regex>

namespace pemmo::server {

namespace {

constexpr std::size_t maxIdBytes = 256;
constexpr std::size_t maxFieldNameBytes = 1500;
constexpr std::size_t maxFields = 1000;

std::string joined(const std::vector<std::string>& segments, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out.push_back('/');
        out += segments[i];
    }
    return out;
}

bool isDecimalInteger(const std::string& text)
{
    // The pattern refuses a plus sign, spaces, leading zeros and more than 19 digits. Nineteen
    // digits can still pass 64 bits, so stoll decides the rest: 9223372036854775807 is taken,
    // while 9223372036854775808 throws and gives false.
    static const std::regex pattern("-?(0|[1-9][0-9]{0,18})");
    if (!std::regex_match(text, pattern))
        return false;
    try {
        (void)std::stoll(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool isTimestamp(const std::string& text)
{
    // Groups 1 to 3 are the year, month and day read below. Seconds end at 59, so a leap second is
    // refused, and a zone is required.
    static const std::regex pattern(
        R"(([0-9]{4})-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])T([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9](\.[0-9]{1,9})?(Z|[+-]([01][0-9]|2[0-3]):[0-5][0-9]))");
    std::smatch parts;
    if (!std::regex_match(text, parts, pattern))
        return false;
    // The day must be one of its month: no 31 April, no 29 February outside leap years.
    const int year = std::stoi(parts[1]);
    const int month = std::stoi(parts[2]);
    const int day = std::stoi(parts[3]);
    static constexpr int monthDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The pattern keeps the month within 1 to 12, so the index is in range. February 2024 allows
    // 28 + 1 = 29 days; 1900 divides by 100 but not by 400, so its February keeps 28.
    return day <= monthDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::optional<nlohmann::ordered_json> cleanValue(const nlohmann::ordered_json& value, std::string& error)
{
    // Exactly one entry is required, which also makes begin() below point at something.
    if (!value.is_object() || value.size() != 1) {
        error = "a field value is a map with one kind";
        return std::nullopt;
    }
    // The iterator is kept: its key and value are references into the map it walks.
    const auto entry = value.begin();
    const std::string& kind = entry.key();
    const auto& content = entry.value();
    if (kind == "stringValue" && content.is_string())
        return nlohmann::ordered_json { { "stringValue", content.get<std::string>() } };
    if (kind == "integerValue") {
        // A whole number is 64 bits signed wherever it is read; a larger one is not taken.
        const bool fits = !content.is_number_unsigned()
            || content.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max());
        // The number 5 and the text "5" are both kept as the text "5". The JSON parser holds 5.0
        // as a float, so it is refused, as is a number too large even for 64 bits unsigned.
        if (content.is_number_integer() && fits)
            return nlohmann::ordered_json { { "integerValue", content.dump() } };
        if (content.is_string() && isDecimalInteger(content.get<std::string>()))
            return nlohmann::ordered_json { { "integerValue", content.get<std::string>() } };
    }
    if (kind == "timestampValue" && content.is_string() && isTimestamp(content.get<std::string>()))
        return nlohmann::ordered_json { { "timestampValue", content.get<std::string>() } };
    error = "unsupported or malformed field value of kind " + kind;
    return std::nullopt;
}

}

std::string DocumentPath::text() const
{
    return joined(segments, segments.size());
}

std::string DocumentPath::parentText() const
{
    // Without the check for empty, size() - 1 would wrap round to a huge count and joined would
    // read past the end.
    return segments.empty() ? std::string() : joined(segments, segments.size() - 1);
}

DocumentPath DocumentPath::child(std::string id) const
{
    DocumentPath out = *this;
    out.segments.push_back(std::move(id));
    return out;
}

// The lead byte tells how many bytes follow, and each of those adds six bits to the code point.
// For 0xc3 0xa9 the point starts at 3 and becomes (3 << 6) | 0x29 = 0xe9. The finished point is
// then checked, since well-formed bytes can still spell one that UTF-8 forbids.
bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        std::uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xe0) == 0xc0) {
            extra = 1;
            point = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            point = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before the loop reads beyond it.
        if (i + static_cast<std::size_t>(extra) >= text.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xc0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3f);
        }
        // Indexed by the number of following bytes: the lowest point that needs that length. It
        // refuses longer spellings, such as 0xc0 0xaf for "/" (0x2f). Surrogates and points above
        // 0x10ffff are refused with them.
        static constexpr std::uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };
        if (point < smallest[extra] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// The random token is text, so it is decoded to bytes first, and each of the first 20 bytes picks
// a character by its remainder: 65 % 62 = 3 gives "D". The token must decode to at least 20 bytes.
std::string newDocumentId()
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // About 119 bits, as unguessable as it needs to be.
    const std::string bytes = *fromBase64Url(randomToken(30));
    std::string id;
    for (std::size_t i = 0; i < 20; ++i)
        id.push_back(alphabet[static_cast<unsigned char>(bytes[i]) % alphabet.size()]);
    return id;
}

bool isValidId(std::string_view id)
{
    if (id.empty() || id.size() > maxIdBytes || id == "." || id == ".." || !isValidUtf8(id))
        return false;
    // Read as unsigned, because bytes of 0x80 and above could otherwise be negative and count as
    // control characters.
    for (const unsigned char c : id) {
        if (c < 0x20 || c == 0x7f || c == '/')
            return false;
    }
    return true;
}

std::optional<DocumentPath> parseDocumentPath(std::string_view encoded)
{
    DocumentPath path;
    // An empty path is valid and has no segments, so it is neither a document nor a collection.
    if (encoded.empty())
        return path;
    while (true) {
        const auto slash = encoded.find('/');
        const auto decoded = percentDecode(encoded.substr(0, slash), false);
        if (!decoded || !isValidId(*decoded))
            return std::nullopt;
        path.segments.push_back(*decoded);
        if (slash == std::string_view::npos)
            break;
        // After a trailing "/" this leaves an empty text, and the next round refuses it as an
        // empty id. "a//b" fails in the same way.
        encoded = encoded.substr(slash + 1);
    }
    if (path.segments.size() > 100)
        return std::nullopt;
    return path;
}

std::optional<nlohmann::ordered_json> cleanFields(const nlohmann::ordered_json& fields, std::string& error)
{
    // Null counts as a map without fields, not as an error.
    if (fields.is_null())
        return nlohmann::ordered_json::object();
    if (!fields.is_object()) {
        error = "fields must be a map";
        return std::nullopt;
    }
    if (fields.size() > maxFields) {
        error = "too many fields";
        return std::nullopt;
    }
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, value] : fields.items()) {
        if (name.empty() || name.size() > maxFieldNameBytes) {
            error = "a field name is empty or too long";
            return std::nullopt;
        }
        // One bad value refuses the whole map, and cleanValue has then already set the error.
        auto clean = cleanValue(value, error);
        if (!clean)
            return std::nullopt;
        out[name] = std::move(*clean);
    }
    return out;
}

std::string stringField(const nlohmann::ordered_json& fields, const std::string& name)
{
    // A field of another kind gives "" just as a missing one does, so a caller cannot tell the two
    // from an empty text.
    const auto found = fields.find(name);
    if (found == fields.end() || !found->is_object())
        return {};
    const auto text = found->find("stringValue");
    return text != found->end() && text->is_string() ? text->get<std::string>() : std::string();
}

std::string rfc3339(std::int64_t microseconds)
{
    const std::time_t seconds = static_cast<std::time_t>(microseconds / 1'000'000);
    std::tm utc {};
    // gmtime_r fills the caller's own struct, where gmtime would share one between threads.
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char fraction[16];
    // Padding to six digits keeps the fraction's value: 42 microseconds are ".000042Z", not
    // ".42Z".
    std::snprintf(fraction, sizeof fraction, ".%06lldZ", static_cast<long long>(microseconds % 1'000'000));
    return std::string(text) + fraction;
}

void appendDocumentText(std::string& out, const std::string& root, const StoredDocument& document)
{
    // The name goes through dump because an id may hold quotes or backslashes. The times hold
    // nothing to escape.
    out += R"({"name":)";
    out += nlohmann::ordered_json(root + "/" + document.path).dump();
    // Stored as the store writes it, so it goes out as it is, never parsed again.
    out += R"(,"fields":)";
    out += document.fields;
    out += R"(,"createTime":")";
    out += rfc3339(document.createdUs);
    out += R"(","updateTime":")";
    out += rfc3339(document.updatedUs);
    out += R"("})";
}

std::string documentText(const std::string& root, const StoredDocument& document)
{
    std::string out;
    // The fixed text and both times take 108 bytes, so 128 leaves 20 for characters that escaping
    // adds to the name.
    out.reserve(document.fields.size() + document.path.size() + root.size() + 128);
    appendDocumentText(out, root, document);
    return out;
}

}

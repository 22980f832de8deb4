#include "toolkit/json_read.h"

#include "toolkit/keyed_entries.h"
#include "toolkit/numbers.h"

#include <cmath>
#include <limits>
#include <vector>

namespace pemmo::jsonread {

namespace {

using Entries = Json::object_t::Container;

// Builds the value from the parser's events without recursion. Object entries
// are appended as they come; repeated keys are merged once per object when it
// closes (the last value wins, in the place of the first), which keeps reading
// O(n log n) where the order-keeping map's own insert would search every key.
class Builder {
public:
    explicit Builder(int maxDepth)
        : m_maxDepth(maxDepth)
    {
    }

    Json& root() { return m_root; }
    const std::string& error() const { return m_error; }
    // How many members of a root object were read whole, so far.
    std::size_t wholeRootMembers() const { return m_wholeRootMembers; }

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(Json::number_integer_t value) { return place(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return place(value); }
    bool string(Json::string_t& value) { return place(std::move(value)); }
    bool binary(Json::binary_t&) { return refuse("binary values are not JSON"); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool key(Json::string_t& key)
    {
        entriesOf(*m_open.back()).emplace_back(std::move(key), nullptr);
        return true;
    }
    bool end_object()
    {
        mergeRepeatedKeys(entriesOf(*m_open.back()));
        m_open.pop_back();
        noteWholeRootMember();
        return true;
    }
    bool end_array()
    {
        m_open.pop_back();
        noteWholeRootMember();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        return refuse(error.what());
    }

private:
    static Entries& entriesOf(Json& object) { return object.get_ref<Json::object_t&>(); }

    bool refuse(std::string message)
    {
        if (m_error.empty())
            m_error = std::move(message);
        return false;
    }

    // Puts a value where the parser stands: the root, the next array element or
    // the entry whose key came last.
    Json* put(Json value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json& parent = *m_open.back();
        if (parent.is_array()) {
            auto& elements = parent.get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        Json& slot = entriesOf(parent).back().second;
        slot = std::move(value);
        return &slot;
    }

    bool place(Json value)
    {
        put(std::move(value));
        noteWholeRootMember();
        return true;
    }

    // A value just ended: when it was a member of the root object, every member so far is whole.
    void noteWholeRootMember()
    {
        if (m_open.size() == 1 && m_root.is_object())
            m_wholeRootMembers = entriesOf(m_root).size();
    }

    bool open(Json container)
    {
        if (static_cast<int>(m_open.size()) >= m_maxDepth)
            return refuse("nested deeper than " + std::to_string(m_maxDepth) + " levels");
        m_open.push_back(put(std::move(container)));
        return true;
    }

    Json m_root;
    std::vector<Json*> m_open;
    int m_maxDepth;
    std::string m_error;
    std::size_t m_wholeRootMembers = 0;
};

// Reads the text with the builder; false when it is no JSON text within the limits.
bool build(std::string_view text, const Limits& limits, Builder& builder, std::string& error)
{
    if (text.size() > limits.maxBytes) {
        error = "a text of " + std::to_string(text.size()) + " bytes is over the limit of " + std::to_string(limits.maxBytes);
        return false;
    }
    try {
        if (Json::sax_parse(text.begin(), text.end(), &builder))
            return true;
        error = builder.error().empty() ? std::string("not JSON") : builder.error();
    } catch (const Json::exception& failure) {
        error = failure.what();
    }
    return false;
}

}

Result<Json> parse(std::string_view text, Limits limits)
{
    Builder builder(limits.maxDepth);
    std::string error;
    if (!build(text, limits, builder, error))
        return Result<Json>::failed(std::string(unreadable), std::move(error));
    return std::move(builder.root());
}

Json wholeMembers(std::string_view text, Limits limits)
{
    Builder builder(limits.maxDepth);
    std::string error;
    const bool read = build(text, limits, builder, error);
    Json& root = builder.root();
    if (!root.is_object())
        return Json::object();
    if (!read) {
        // The member that was being read when the text broke off is left out, with what follows.
        Entries& entries = root.get_ref<Json::object_t&>();
        while (entries.size() > builder.wholeRootMembers())
            entries.pop_back();
        mergeRepeatedKeys(entries);
    }
    return std::move(root);
}

std::optional<std::int64_t> intOf(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float())
        return truncateToInt(value.get<double>());
    return std::nullopt;
}

std::optional<double> doubleOf(const Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<std::string> textOf(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

const Json* member(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::int64_t> intIn(const Json& object, std::string_view key, std::int64_t min, std::int64_t max)
{
    const Json* value = member(object, key);
    const std::optional<std::int64_t> number = value ? intOf(*value) : std::nullopt;
    if (!number || *number < min || *number > max)
        return std::nullopt;
    return number;
}

std::int64_t intOr(const Json& object, std::string_view key, std::int64_t fallback)
{
    const Json* value = member(object, key);
    return value ? intOf(*value).value_or(fallback) : fallback;
}

double doubleOr(const Json& object, std::string_view key, double fallback)
{
    const Json* value = member(object, key);
    return value ? doubleOf(*value).value_or(fallback) : fallback;
}

}

/*
 * Implements a tagged value and a map that keeps its entries in a vector, in the order their keys
 * were first set. The two types hold each other, so comparing and printing recurse through nested
 * lists and maps. A value's kind is the index of its variant's alternative, so the enum and the
 * variant must list them in the same order. Reads of a wrong kind give nothing and lookups of a
 * missing key give one shared null, which lets lookups be chained without checks. Keys in a map
 * are unique, and equality relies on that.
 */
#include "toolkit/value.h"

#include "toolkit/keyed_entries.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

namespace pemmo {

const Value& nullValue()
{
    // Built at the first call and kept until the program ends, so the references that lookups
    // return to it stay valid.
    static const Value null;
    return null;
}

ValueMap::ValueMap(std::initializer_list<Entry> entries)
{
    m_entries.reserve(entries.size());
    // Going through set settles repeats: {a: 1, b: 2, a: 3} becomes {a: 3, b: 2}.
    for (const auto& [key, value] : entries)
        set(key, value);
}

ValueMap ValueMap::fromEntries(Entries entries)
{
    // The entries are moved in below without passing through set, so repeats must be merged first
    // to keep keys unique.
    mergeRepeatedKeys(entries);
    ValueMap map;
    map.m_entries = std::move(entries);
    return map;
}

// Searches from the front, so the cost grows with the map. The pointer goes into the vector:
// setting a new key or removing one can invalidate it.
const Value* ValueMap::find(std::string_view key) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

const Value& ValueMap::operator[](std::string_view key) const
{
    const Value* value = find(key);
    return value ? *value : nullValue();
}

void ValueMap::set(std::string key, Value value)
{
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

bool ValueMap::remove(std::string_view key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            // Later entries move down one place and keep their order. The iterator is no longer
            // valid after this, and as keys are unique there is nothing more to look for.
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

// Maps are equal when they hold the same entries, whatever their order. Large
// maps are compared in key order, so a hostile map cannot make this quadratic.
bool ValueMap::operator==(const ValueMap& other) const
{
    if (size() != other.size())
        return false;
    constexpr std::size_t searchedUpTo = 16;
    // With equal sizes and unique keys, finding each of these entries in the other map is enough;
    // no search the other way is needed. At 16 entries that is at most 256 key comparisons, with
    // nothing allocated.
    if (size() <= searchedUpTo) {
        for (const auto& [key, value] : m_entries) {
            const Value* theirs = other.find(key);
            if (!theirs || !(*theirs == value))
                return false;
        }
        return true;
    }
    // Sorts pointers, so neither map is copied or reordered. Unique keys leave only one possible
    // order, and equal maps therefore line up index by index.
    const auto sorted = [](const Entries& entries) {
        std::vector<const Entry*> order;
        order.reserve(entries.size());
        for (const Entry& entry : entries)
            order.push_back(&entry);
        std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->first < b->first; });
        return order;
    };
    const std::vector<const Entry*> mine = sorted(m_entries);
    const std::vector<const Entry*> theirs = sorted(other.m_entries);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        if (mine[i]->first != theirs[i]->first || !(mine[i]->second == theirs[i]->second))
            return false;
    }
    return true;
}

std::optional<bool> Value::asBool() const
{
    if (const bool* value = std::get_if<bool>(&m_data))
        return *value;
    return std::nullopt;
}

std::optional<std::int64_t> Value::asInt() const
{
    if (const std::int64_t* value = std::get_if<std::int64_t>(&m_data))
        return *value;
    return std::nullopt;
}

std::optional<double> Value::asNumber() const
{
    // Integers beyond 2^53 in size may be rounded here, as a double cannot hold them all.
    if (const std::int64_t* value = std::get_if<std::int64_t>(&m_data))
        return static_cast<double>(*value);
    if (const double* value = std::get_if<double>(&m_data))
        return *value;
    return std::nullopt;
}

const Value& Value::operator[](std::string_view key) const
{
    const ValueMap* map = asMap();
    return map ? (*map)[key] : nullValue();
}

bool Value::operator==(const Value& other) const
{
    // The integer 1 and the real 1.0 are therefore unequal, though asNumber gives the same for
    // both. The std::get calls below also depend on this check, since they throw on another kind.
    if (kind() != other.kind())
        return false;
    // NaN equals NaN here, in lists of samples too: a value is equal to its own
    // round trip through the codec.
    const auto sameNumber = [](auto a, auto b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    if (const double* a = std::get_if<double>(&m_data))
        return sameNumber(*a, std::get<double>(other.m_data));
    if (const Float32s* a = std::get_if<Float32s>(&m_data)) {
        const Float32s& b = std::get<Float32s>(other.m_data);
        // Given both ends, std::equal also returns false when the lengths differ.
        return std::equal(a->begin(), a->end(), b.begin(), b.end(), sameNumber);
    }
    // Lists and maps compare their items through this same operator, so the NaN rule holds at
    // every depth.
    return m_data == other.m_data;
}

namespace {

void appendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        // Only quotes and backslashes are escaped, so a"b prints as "a\"b"; a line break goes out
        // as it is.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

void appendDebug(std::string& out, const Value& value)
{
    // Each case reads the value by the kind just matched, which is why the results are
    // dereferenced unchecked.
    switch (value.kind()) {
    case Value::Kind::null:
        out += "null";
        return;
    case Value::Kind::boolean:
        out += *value.asBool() ? "true" : "false";
        return;
    case Value::Kind::integer:
        out += std::to_string(*value.asInt());
        return;
    case Value::Kind::real: {
        char buffer[32];
        // Seventeen significant digits tell any two doubles apart, at the price of 0.1 printing as
        // 0.10000000000000001. The longest result is 24 characters, which fits the buffer.
        std::snprintf(buffer, sizeof buffer, "%.17g", *value.asNumber());
        out += buffer;
        return;
    }
    case Value::Kind::text:
        appendQuoted(out, *value.asText());
        return;
    case Value::Kind::bytes:
        out += "bytes(" + std::to_string(value.asBytes()->size()) + ")";
        return;
    case Value::Kind::float32s:
        out += "float32s(" + std::to_string(value.asFloat32s()->size()) + ")";
        return;
    case Value::Kind::list: {
        out += '[';
        bool first = true;
        for (const Value& item : *value.asList()) {
            if (!first)
                out += ", ";
            first = false;
            appendDebug(out, item);
        }
        out += ']';
        return;
    }
    case Value::Kind::map: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : *value.asMap()) {
            if (!first)
                out += ", ";
            first = false;
            appendQuoted(out, key);
            out += ": ";
            appendDebug(out, item);
        }
        out += '}';
        return;
    }
    }
}

}

std::string Value::debugText() const
{
    std::string out;
    appendDebug(out, *this);
    return out;
}

}

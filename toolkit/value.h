#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pemmo {

class Value;

using Bytes = std::vector<std::uint8_t>;
using Float32s = std::vector<float>;
using ValueList = std::vector<Value>;

// A map with text keys that keeps the order in which keys were first set.
class ValueMap {
public:
    using Entry = std::pair<std::string, Value>;
    using Entries = std::vector<Entry>;

    ValueMap() = default;
    ValueMap(std::initializer_list<Entry> entries);
    // The entries in their order; a key that repeats keeps its first place and its
    // last value, as if each entry were set in turn (without the quadratic search).
    static ValueMap fromEntries(Entries entries);

    // Null when the key is missing.
    const Value& operator[](std::string_view key) const;
    const Value* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    void set(std::string key, Value value);
    bool remove(std::string_view key);

    // Defined below Value, which an entry holds.
    std::size_t size() const;
    bool isEmpty() const;
    Entries::const_iterator begin() const;
    Entries::const_iterator end() const;
    void reserve(std::size_t count);

    bool operator==(const ValueMap& other) const;

private:
    Entries m_entries;
};

// One value of the standard codec: what crosses a channel.
class Value {
public:
    enum class Kind : std::uint8_t { null, boolean, integer, real, text, bytes, float32s, list, map };

    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool value)
        : m_data(value)
    {
    }
    Value(int value)
        : m_data(std::int64_t { value })
    {
    }
    Value(std::int64_t value)
        : m_data(value)
    {
    }
    Value(double value)
        : m_data(value)
    {
    }
    Value(const char* text)
        : m_data(std::string(text))
    {
    }
    Value(std::string text)
        : m_data(std::move(text))
    {
    }
    Value(std::string_view text)
        : m_data(std::string(text))
    {
    }
    Value(Bytes bytes)
        : m_data(std::move(bytes))
    {
    }
    Value(Float32s samples)
        : m_data(std::move(samples))
    {
    }
    Value(ValueList list)
        : m_data(std::move(list))
    {
    }
    Value(ValueMap map)
        : m_data(std::move(map))
    {
    }

    Kind kind() const { return static_cast<Kind>(m_data.index()); }
    bool isNull() const { return kind() == Kind::null; }
    bool isBool() const { return kind() == Kind::boolean; }
    bool isInt() const { return kind() == Kind::integer; }
    bool isDouble() const { return kind() == Kind::real; }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isText() const { return kind() == Kind::text; }
    bool isBytes() const { return kind() == Kind::bytes; }
    bool isFloat32s() const { return kind() == Kind::float32s; }
    bool isList() const { return kind() == Kind::list; }
    bool isMap() const { return kind() == Kind::map; }

    // Typed reads: nothing when the value is of another kind.
    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInt() const;
    // An int or a double, as a double.
    std::optional<double> asNumber() const;
    const std::string* asText() const { return std::get_if<std::string>(&m_data); }
    const Bytes* asBytes() const { return std::get_if<Bytes>(&m_data); }
    const Float32s* asFloat32s() const { return std::get_if<Float32s>(&m_data); }
    const ValueList* asList() const { return std::get_if<ValueList>(&m_data); }
    const ValueMap* asMap() const { return std::get_if<ValueMap>(&m_data); }

    // Reads with a fallback, for the many callers that turn a wrong kind into a default.
    bool boolOr(bool fallback) const { return asBool().value_or(fallback); }
    std::int64_t intOr(std::int64_t fallback) const { return asInt().value_or(fallback); }
    double numberOr(double fallback) const { return asNumber().value_or(fallback); }
    std::string textOr(std::string fallback) const { return asText() ? *asText() : std::move(fallback); }

    // A map's entry, null when this is not a map or the key is missing.
    const Value& operator[](std::string_view key) const;

    bool operator==(const Value& other) const;

    // A readable form for logs and test failures.
    std::string debugText() const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, Float32s, ValueList, ValueMap> m_data;
};

const Value& nullValue();

inline std::size_t ValueMap::size() const { return m_entries.size(); }
inline bool ValueMap::isEmpty() const { return m_entries.empty(); }
inline ValueMap::Entries::const_iterator ValueMap::begin() const { return m_entries.begin(); }
inline ValueMap::Entries::const_iterator ValueMap::end() const { return m_entries.end(); }
inline void ValueMap::reserve(std::size_t count) { m_entries.reserve(count); }

}

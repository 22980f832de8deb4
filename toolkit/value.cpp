#include "toolkit/value.h"

#include <cmath>
#include <cstdio>

namespace pemmo {

const Value& nullValue()
{
    static const Value null;
    return null;
}

ValueMap::ValueMap(std::initializer_list<Entry> entries)
{
    m_entries.reserve(entries.size());
    for (const auto& [key, value] : entries)
        set(key, value);
}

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
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

// Maps are equal when they hold the same entries, whatever their order.
bool ValueMap::operator==(const ValueMap& other) const
{
    if (size() != other.size())
        return false;
    for (const auto& [key, value] : m_entries) {
        const Value* theirs = other.find(key);
        if (!theirs || !(*theirs == value))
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
    if (kind() != other.kind())
        return false;
    // NaN equals NaN here: a value is equal to its own round trip through the codec.
    if (const double* a = std::get_if<double>(&m_data)) {
        const double b = std::get<double>(other.m_data);
        return (std::isnan(*a) && std::isnan(b)) || *a == b;
    }
    return m_data == other.m_data;
}

namespace {

void appendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

void appendDebug(std::string& out, const Value& value)
{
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

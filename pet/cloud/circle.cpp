/*
 * Turns a circle into JSON text and back, and makes changed copies of one. Reading is lenient
 * about single entries, which it drops or turns into text, but text that is no object, or that
 * makes the JSON library throw, gives the default circle. The changing methods leave the original
 * alone, and of them only stamped moves the stamp, so an edit has to be stamped to count as newer.
 */
#include "pet/cloud/circle.h"

#include "toolkit/json_read.h"

#include <QString>
#include <array>

namespace pemmo {

using jsonread::Json;

namespace {

// The order is the scale: levelIndex gives the place here, so "sometimes" is 2.
constexpr std::array<std::string_view, 4> levelNames { "off", "rarely", "sometimes", "anytime" };

// A value as text: itself when a text, its JSON otherwise (a missing one is "null").
std::string textOf(const Json* value)
{
    if (!value)
        return "null";
    return value->is_string() ? value->get<std::string>() : value->dump();
}

// Takes the first entries up to the limit and turns those that are not text into JSON text, so 7
// becomes "7". Anything but an array gives an empty list.
std::vector<std::string> texts(const Json* list, std::size_t limit)
{
    std::vector<std::string> out;
    if (!list || !list->is_array())
        return out;
    for (const Json& entry : *list) {
        if (out.size() >= limit)
            break;
        out.push_back(textOf(&entry));
    }
    return out;
}

Json textList(const std::vector<std::string>& list)
{
    Json out = Json::array();
    for (const auto& entry : list)
        out.push_back(entry);
    return out;
}

Circle read(const Json& map)
{
    Circle circle;
    circle.levelAt = jsonread::intOr(map, "levelAt", 0);
    const std::string level = textOf(jsonread::member(map, "level"));
    // The overall level counts only with a levelAt of 1 or more: "off" with a levelAt of 0, or
    // none, is read as "anytime".
    circle.level = circle.levelAt >= 1 && circles::isLevel(level) ? level : "anytime";
    if (const Json* levels = jsonread::member(map, "levels"); levels && levels->is_object()) {
        for (const auto& [uid, value] : levels->items()) {
            // An unknown level is dropped, not turned into "anytime", so that friend is left with
            // no level of their own.
            if (value.is_string() && circles::isLevel(value.get<std::string>()))
                circle.levels[uid] = value.get<std::string>();
        }
    }
    if (const Json* groups = jsonread::member(map, "groups"); groups && groups->is_array()) {
        for (const Json& group : *groups) {
            circle.groups.push_back({ textOf(jsonread::member(group, "id")), textOf(jsonread::member(group, "name")),
                texts(jsonread::member(group, "members"), std::numeric_limits<std::size_t>::max()) });
        }
    }
    circle.dial = texts(jsonread::member(map, "dial"), Circle::maxDial);
    circle.dialOff = texts(jsonread::member(map, "dialOff"), std::numeric_limits<std::size_t>::max());
    if (const Json* names = jsonread::member(map, "names"); names && names->is_object()) {
        for (const auto& [uid, value] : names->items()) {
            const std::string name = textOf(&value);
            // A name of nothing but spaces is dropped; the others are kept untrimmed.
            if (!QString::fromStdString(name).trimmed().isEmpty())
                circle.names[uid] = name;
        }
    }
    circle.at = jsonread::intOr(map, "at", 0);
    return circle;
}

}

namespace circles {

bool isLevel(std::string_view level)
{
    return std::find(levelNames.begin(), levelNames.end(), level) != levelNames.end();
}

int levelIndex(std::string_view level)
{
    const auto found = std::find(levelNames.begin(), levelNames.end(), level);
    // 3 is the place of "anytime" and must follow levelNames if the list changes.
    return found == levelNames.end() ? 3 : static_cast<int>(found - levelNames.begin());
}

}

Circle Circle::decode(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return {};
    const auto parsed = jsonread::parse(*text);
    if (!parsed || !parsed->is_object())
        return {};
    // A value of the wrong type can throw inside read; the half-filled circle is then given up
    // whole.
    try {
        return read(*parsed);
    } catch (const Json::exception&) {
        return {};
    }
}

std::string Circle::encode() const
{
    Json map = Json::object();
    map["level"] = level;
    map["levelAt"] = levelAt;
    // Set before the loop, so a circle without levels still writes an empty object.
    map["levels"] = Json::object();
    for (const auto& [uid, value] : levels)
        map["levels"][uid] = value;
    map["groups"] = Json::array();
    for (const Group& group : groups)
        map["groups"].push_back({ { "id", group.id }, { "name", group.name }, { "members", textList(group.members) } });
    map["dial"] = textList(dial);
    map["dialOff"] = textList(dialOff);
    map["names"] = Json::object();
    for (const auto& [uid, name] : names)
        map["names"][uid] = name;
    map["at"] = at;
    // By default dump throws on invalid UTF-8; with replace, a broken name costs only its bad
    // characters.
    return map.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Circle Circle::stamped(std::int64_t nowMs) const
{
    Circle copy = *this;
    // The stamp rises even when the clock has gone back: with at 1000, a time of 900 gives 1001
    // and a time of 5000 gives 5000.
    copy.at = std::max(nowMs, at + 1);
    return copy;
}

Circle Circle::withLevel(const std::string& uid, const std::optional<std::string>& value) const
{
    Circle copy = *this;
    if (value)
        copy.levels[uid] = *value;
    else
        copy.levels.erase(uid);
    return copy;
}

// The time must be 1 or more, or decode reads the choice back as "anytime".
Circle Circle::chooseLevel(const std::string& value, std::int64_t timeMs) const
{
    Circle copy = *this;
    copy.level = value;
    copy.levelAt = timeMs;
    return copy;
}

}

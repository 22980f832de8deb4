#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

// A named group of friends.
struct Group {
    std::string id;
    std::string name;
    std::vector<std::string> members;

    bool operator==(const Group&) const = default;
};

// The user's sharing settings for friends, shared by all their devices: how often
// friends' notes may reach the pet, overall and per friend, nicknames, groups and
// favourites. The newest, by its stamp, wins.
struct Circle {
    std::string level = "anytime";
    std::int64_t levelAt = 0;
    std::map<std::string, std::string> levels;
    std::vector<Group> groups;
    std::vector<std::string> dial;
    std::vector<std::string> dialOff;
    std::map<std::string, std::string> names;
    std::int64_t at = 0;

    static constexpr std::size_t maxDial = 5;

    // The circle in a JSON text; the default circle for null, empty or unreadable text.
    [[nodiscard]] static Circle decode(const std::optional<std::string>& text);
    // Keys in the order "level", "levelAt", "levels", "groups", "dial", "dialOff", "names", "at".
    [[nodiscard]] std::string encode() const;

    [[nodiscard]] Circle stamped(std::int64_t nowMs) const;
    // The uid's own level set, or removed with nothing.
    [[nodiscard]] Circle withLevel(const std::string& uid, const std::optional<std::string>& level) const;
    [[nodiscard]] Circle chooseLevel(const std::string& level, std::int64_t timeMs) const;

    bool operator==(const Circle&) const = default;
};

namespace circles {

// "off", "rarely", "sometimes", "anytime", in that order.
[[nodiscard]] bool isLevel(std::string_view level);
// The level's place in that order; "anytime" for anything else.
[[nodiscard]] int levelIndex(std::string_view level);

}

}

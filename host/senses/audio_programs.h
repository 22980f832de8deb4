#pragma once

#include <span>
#include <string_view>

namespace pemmo {

// Programs the senses know by name. A program's name is what the sound server says of
// its stream: the binary, else the desktop id, else the program's own name. A name
// matches a table when it begins with one of the entries, exactly and case-sensitively,
// so a program's helper processes ("firefox-bin", "chromium-browser") match as well.
namespace audioPrograms {

// Call programs and browsers, tried in this order.
std::span<const std::string_view> meeting();
// Music players.
std::span<const std::string_view> music();
// Podcast, audiobook, video and speech players, then the browsers of `meeting()`.
std::span<const std::string_view> spoken();

// The first entry of a table that `name` begins with; empty when none.
std::string_view matchIn(std::span<const std::string_view> table, std::string_view name);

}

}

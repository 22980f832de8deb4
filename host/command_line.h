#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace pemmo {

// What `pemmo --help` (or -h) and `pemmo --version` print; nothing for any other
// command line. Answered before the application starts, so it needs no display.
[[nodiscard]] std::optional<std::string_view> infoAnswer(std::span<char* const> arguments);

}

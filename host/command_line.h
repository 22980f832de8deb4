#pragma once

#include "toolkit/program_usage.h"

#include <optional>
#include <span>
#include <string>

namespace pemmo {

// What `pemmo --help` says, answered before the application starts, so it needs no display.
[[nodiscard]] const ProgramUsage& hostUsage();

// What is wrong with the command line of the pet, or nothing when it is one pemmo takes:
// none, `--toggle`, or a child engine's `--engine NAME ...` (which the engine reads).
[[nodiscard]] std::optional<std::string> hostCommandLineProblem(std::span<char* const> arguments);

}

#pragma once

#include <array>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pemmo {

// What one of our programs says about itself on its command line, before it starts
// anything: its help, its version, and its usage for a command line it does not take.
// Header-only, so pemmo-server uses it without linking the toolkit's Qt. The text of
// --help is also where each program's manual page comes from (help2man).
struct ProgramUsage {
    std::string_view name;   // "pemmo-widget"
    std::string_view usage;  // "usage: pemmo-widget [--toggle] [--help] [--version]\n", one line or more
    std::string_view help;   // the rest of --help, after the usage and an empty line
};

// "--help" (or "-h") anywhere prints the usage and help on standard output; "--version"
// prints "NAME VERSION"; both return the exit code 0. Nothing for any other command line.
[[nodiscard]] inline std::optional<int> answerHelpOrVersion(const ProgramUsage& program,
    std::span<char* const> arguments, std::string_view version = PEMMO_VERSION)
{
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i] ? arguments[i] : "";
        if (argument == "--help" || argument == "-h") {
            std::fprintf(stdout, "%.*s\n%.*s", int(program.usage.size()), program.usage.data(),
                int(program.help.size()), program.help.data());
            return 0;
        }
        if (argument == "--version") {
            std::fprintf(stdout, "%.*s %.*s\n", int(program.name.size()), program.name.data(),
                int(version.size()), version.data());
            return 0;
        }
    }
    return std::nullopt;
}

// Says what is wrong with the command line, then the usage, on standard error; returns
// the exit code for a command line not taken, 2.
inline int refuseCommandLine(const ProgramUsage& program, std::string_view problem)
{
    std::fprintf(stderr, "%.*s: %.*s\n%.*s(see %.*s --help)\n", int(program.name.size()), program.name.data(),
        int(problem.size()), problem.data(), int(program.usage.size()), program.usage.data(),
        int(program.name.size()), program.name.data());
    return 2;
}

// Qt's own way to name the X display, which the programs' display check honours too.
inline constexpr std::array<std::string_view, 2> displayFlags { "-display", "--display" };

// The first argument that is none of `flags` nor of `flagsWithValue` (each followed by
// its value), or nothing when every one is.
[[nodiscard]] inline std::optional<std::string> argumentNotAmong(std::span<char* const> arguments,
    std::initializer_list<std::string_view> flags, std::span<const std::string_view> flagsWithValue = {})
{
    const auto among = [](std::string_view argument, std::span<const std::string_view> names) {
        for (const std::string_view name : names) {
            if (argument == name)
                return true;
        }
        return false;
    };
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i] ? arguments[i] : "";
        if (among(argument, flagsWithValue) && i + 1 < arguments.size())
            ++i;
        else if (!among(argument, flags))
            return std::string(argument);
    }
    return std::nullopt;
}

}

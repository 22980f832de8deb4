#pragma once

#include <QDateTime>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pemmo {

// Who caught an error: the view layer's event dispatch, or the run time's last resort.
enum class CrashSource : std::uint8_t { view, runtime };

// The source's fixed tag in entries and reports.
std::string_view crashSourceTag(CrashSource source);

// The crash log's entry for an error: a head line with the run time's tag, the
// local time and the source, the error's text, up to 3 trimmed lines of the stack,
// all cut to 700 characters.
std::string crashEntry(CrashSource where, std::string_view error, std::string_view stack, const QDateTime& localTime);

// The error report for the backend, keys in the order it expects.
nlohmann::ordered_json crashReport(CrashSource where, std::string_view error, std::string_view stack, bool fatal,
    std::string_view build);

// The text's first `count` characters (code points); malformed UTF-8 reads as U+FFFD.
std::string firstCharacters(std::string_view text, std::size_t count);

}

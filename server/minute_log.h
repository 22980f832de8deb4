#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace pemmo::server {

// A line of the log that callers from outside can make the server write, as often as
// they like: written at most once a minute, saying how many like it were kept back since
// the one before, so a loop of made-up requests cannot fill the log or stall on it.
class MinuteLog {
public:
    static constexpr std::int64_t everyMs = 60'000;

    // `what` begins each line: "sign-in refused".
    explicit MinuteLog(std::string what);

    // Writes "pemmo-server: <what>: <detail>" when the minute since the last line is over.
    void say(const std::string& detail, std::int64_t nowMs);

private:
    const std::string m_what;
    std::mutex m_mutex;
    bool m_hasSaid = false;
    std::int64_t m_saidMs = 0;
    std::uint64_t m_keptBack = 0;
};

}

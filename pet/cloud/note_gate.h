#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace pemmo {

// Keeps friends' notes from crowding the pet: at most 6 shown an hour in all, and per
// friend as many an hour as their level allows (off 0, rarely 1, sometimes 3, anytime
// 6), teases spaced by 240, 60 or 10 minutes. Remembers only this run.
class NoteGate {
public:
    [[nodiscard]] bool allow(const std::string& sender, std::string_view kind, std::string_view level, std::int64_t nowMs);

private:
    struct Shown {
        std::int64_t atMs = 0;
        std::string sender;
        bool isTease = false;
    };
    std::deque<Shown> m_shown;
};

}

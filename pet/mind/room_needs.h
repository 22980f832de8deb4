#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class PrefsStore;

// The needs of the pet in its room, one record for the whole program: fullness,
// cleanliness and play, each fading with real time, with a daily allowance of
// treats and the finds shared today.
struct RoomNeeds {
    static constexpr std::string_view prefKey = "room.needs";
    static constexpr int treatsPerDay = 3;

    double full = 0.6; // 0..1 at `at`
    double clean = 0.6;
    double played = 0.5;
    std::int64_t at = 0; // ms when the three were last brought up to date; 0 never
    std::int64_t treatsDay = 0; // the room's day number of the treat count
    std::int64_t treatsUsed = 0;
    std::int64_t sharedDay = 0;
    std::vector<std::string> shared; // find ids shared on sharedDay, each once

    bool operator==(const RoomNeeds&) const = default;

    // The three needs at a time.
    struct Levels {
        double full = 0.0;
        double clean = 0.0;
        double played = 0.0;

        bool operator==(const Levels&) const = default;
    };

    // The room's own day number: the local midnight of the time's local date, in
    // whole days since 1970. Only compared with itself.
    static std::int64_t dayOf(std::int64_t ms);

    // The record stored under "room.needs"; the defaults when absent or unreadable.
    [[nodiscard]] static RoomNeeds load(const PrefsStore* store);
    // Every key absent or null takes its default; text that is not a JSON object,
    // or any key of the wrong type, gives all defaults.
    [[nodiscard]] static RoomNeeds decode(std::optional<std::string_view> text);
    std::string encode() const;
    bool save(PrefsStore* store) const;

    // The needs decayed to nowMs; the record is not changed.
    Levels at3(std::int64_t nowMs) const;
    double happy(std::int64_t nowMs) const;
    int treatsLeft(std::int64_t nowMs) const;
    bool sharedToday(std::string_view findId, std::int64_t nowMs) const;

    // A treat; false, with nothing changed, when none is left today.
    bool feed(std::int64_t nowMs);
    // Shares a find; false, with nothing changed, when it was shared today.
    bool share(std::string_view findId, std::int64_t nowMs);
    void play(std::int64_t nowMs);
    void groom(std::int64_t nowMs);

private:
    void bringUpTo(std::int64_t nowMs);
};

}

#pragma once

#include <string_view>
#include <vector>

class QDateTime;

namespace pemmo {

// One span of allowed sound hours on some weekdays.
struct SoundSlot {
    // Bit 0 Monday … bit 6 Sunday.
    int days = 0;
    // Minutes after local midnight, 0 .. 1440; start > end runs past midnight.
    int start = 0;
    int end = 0;

    bool operator==(const SoundSlot&) const = default;
};

// The user's allowed sound hours, stored as "days:start-end" slots joined by ";".
class SoundTimes {
public:
    static constexpr int dayMask = 0x7F;
    static constexpr int minutesPerDay = 1440;

    // Parts that are not whole slots, or whose numbers do not fit, are skipped,
    // and so are slots on no day.
    [[nodiscard]] static std::vector<SoundSlot> parse(std::string_view text);
    // Always true without a slot.
    static bool allowed(std::string_view text, const QDateTime& time);
    // weekday: 1 = Monday … 7 = Sunday; minute of the local day.
    static bool allowedAt(const std::vector<SoundSlot>& spans, int weekday, int minute);
};

}

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

struct PetMemory;

// One logged event of the diary: a kind and a value joined by ":", and when.
struct DiaryEntry {
    std::string text;
    std::int64_t ms = 0;

    bool operator==(const DiaryEntry&) const = default;
};

// The short log of notable events the desk keeps for the diary, oldest first, at
// most 150. Stored as entry "|" ms items joined by ",".
class DiaryLog {
public:
    static constexpr std::size_t maxEntries = 150;

    // Items without exactly one "|", an empty entry or a time that is no integer
    // are skipped one by one, and so are find entries that name no find.
    [[nodiscard]] static DiaryLog decode(std::optional<std::string_view> text);
    std::string encode() const;
    // Appends an entry, dropping the oldest beyond 150. False, with nothing
    // changed, for an entry that would not read back as itself: one holding ",",
    // "|" or a second ":", or a find entry whose id is no find.
    bool add(std::string_view entry, std::int64_t ms);
    // Takes back what a clock that was ahead wrote: milestones beyond the age the pet has
    // lived (`ageDays`) go, and times beyond now and the clock's slack become now.
    // Whether anything changed.
    bool takeBackFuture(std::int64_t nowMs, std::int64_t ageDays);

    const std::vector<DiaryEntry>& entries() const { return m_entries; }
    bool operator==(const DiaryLog&) const = default;

private:
    std::vector<DiaryEntry> m_entries;
};

// One day of the diary: its local day and its lines in order.
struct DiaryDay {
    std::int64_t day = 0;
    std::vector<std::string> lines;

    bool operator==(const DiaryDay&) const = default;
};

namespace diary {

// The entry texts the desk appends.
std::string findEntry(std::string_view findId);
std::string giftEntry(std::string_view findId);
std::string huntEntry(std::string_view findId);
std::string friendEntry(std::string_view styleId);
std::string rivalEntry(std::string_view styleId);
std::string milestoneEntry(std::int64_t days);

// The last seven local days, newest first, leaving out days with nothing to say.
std::vector<DiaryDay> diaryOf(const PetMemory& memory, const DiaryLog& log, std::int64_t today);
// "Today", "Yesterday", a weekday name within the week, else "14 Nov"; counted in
// calendar days back from the local date of nowMs.
std::string diaryDayLabel(std::int64_t day, std::int64_t today, std::int64_t nowMs);
// Repeated lines told once, counted where it reads well.
std::vector<std::string> merge(const std::vector<std::string>& lines);
// The items of the diary menu: one a day, or the one line for an empty diary.
std::vector<std::string> menuItems(const PetMemory* memory, const DiaryLog& log, std::int64_t nowMs);

}

}

#pragma once

#include "pet/desk/life/habits.h"
#include "pet/host_link/host_protocol.h"
#include "pet/mind/diary.h"
#include "pet/mind/finds.h"
#include "pet/mind/growth.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class PrefsStore;

// The desk's preference keys. Those marked per pet are stored as the key, ":" and the
// pet's id (the style id, or "custom:" and its document's pet id); the others are shared
// by every pet.
namespace deskKey {
inline constexpr const char* x = "deskX";
inline constexpr const char* y = "deskY";
inline constexpr const char* size = "deskSize";
inline constexpr const char* leash = "deskLeash";
inline constexpr const char* leashSince = "deskLeashSince";
inline constexpr const char* leashAnchor = "deskLeashAnchor";
inline constexpr const char* leashLength = "deskLeashLength";
inline constexpr const char* doze = "deskDoze";
inline constexpr const char* errands = "deskErrands";
inline constexpr const char* finds = "deskFinds"; // per pet
inline constexpr const char* findTally = "deskFindTally"; // per pet
inline constexpr const char* friends = "deskFriends"; // per pet
inline constexpr const char* diary = "deskDiary"; // per pet
inline constexpr const char* revisitAt = "deskRevisitAt"; // per pet
inline constexpr const char* spots = "deskSpots";
inline constexpr const char* workday = "deskWorkday";
inline constexpr const char* touchHours = "deskTouchHours"; // per pet
inline constexpr const char* breakHours = "deskBreakHours";
inline constexpr const char* milestones = "deskMilestones"; // per pet
inline constexpr const char* wakeMin = "deskWakeMin";
inline constexpr const char* bedMin = "deskBedMin";
}

// Everything the pet has learned about its user, kept whole and written whole.
struct KeptHabits {
    Finds finds;
    Friends friends;
    DiaryLog diary;
    std::int64_t revisitAt = 0;
    Spots spots;
    Workday workday;
    Hours touchHours;
    Hours breakHours;
    // Day counts celebrated, in the order they were.
    std::vector<std::int64_t> milestones;
    // Learned minutes of the day of waking and of going to bed.
    std::optional<double> wakeMin;
    std::optional<double> bedMin;

    // Takes back what a clock that was ahead wrote: milestones beyond the age the pet has
    // lived (`ageDays`), with their diary lines, and times beyond now and the clock's slack
    // (finds, the diary, the revisit time, the workday), which become now. Whether
    // anything changed.
    bool takeBackFuture(std::int64_t nowMs, std::int64_t ageDays);
};

// The leash's anchor names; anything else is not taken.
inline constexpr std::string_view leashAnchors[] = { "topLeft", "top", "topRight", "left", "right", "bottomLeft",
    "bottom", "bottomRight" };
[[nodiscard]] bool isLeashAnchor(std::string_view name);

// What the desk reads back at start, checked and clamped; a missing entry is none, and a
// number out of its span reads as its default (with a log line).
struct StoredDesk {
    // Leash lengths are shares of the screen's short side.
    static constexpr double defaultLeashLength = 0.55;
    static constexpr double shortestLeash = 0.1;
    static constexpr double longestLeash = 1.0;

    std::optional<double> size; // within 40..260
    std::optional<DeskPoint> position;
    bool leashOn = false;
    std::int64_t leashSince = 0; // below 1 when never stored or out of range
    std::optional<std::string> leashAnchor; // one of the eight names
    double leashLength = defaultLeashLength;
    bool doze = true;
    std::optional<std::string> errands;
    KeptHabits habits;
};

// Moves the desk's place, switches and habits between the pet and the preferences store.
// Until `restored` the habits in memory are the empty defaults and the position is the
// start's, so nothing is kept: a keep then would write them over the user's.
class DeskKeeper {
public:
    // `store` may be null (no preferences store): everything reads as missing and nothing is written.
    DeskKeeper(PrefsStore* store, std::string petKey);

    [[nodiscard]] const std::string& petKey() const { return m_petKey; }
    [[nodiscard]] std::string perPet(std::string_view key) const;

    [[nodiscard]] StoredDesk read() const;
    // The habits a sync may have changed behind the desk's back, re-read over `habits`:
    // finds with their tally, friends, diary and milestones.
    void reloadHabits(KeptHabits& habits) const;

    // Moves the records a pet kept under another key (a custom pet's style id, which every
    // custom pet once shared) to this pet's key, once: a record this pet has already is
    // merged with the other (finds, friends, diary and milestones as a sync merges them;
    // of the others this pet's own stays), and the other key's records are removed.
    // Nothing to move, or no store: nothing happens.
    void takeOver(std::string_view otherKey);

    // The stored desk has been taken; keeping may start.
    void markRestored() { m_restored = true; }
    [[nodiscard]] bool isRestored() const { return m_restored; }

    // Writes every habit, each encoded before the first write. False when nothing was
    // written: before the restore, or without a store.
    bool keep(const KeptHabits& habits);
    // The pet's top-left; like the habits, not before the restore.
    bool remember(DeskPoint position);
    bool storeSize(double size);
    bool storeLeashSince(std::int64_t ms);
    // The leash switch with its start time; off removes the time.
    bool storeLeash(bool on, std::int64_t sinceMs);
    bool storeLeashAnchor(const std::string& anchor);
    bool storeLeashLength(double factor);
    bool storeErrands(const std::string& log);

private:
    PrefsStore* m_store;
    std::string m_petKey;
    bool m_restored = false;
};

}

#pragma once

#include "pet/cloud/sync_merge.h"
#include "pet/mind/memory_op.h"
#include "pet/mind/pet_memory.h"
#include "toolkit/json_read.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class PrefsStore;

// A pet of this computer as the backup sees it.
struct LocalPet {
    std::string id;
    // The stored temper record; {} when it is missing or no JSON map.
    jsonread::Json temper = jsonread::Json::object();
    HabitMap habits;
};

// A pet to copy in whole: the temper record and habits of another device's copy.
struct PetCopy {
    std::string id;
    jsonread::Json temper = jsonread::Json::object();
    jsonread::Json habits = jsonread::Json::object();
};

// What another device's copy of a pet brings to this one.
struct OtherCopy {
    std::vector<MemoryOp> newOps;
    std::int64_t livedMs = 0;
    jsonread::Json temper = jsonread::Json::object();
};

// The pet records in the preferences store that backup, restore and sync read and write.
// Every write of a pet's record is followed by `petStored`, so a live store of that pet
// reloads before it can write its older copy over the new one.
class CloudPets {
public:
    // Habit name and the preference prefix of its text ("finds" "deskFinds", ...).
    static const std::array<std::pair<const char*, const char*>, 5>& habitTable();

    CloudPets(PrefsStore& prefs, std::function<std::int64_t()> nowMs, std::function<void(const std::string&)> petStored);

    // Every pet with a temper record, in the order of the preference keys.
    [[nodiscard]] std::vector<LocalPet> pets() const;
    [[nodiscard]] HabitMap habitsOf(const std::string& petId) const;
    // The stored memory of a pet; nothing when it is missing or unreadable.
    [[nodiscard]] std::optional<PetMemory> memoryOf(const std::string& petId) const;

    // Copies pets in, each record counting as the newest write of its pet. False when
    // the store refused a write; the pets before it stay copied.
    [[nodiscard]] bool copyIn(const std::vector<PetCopy>& copies);
    // Replays another copy's new operations into this pet and combines the record values
    // and the merged habits; nothing when this pet has no readable memory, false when a
    // write was refused.
    [[nodiscard]] std::optional<bool> takeIn(const std::string& petId, const OtherCopy& other, const HabitMap& merged);

    // Hex pairs back to UTF-8 text; nothing when they are not pairs of hex digits or
    // not UTF-8. A trailing odd digit is ignored.
    [[nodiscard]] static std::optional<std::string> unhex(std::string_view hex);

private:
    [[nodiscard]] bool storeRecord(const std::string& petId, const jsonread::Json& record);
    [[nodiscard]] bool storeHabits(const std::string& petId, const jsonread::Json& habits);

    PrefsStore& m_prefs;
    std::function<std::int64_t()> m_nowMs;
    std::function<void(const std::string&)> m_petStored;
};

}

/*
 * Writes a pet's record into the preferences and reads it back, so tests can set up a pet with a
 * past without running one. storePet turns operations into a memory and hands it to storeMemory;
 * recordOf and memoryOf read under the same TemperFile key.
 */
#pragma once

#include "pet/cloud/sync_merge.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/soul.h"
#include "pet/mind/temper_file.h"
#include "toolkit/json_read.h"
#include "toolkit/prefs_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pemmo::test {

// A pet's stored record as the mind would leave it: a memory that lived through
// `ops`, a birth time and keepsake bits.
inline PetMemory memoryThrough(const std::string& petId, const std::vector<MemoryOp>& ops)
{
    PetMemory memory;
    const Soul soul = Soul::forId(petId);
    for (const MemoryOp& op : ops)
        memory.apply(op, soul, 0.5);
    return memory;
}

inline void storeMemory(PrefsStore& prefs, const std::string& petId, const PetMemory& memory,
    std::int64_t bornMs = 0, std::int64_t keepsakes = 0, const HabitMap& habits = {})
{
    const jsonread::Json record {
        { "petMemory", memory.encode() },
        { "temperBorn", bornMs },
        { "temperKeepsakes", keepsakes },
        { "temperBond", 0.5 },
    };
    prefs.put(TemperFile::keyFor(petId), record.dump());
    // Maps each habit's name to the prefix of its own key, so finds for pet p go to deskFinds:p. A
    // habit that is not in the map is not written, and a value stored earlier stays.
    const std::pair<const char*, const char*> prefixes[] = { { "finds", "deskFinds" }, { "tally", "deskFindTally" },
        { "friends", "deskFriends" }, { "diary", "deskDiary" }, { "milestones", "deskMilestones" } };
    for (const auto& [name, prefix] : prefixes) {
        if (const auto found = habits.find(name); found != habits.end())
            prefs.put(std::string(prefix) + ":" + petId, found->second);
    }
}

inline void storePet(PrefsStore& prefs, const std::string& petId, const std::vector<MemoryOp>& ops,
    std::int64_t bornMs = 0, std::int64_t keepsakes = 0, const HabitMap& habits = {})
{
    storeMemory(prefs, petId, memoryThrough(petId, ops), bornMs, keepsakes, habits);
}

inline jsonread::Json recordOf(const PrefsStore& prefs, const std::string& petId)
{
    // A record that is absent or does not parse becomes an empty object, so callers can look up
    // fields without a check.
    return jsonread::parse(prefs.getText(TemperFile::keyFor(petId)).value_or("{}")).valueOr(jsonread::Json::object());
}

inline std::optional<PetMemory> memoryOf(const PrefsStore& prefs, const std::string& petId)
{
    const auto record = recordOf(prefs, petId);
    const auto* text = jsonread::member(record, "petMemory");
    // A missing field, or one that is not a string, gives nullopt.
    return text && text->is_string() ? PetMemory::decode(text->get<std::string>()) : std::nullopt;
}

}

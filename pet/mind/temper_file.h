#pragma once

#include "toolkit/value.h"

#include <set>
#include <string>
#include <string_view>

namespace pemmo {

class Clock;
class PrefsStore;

// Reads and writes the one stored record of each pet's mind in the preferences
// store: temper values, brain, memory and tricks as a JSON object. Every write
// merges into what is stored: queued memory operations are replayed on the stored
// memory, earned keepsakes are never lost and tricks are never dropped.
// A damaged record (no JSON object, or a memory that cannot be read at all) is
// copied aside under a key of its own, with one log line, before anything replaces
// it; the pet goes on with what could still be read of it.
class TemperFile {
public:
    TemperFile(PrefsStore& prefs, const Clock& clock);

    // The preference key of a pet: a fixed prefix and the hex of the id's UTF-8 bytes.
    static std::string keyFor(std::string_view petId);
    // Where damaged records of a pet are kept: this prefix, then a time stamp.
    static std::string damagedKeyFor(std::string_view petId);

    // The stored record; empty when missing. Of a damaged text, the members that
    // could be read before the damage.
    ValueMap read(std::string_view petId) const;
    // The stored record as `read` gives it, for a pet coming to life: a damaged
    // record is kept aside first, so it is said now and not only at the next write.
    ValueMap load(std::string_view petId);
    // The record from its stored text: its members that could be read, so nothing
    // when the text is no object.
    [[nodiscard]] static ValueMap decodeRecord(std::string_view text);
    // Merges a writer map (temper entries, "petBrain", "petId", and optionally
    // "petMemoryOps", "petChosen" and "petClockRight", see PetMemory::takeBackFuture) into
    // the stored record. False when the store
    // refused the write; the stored record is then unchanged.
    [[nodiscard]] bool write(const ValueMap& map);
    // Stores the record with its "petTricks" text replaced.
    [[nodiscard]] bool writeTricks(std::string_view petId, std::string_view tricksJson);

private:
    struct Stored {
        ValueMap record;
        // Why the stored record must be kept before it is replaced; empty when sound.
        std::string damage;
    };

    Stored readStored(std::string_view petId) const;
    // Copies a damaged record aside unless a copy is kept already; false when it could not be.
    bool keepAside(std::string_view petId, const std::string& damage);
    bool store(std::string_view petId, const ValueMap& record, const Stored& replaced);

    PrefsStore& m_prefs;
    const Clock& m_clock;
    // Pets whose damaged record could not be kept aside, said once each.
    std::set<std::string> m_unkept;
};

}

#pragma once

#include "toolkit/value.h"

#include <string>
#include <string_view>

namespace pemmo {

class Clock;
class PrefsStore;

// Reads and writes the one stored record of each pet's mind in the preferences
// store: temper values, brain, memory and tricks as a JSON object. Every write
// merges into what is stored: queued memory operations are replayed on the stored
// memory, earned keepsakes are never lost and tricks are never dropped.
class TemperFile {
public:
    TemperFile(PrefsStore& prefs, const Clock& clock);

    // The preference key of a pet: a fixed prefix and the hex of the id's UTF-8 bytes.
    static std::string keyFor(std::string_view petId);

    // The stored record; empty when missing or not a JSON object.
    ValueMap read(std::string_view petId) const;
    // The record from its stored text; empty when the text is unreadable or no object.
    [[nodiscard]] static ValueMap decodeRecord(std::string_view text);
    // Merges a writer map (temper entries, "petBrain", "petId", and optionally
    // "petMemoryOps" and "petChosen") into the stored record. False when the store
    // refused the write; the stored record is then unchanged.
    [[nodiscard]] bool write(const ValueMap& map);
    // Stores the record with its "petTricks" text replaced.
    [[nodiscard]] bool writeTricks(std::string_view petId, std::string_view tricksJson);

private:
    bool store(std::string_view petId, const ValueMap& record);

    PrefsStore& m_prefs;
    const Clock& m_clock;
};

}

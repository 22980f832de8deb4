/*
 * Keeps the pets' stored data in the preferences: lists it for a backup, overwrites it from a
 * restore and merges another device's copy into a local pet. A pet is a JSON record, with its
 * memory encoded as text inside, plus habit texts under keys of their own. Both ways of writing
 * store the habits before the record, because storing the record is what announces the pet.
 * Nothing is cached, so each call reads the preferences afresh.
 */
#include "pet/cloud/cloud_pets.h"

#include "pet/mind/pet_memory.h"
#include "pet/mind/soul.h"
#include "pet/mind/temper_file.h"
#include "toolkit/prefs_store.h"

#include <QString>
#include <algorithm>
#include <cctype>

namespace pemmo {

using jsonread::Json;

namespace {

// Missing, unparsable and non-object text all read as an empty record. takeIn still stops on
// these, since it finds no memory inside.
jsonread::Json recordOf(const std::optional<std::string>& text)
{
    if (!text)
        return Json::object();
    auto parsed = jsonread::parse(*text);
    return parsed && parsed->is_object() ? std::move(*parsed) : Json::object();
}

std::optional<PetMemory> memoryIn(const Json& record)
{
    const Json* text = jsonread::member(record, "petMemory");
    if (!text || !text->is_string())
        return std::nullopt;
    return PetMemory::decode(text->get<std::string>());
}

}

// Pairs the name in a backup's "habits" with the preference prefix: "finds" of pet x lies under
// "deskFinds:x". Renaming a first entry would leave that habit unread in existing backups.
const std::array<std::pair<const char*, const char*>, 5>& CloudPets::habitTable()
{
    static constexpr std::array<std::pair<const char*, const char*>, 5> table { {
        { "finds", "deskFinds" },
        { "tally", "deskFindTally" },
        { "friends", "deskFriends" },
        { "diary", "deskDiary" },
        { "milestones", "deskMilestones" },
    } };
    return table;
}

CloudPets::CloudPets(PrefsStore& prefs, std::function<std::int64_t()> nowMs,
    std::function<void(const std::string&)> petStored)
    : m_prefs(prefs)
    , m_nowMs(std::move(nowMs))
    , m_petStored(std::move(petStored))
{
}

// Reads the pet id back from the hex part of a key: "6361" is "ca", and an odd last digit is
// dropped.
std::optional<std::string> CloudPets::unhex(std::string_view hex)
{
    const std::string_view pairs = hex.substr(0, hex.size() - hex.size() % 2);
    // Needed because fromHex skips characters that are not hex instead of failing.
    if (!std::all_of(pairs.begin(), pairs.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(QByteArray(pairs.data(), static_cast<qsizetype>(pairs.size())));
    // Invalid UTF-8 decodes to replacement characters, so it does not survive the round trip.
    if (QString::fromUtf8(bytes).toUtf8() != bytes)
        return std::nullopt;
    return bytes.toStdString();
}

// An unset habit is "", not absent, so restoring a backup also clears habits its pet did not have.
HabitMap CloudPets::habitsOf(const std::string& petId) const
{
    HabitMap habits;
    for (const auto& [name, prefix] : habitTable())
        habits[name] = m_prefs.getText(std::string(prefix) + ":" + petId).value_or("");
    return habits;
}

std::optional<PetMemory> CloudPets::memoryOf(const std::string& petId) const
{
    return memoryIn(recordOf(m_prefs.getText(TemperFile::keyFor(petId))));
}

std::vector<LocalPet> CloudPets::pets() const
{
    // Relies on keyFor putting the hex id after a fixed prefix; an empty id yields that prefix
    // alone.
    const std::string prefix = TemperFile::keyFor("");
    std::vector<LocalPet> out;
    for (const std::string& key : m_prefs.keys()) {
        if (!key.starts_with(prefix))
            continue;
        const auto id = unhex(std::string_view(key).substr(prefix.size()));
        if (!id)
            continue;
        out.push_back({ *id, recordOf(m_prefs.getText(key)), habitsOf(*id) });
    }
    return out;
}

// Announces the pet only after the write succeeded, so a listener reads the new record.
bool CloudPets::storeRecord(const std::string& petId, const Json& record)
{
    if (!m_prefs.put(TemperFile::keyFor(petId), record.dump()))
        return false;
    if (m_petStored)
        m_petStored(petId);
    return true;
}

// A habit that is missing or not text keeps its local value; names outside the table are ignored.
bool CloudPets::storeHabits(const std::string& petId, const Json& habits)
{
    for (const auto& [name, prefix] : habitTable()) {
        const Json* text = jsonread::member(habits, name);
        if (text && text->is_string() && !m_prefs.put(std::string(prefix) + ":" + petId, text->get<std::string>()))
            return false;
    }
    return true;
}

bool CloudPets::copyIn(const std::vector<PetCopy>& copies)
{
    for (const PetCopy& copy : copies) {
        Json record = copy.temper.is_object() ? copy.temper : Json::object();
        if (auto memory = memoryIn(record)) {
            // The copy gets the present time here, not the value it was backed up with.
            memory->writes = m_nowMs();
            record["petMemory"] = memory->encode();
        }
        // Habits first: the reload that follows the record sees them too.
        if (!storeHabits(copy.id, copy.habits) || !storeRecord(copy.id, record))
            return false;
    }
    return true;
}

// Gives nothing when the local pet has no readable memory, false when a write failed and true once
// stored. The habits arrive already merged; memory, keepsakes and birth are merged here.
std::optional<bool> CloudPets::takeIn(const std::string& petId, const OtherCopy& other, const HabitMap& merged)
{
    const std::int64_t otherKeepsakes = jsonread::intOr(other.temper, "temperKeepsakes", 0);
    const std::int64_t otherBorn = jsonread::intOr(other.temper, "temperBorn", 0);
    Json record = recordOf(m_prefs.getText(TemperFile::keyFor(petId)));
    auto memory = memoryIn(record);
    if (!memory)
        return std::nullopt;
    const Soul soul = Soul::forId(petId);
    const double bond = jsonread::doubleOr(record, "temperBond", 0);
    std::vector<MemoryOp> ops = other.newOps;
    // Replays the other device's operations oldest first; equal times keep their given order.
    std::stable_sort(ops.begin(), ops.end(), [](const MemoryOp& a, const MemoryOp& b) { return a.atMs < b.atMs; });
    for (const MemoryOp& op : ops)
        memory->apply(op, soul, bond, true);
    // Takes the larger value, not the sum, so merging the same copy again adds nothing: 500 and
    // 800 give 800.
    memory->livedMs = std::max(memory->livedMs, other.livedMs);
    // Grows even when the clock is behind: 1000 stored at time 900 becomes 1001.
    memory->writes = std::max(m_nowMs(), memory->writes + 1);
    record["petMemory"] = memory->encode();
    // Joins two bit sets, so neither side loses a keepsake: 5 | 3 is 7.
    record["temperKeepsakes"] = jsonread::intOr(record, "temperKeepsakes", 0) | otherKeepsakes;
    // 0 means no known birth: local 0 with 700 from the other takes 700, while local 500 stays.
    const std::int64_t born = jsonread::intOr(record, "temperBorn", 0);
    // The earliest known birth wins.
    if (otherBorn > 0 && (born == 0 || born >= otherBorn))
        record["temperBorn"] = otherBorn;
    Json habits = Json::object();
    for (const auto& [name, text] : merged)
        habits[name] = text;
    if (!storeHabits(petId, habits) || !storeRecord(petId, record))
        return false;
    return true;
}

}

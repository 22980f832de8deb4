/*
 * Keeps each pet's record as JSON text under its own preference key and merges new values into it.
 * Reading returns the entries it could recover together with a reason if the record is damaged.
 * Both ways of writing read first and end in the same store step, which copies a damaged record
 * aside before replacing it. Merging happens against the stored record, so separate writers can
 * add to the same memory.
 */
#include "pet/mind/temper_file.h"

#include "pet/mind/memory_op.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/soul.h"
#include "toolkit/clock.h"
#include "toolkit/json_read.h"
#include "toolkit/json_value.h"
#include "toolkit/numbers.h"
#include "toolkit/prefs_store.h"

#include <QDateTime>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pemmo {

namespace {

using jsonread::Json;

constexpr std::string_view keyPrefix = "QorvanelleTemper_pet_";
// Outside the records' prefix, so nothing takes a kept copy for a pet of its own.
constexpr std::string_view damagedPrefix = "QorvanelleTemperDamaged_pet_";
constexpr std::string_view fallbackPetId = "cartoon";

// Two digits per byte keep different ids on different keys, whatever characters they contain:
// "cat" becomes "636174".
std::string hexOf(std::string_view petId)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(petId.size() * 2);
    for (const char c : petId) {
        const auto byte = static_cast<unsigned char>(c);
        out += hex[byte >> 4];
        out += hex[byte & 0x0f];
    }
    return out;
}

std::int64_t bitsOf(const Value& value)
{
    if (value.isInt())
        return *value.asInt();
    if (value.isDouble())
        return truncateToInt(*value.asNumber()).value_or(0);
    return 0;
}

}

TemperFile::TemperFile(PrefsStore& prefs, const Clock& clock)
    : m_prefs(prefs)
    , m_clock(clock)
{
}

std::string TemperFile::keyFor(std::string_view petId)
{
    return std::string(keyPrefix) + hexOf(petId);
}

std::string TemperFile::damagedKeyFor(std::string_view petId)
{
    // The closing underscore keeps one pet's prefix from matching another's longer id: "a" gives
    // 61_ while "ab" gives 6162_.
    return std::string(damagedPrefix) + hexOf(petId) + "_";
}

ValueMap TemperFile::read(std::string_view petId) const
{
    return readStored(petId).record;
}

ValueMap TemperFile::load(std::string_view petId)
{
    Stored stored = readStored(petId);
    if (!stored.damage.empty())
        keepAside(petId, stored.damage);
    return std::move(stored.record);
}

ValueMap TemperFile::decodeRecord(std::string_view text)
{
    return *valueFromJson(jsonread::wholeMembers(text)).asMap();
}

TemperFile::Stored TemperFile::readStored(std::string_view petId) const
{
    // A missing record yields an empty map and no damage, so a new pet triggers no copy.
    const std::optional<PrefValue> value = m_prefs.get(keyFor(petId));
    if (!value)
        return {};
    const auto* text = std::get_if<std::string>(&*value);
    if (!text)
        return { {}, "not a text" };
    const Result<Json> parsed = jsonread::parse(*text);
    // Even when parsing fails, the members that can be recovered are returned along with the
    // reason.
    if (!parsed)
        return { decodeRecord(*text), parsed.failure().message };
    if (!parsed->is_object())
        return { {}, "not a JSON object" };
    Stored stored { *valueFromJson(*parsed).asMap(), {} };
    // The next write would start the memory afresh.
    const std::string* memory = stored.record["petMemory"].asText();
    // An absent or empty memory text is not damage; only a text that fails to decode is.
    if (memory && !memory->empty() && !PetMemory::decode(*memory))
        stored.damage = "its memory is unreadable";
    return stored;
}

bool TemperFile::keepAside(std::string_view petId, const std::string& damage)
{
    const std::optional<PrefValue> value = m_prefs.get(keyFor(petId));
    if (!value)
        return true;
    const std::string prefix = damagedKeyFor(petId);
    // An identical copy already kept is enough, so repeated loads of the same damaged record do
    // not pile up copies.
    for (const std::string& key : m_prefs.keys()) {
        if (key.starts_with(prefix) && m_prefs.get(key) == value)
            return true;
    }
    const std::string stamp
        = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs(), Qt::UTC).toString(QStringLiteral("yyyyMMdd-hhmmss")).toStdString();
    std::string aside = prefix + stamp;
    // The stamp is exact only to the second, so a taken key gets the suffix -2, then -3 and so on.
    for (int n = 2; m_prefs.contains(aside); ++n)
        aside = prefix + stamp + "-" + std::to_string(n);
    const std::string id(petId);
    if (!m_prefs.put(aside, *value)) {
        // The insert succeeds only the first time for a pet, which limits this warning to one per
        // pet for the lifetime of this object.
        if (m_unkept.insert(id).second)
            qWarning("TemperFile: the record of %s is damaged (%s) and could not be kept aside; it stays as it is",
                id.c_str(), damage.c_str());
        return false;
    }
    qWarning("TemperFile: the record of %s is damaged (%s); kept it as %s and went on with the %lld entries that could be read",
        id.c_str(), damage.c_str(), aside.c_str(), static_cast<long long>(readStored(petId).record.size()));
    return true;
}

bool TemperFile::write(const ValueMap& map)
{
    const std::string* givenId = map["petId"].asText();
    const std::string petId = givenId ? *givenId : std::string(fallbackPetId);
    const std::int64_t now = m_clock.nowMs();
    const Stored replaced = readStored(petId);
    const ValueMap& stored = replaced.record;

    // A damaged operations text loses only its unreadable entries.
    std::vector<MemoryOp> ops;
    if (const std::string* opsText = map["petMemoryOps"].asText())
        ops = MemoryOp::decodeList(*opsText);
    // Operations are replayed in time order; the stable sort leaves those with equal times in the
    // order they were sent.
    std::stable_sort(ops.begin(), ops.end(), [](const MemoryOp& a, const MemoryOp& b) { return a.atMs < b.atMs; });
    // A release anywhere among the operations overrides the writer's "petChosen".
    const bool released = std::any_of(ops.begin(), ops.end(), [](const MemoryOp& op) { return op.moment == MemoryOp::releasedMoment; });
    const bool chosen = map["petChosen"].boolOr(false) && !released;
    const bool clockRight = map["petClockRight"].boolOr(false);

    // The new record starts from the writer's map without its four control entries. Of the stored
    // record only memory, keepsakes and tricks are carried over below; other stored entries
    // missing from the map are dropped.
    ValueMap out;
    out.reserve(map.size() + 2);
    for (const auto& [key, value] : map) {
        if (key != "petId" && key != "petMemoryOps" && key != "petChosen" && key != "petClockRight")
            out.set(key, value);
    }

    const std::string* storedMemory = stored["petMemory"].asText();
    if (storedMemory || !ops.empty() || chosen) {
        // The stored memory, not the writer's copy, receives the operations, so
        // writers that each send only their own operations never lose another's.
        PetMemory memory = storedMemory ? PetMemory::decode(*storedMemory).value_or(PetMemory {}) : PetMemory {};
        const Soul soul = Soul::forId(petId);
        // The bond comes from the writer's map, not the stored record; a missing or non-finite one
        // counts as 0.
        const double bond = clampTo(finiteOr(map["temperBond"].numberOr(0.0), 0.0), 0.0, 1.0);
        for (const MemoryOp& op : ops)
            memory.apply(op, soul, bond);
        // Future times are taken back only when the writer vouches for the clock, and before the
        // choice is recorded at the current time.
        if (clockRight)
            memory.takeBackFuture(now);
        if (chosen)
            memory.chosen(now);
        // The number rises with every write even if the clock goes back: after 500, a time of 400
        // gives 501 and a time of 900 gives 900.
        memory.writes = std::max(memory.writes + 1, now);
        out.set("petMemory", memory.encode());
    }

    // Joining both bit sets means a writer with an older copy cannot remove a keepsake: 1 and 4
    // are stored as 5.
    out.set("temperKeepsakes", bitsOf(out["temperKeepsakes"]) | bitsOf(stored["temperKeepsakes"]));

    // Stored tricks fill in only when the writer sent no such entry; tricks it did send replace
    // them.
    if (!out.contains("petTricks") && !stored["petTricks"].isNull())
        out.set("petTricks", stored["petTricks"]);

    return store(petId, out, replaced);
}

bool TemperFile::writeTricks(std::string_view petId, std::string_view tricksJson)
{
    // Starts from whatever could be read, so the other entries survive a change of tricks.
    const Stored replaced = readStored(petId);
    ValueMap record = replaced.record;
    record.set("petTricks", std::string(tricksJson));
    return store(petId, record, replaced);
}

bool TemperFile::store(std::string_view petId, const ValueMap& record, const Stored& replaced)
{
    // If the damaged record cannot be copied aside, the write is refused, because replacing it
    // would destroy the only copy.
    if (!replaced.damage.empty() && !keepAside(petId, replaced.damage))
        return false;
    return m_prefs.put(keyFor(petId), jsonFromValue(Value(record)).dump());
}

}

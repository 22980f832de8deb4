#include "pet/mind/temper_file.h"

#include "pet/mind/memory_op.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/soul.h"
#include "toolkit/clock.h"
#include "toolkit/json_read.h"
#include "toolkit/json_value.h"
#include "toolkit/numbers.h"
#include "toolkit/prefs_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pemmo {

namespace {

using jsonread::Json;

constexpr std::string_view keyPrefix = "QorvanelleTemper_pet_";
constexpr std::string_view fallbackPetId = "cartoon";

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
    static constexpr char hex[] = "0123456789abcdef";
    std::string key(keyPrefix);
    key.reserve(keyPrefix.size() + petId.size() * 2);
    for (const char c : petId) {
        const auto byte = static_cast<unsigned char>(c);
        key += hex[byte >> 4];
        key += hex[byte & 0x0f];
    }
    return key;
}

ValueMap TemperFile::read(std::string_view petId) const
{
    const auto text = m_prefs.getText(keyFor(petId));
    return text ? decodeRecord(*text) : ValueMap {};
}

ValueMap TemperFile::decodeRecord(std::string_view text)
{
    const auto parsed = jsonread::parse(text);
    if (!parsed || !parsed->is_object())
        return {};
    return *valueFromJson(*parsed).asMap();
}

bool TemperFile::write(const ValueMap& map)
{
    const std::string* givenId = map["petId"].asText();
    const std::string petId = givenId ? *givenId : std::string(fallbackPetId);
    const std::int64_t now = m_clock.nowMs();
    const ValueMap stored = read(petId);

    // A damaged operations text loses only its unreadable entries.
    std::vector<MemoryOp> ops;
    if (const std::string* opsText = map["petMemoryOps"].asText())
        ops = MemoryOp::decodeList(*opsText);
    std::stable_sort(ops.begin(), ops.end(), [](const MemoryOp& a, const MemoryOp& b) { return a.atMs < b.atMs; });
    const bool released = std::any_of(ops.begin(), ops.end(), [](const MemoryOp& op) { return op.moment == MemoryOp::releasedMoment; });
    const bool chosen = map["petChosen"].boolOr(false) && !released;

    ValueMap out;
    out.reserve(map.size() + 2);
    for (const auto& [key, value] : map) {
        if (key != "petId" && key != "petMemoryOps" && key != "petChosen")
            out.set(key, value);
    }

    const std::string* storedMemory = stored["petMemory"].asText();
    if (storedMemory || !ops.empty() || chosen) {
        // The stored memory, not the writer's copy, receives the operations, so
        // writers that each send only their own operations never lose another's.
        PetMemory memory = storedMemory ? PetMemory::decode(*storedMemory).value_or(PetMemory {}) : PetMemory {};
        const Soul soul = Soul::forId(petId);
        const double bond = clampTo(finiteOr(map["temperBond"].numberOr(0.0), 0.0), 0.0, 1.0);
        for (const MemoryOp& op : ops)
            memory.apply(op, soul, bond);
        if (chosen)
            memory.chosen(now);
        memory.writes = std::max(memory.writes + 1, now);
        out.set("petMemory", memory.encode());
    }

    out.set("temperKeepsakes", bitsOf(out["temperKeepsakes"]) | bitsOf(stored["temperKeepsakes"]));

    if (!out.contains("petTricks") && !stored["petTricks"].isNull())
        out.set("petTricks", stored["petTricks"]);

    return store(petId, out);
}

bool TemperFile::writeTricks(std::string_view petId, std::string_view tricksJson)
{
    ValueMap record = read(petId);
    record.set("petTricks", std::string(tricksJson));
    return store(petId, record);
}

bool TemperFile::store(std::string_view petId, const ValueMap& record)
{
    return m_prefs.put(keyFor(petId), jsonFromValue(Value(record)).dump());
}

}

/*
 * Turns a pet id into its personality numbers. The id leads through its profile to a temperament,
 * the temperament picks a base row, and a number sequence seeded with the id's hash shifts each
 * field a little.
 */
#include "pet/mind/soul.h"

#include "pet/mind/pet_profile.h"
#include "toolkit/hashes.h"

#include <algorithm>

namespace pemmo {

Soul Soul::baseOf(Temperament temperament)
{
    switch (temperament) {
    case Temperament::curious: return { 0.9, 16, 1.0, 0.85, 1.0, 1.15, 0.15 };
    case Temperament::sleepy: return { 0.6, 12, 0.8, 0.7, 0.7, 0.7, 0.1 };
    case Temperament::playful: return { 0.8, 14, 1.2, 0.8, 1.2, 1.4, 0.2 };
    case Temperament::gentle: return { 1.3, 20, 1.2, 0.9, 1.1, 0.9, 0.2 };
    case Temperament::affectionate: return { 1.1, 14, 1.5, 0.85, 1.4, 1.0, 0.3 };
    case Temperament::calm: return { 0.7, 16, 0.8, 0.75, 0.8, 0.8, 0.15 };
    case Temperament::proud: return { 1.2, 26, 0.7, 1.0, 0.7, 0.9, 0.08 };
    case Temperament::friendly: return { 0.9, 12, 1.3, 0.8, 1.1, 1.1, 0.3 };
    case Temperament::dreamy: return { 0.8, 14, 1.0, 0.75, 0.9, 0.8, 0.15 };
    }
    // A temperament without a row above gets the default member values of Soul.
    return {};
}

Soul Soul::forId(std::string_view petId)
{
    const Soul base = baseOf(PetProfile::forId(petId).temperament);
    std::uint32_t s = idHash31(petId);
    // One number of the sequence per field, in field order, each within +-10 %.
    const auto jitter = [&s](double value) {
        // Each call advances the shared seed, so reordering or inserting calls below changes the
        // character of existing pets.
        s = nextLcg31(s);
        return value * (1.0 + 0.1 * (2.0 * static_cast<double>(s) / 2'147'483'647.0 - 1.0));
    };
    Soul soul;
    soul.sensitivity = jitter(base.sensitivity);
    soul.grudgeHours = jitter(base.grudgeHours);
    soul.warmGain = jitter(base.warmGain);
    // The proud cap of 1.0 can be jittered up to 1.1, so it is cut back to 1.
    soul.hurtCap = std::min(1.0, jitter(base.hurtCap));
    soul.cling = jitter(base.cling);
    soul.zest = jitter(base.zest);
    soul.restWarmth = jitter(base.restWarmth);
    return soul;
}

}

/*
 * Gives each pet id a fixed set of behaviour settings. An id is first cut down to its species key
 * and looked up in a constant table, so numbered pets of one listed species behave alike. An id
 * whose species has no row gets timings, speed and temperament worked out from a hash of the full
 * id, with no gestures of its own. Nothing is stored between calls, and callers receive a copy
 * they may change freely.
 */
#include "pet/mind/pet_profile.h"

#include "toolkit/hashes.h"

#include <array>

namespace pemmo {

namespace {

// The inner braces fill PetProfile by position: awake seconds, annoyed seconds, rate, temperament,
// then the gestures for music, weather, night and low battery. The "boo" row thus stays awake 210
// seconds, is annoyed for 28, and has no weather gesture. A new or moved field in PetProfile
// shifts the meaning of each row, and two swapped numbers would still compile. A key must not end
// in a digit, because look-ups strip trailing digits and would not reach it.
struct ProfileRow {
    std::string_view key;
    PetProfile profile;
};

using T = Temperament;
using G = EyeGesture;
// Marks an event for which the species has no gesture of its own. It keeps the place in the row,
// so the gestures after it still land on the right event.
constexpr std::nullopt_t N = std::nullopt;

// One row per style family. The pictured species lead; the eye styles follow,
// each given the character its look suggests.
constexpr std::array profileRows {
    ProfileRow { "boo", { 210, 28, 0.85, T::curious, G::beatBob, N, G::sparkleExcited, G::confused } },
    ProfileRow { "crescent", { 150, 38, 0.72, T::sleepy, G::slowBlink, N, G::content, G::yawn } },
    ProfileRow { "dino", { 240, 22, 1.16, T::playful, G::beatBob, G::grumpy, N, G::scream } },
    ProfileRow { "mallow", { 180, 36, 0.82, T::gentle, G::giggle, G::shiver, G::content, N } },
    ProfileRow { "valentine", { 180, 32, 0.9, T::affectionate, G::smitten, N, G::loveStruck, G::pleading } },
    ProfileRow { "saucer", { 240, 20, 1.08, T::curious, G::curious, G::scanSuspicious, G::lockOn, N } },
    ProfileRow { "pine", { 210, 30, 0.88, T::calm, G::nod, G::content, N, G::bored } },
    ProfileRow { "leaf", { 180, 26, 0.86, T::gentle, G::giggle, G::happy, G::slowBlink, N } },
    ProfileRow { "aubergine", { 210, 36, 1.02, T::proud, G::smug, G::disgusted, G::regal, N } },
    ProfileRow { "peanut", { 240, 24, 1.12, T::playful, G::beatBob, G::flinch, N, G::dizzySpiral } },
    ProfileRow { "toast", { 210, 26, 1.0, T::friendly, G::happy, G::sadDroop, G::yawn, N } },
    ProfileRow { "puff", { 180, 22, 0.8, T::dreamy, G::dilateBreath, G::sadDroop, G::slowBlink, N } },
    ProfileRow { "twinkle", { 240, 20, 1.15, T::playful, G::beatBob, N, G::sparkleExcited, G::pleading } },
    ProfileRow { "gem", { 210, 34, 0.96, T::proud, G::regal, N, G::starryEyed, G::sadDroop } },
    ProfileRow { "chick", { 210, 22, 1.15, T::playful, G::beatBob, G::shiver, G::yawn, G::sadDroop } },
    ProfileRow { "onigiri", { 180, 28, 0.95, T::friendly, G::happy, N, G::yawn, G::sadDroop } },
    ProfileRow { "marmalade", { 150, 34, 0.85, T::sleepy, G::content, G::startle, N, G::yawn } },
    ProfileRow { "droplet", { 180, 26, 0.95, T::gentle, G::giggle, G::happy, N, G::sadDroop } },
    ProfileRow { "bumble", { 240, 22, 1.15, T::playful, G::beatBob, G::shiver, G::yawn, G::sadDroop } },
    ProfileRow { "cactus", { 150, 40, 0.8, T::proud, G::nod, G::happy, N, G::bored } },
    ProfileRow { "googly", { 240, 20, 1.2, T::playful, G::beatBob, G::crossEyed, N, G::dizzySpiral } },
    ProfileRow { "minimal", { 180, 30, 0.9, T::calm, G::nod, N, G::content, G::yawn } },
    ProfileRow { "cartoon", { 210, 26, 1.05, T::friendly, G::beatBob, G::startle, G::yawn, G::sadDroop } },
    ProfileRow { "realistic", { 180, 32, 0.85, T::calm, G::nod, G::flinch, N, G::yawn } },
    ProfileRow { "anime_shoujo", { 180, 30, 0.95, T::affectionate, G::smitten, G::scared, G::starryEyed, G::pleading } },
    ProfileRow { "anime_chibi", { 240, 22, 1.15, T::playful, G::party, G::shocked, N, G::sadDroop } },
    ProfileRow { "anime_shonen", { 240, 28, 1.1, T::proud, G::beatBob, G::angryGlare, N, G::grumpy } },
    ProfileRow { "inked", { 180, 34, 0.9, T::calm, G::nod, G::sideEye, N, G::bored } },
    ProfileRow { "anime_mecha", { 210, 24, 1.0, T::proud, G::beatBob, G::scanSuspicious, N, G::dizzySpiral } },
    ProfileRow { "pixel", { 210, 24, 1.1, T::playful, G::beatBob, G::startle, N, G::dizzySpiral } },
    ProfileRow { "retro_crt", { 180, 30, 0.9, T::curious, G::beatBob, G::shiver, N, G::yawn } },
    ProfileRow { "neon_outline", { 240, 22, 1.1, T::playful, G::party, N, G::sparkleExcited, G::sadDroop } },
    ProfileRow { "cyberpunk", { 210, 30, 1.05, T::proud, G::beatBob, G::scanSuspicious, G::coolShades, G::grumpy } },
    ProfileRow { "steampunk", { 210, 34, 0.9, T::curious, G::nod, G::thinking, N, G::sadDroop } },
    ProfileRow { "galaxy", { 180, 28, 0.85, T::dreamy, G::content, N, G::starryEyed, G::yawn } },
    ProfileRow { "cat_eye", { 150, 36, 0.9, T::proud, G::content, G::startle, G::curious, G::yawn } },
    ProfileRow { "pencil", { 180, 30, 0.9, T::gentle, G::nod, G::shiver, N, G::sadDroop } },
    ProfileRow { "painting", { 180, 28, 0.85, T::dreamy, G::content, N, G::starryEyed, G::sadDroop } },
    ProfileRow { "starry_night", { 180, 28, 0.8, T::dreamy, G::content, G::shiver, G::starryEyed, G::yawn } },
    ProfileRow { "star_struck", { 240, 20, 1.15, T::affectionate, G::starryEyed, G::shocked, G::sparkleExcited, G::pleading } },
    ProfileRow { "sweetheart", { 180, 30, 0.95, T::affectionate, G::smitten, G::scared, G::loveStruck, G::pleading } },
    ProfileRow { "deadpan", { 150, 40, 0.75, T::calm, G::shrug, G::rollEyes, N, G::bored } },
    ProfileRow { "storybook", { 180, 30, 0.9, T::gentle, G::happy, G::scared, G::content, G::yawn } },
    ProfileRow { "opal", { 180, 30, 0.9, T::dreamy, G::content, N, G::sparkleExcited, G::sadDroop } },
    ProfileRow { "chrome", { 210, 30, 1.0, T::proud, G::coolShades, N, G::regal, G::sadDroop } },
    ProfileRow { "abyss", { 150, 36, 0.8, T::sleepy, G::content, G::scared, N, G::yawn } },
    ProfileRow { "inkdot", { 210, 24, 1.05, T::curious, G::beatBob, G::startle, N, G::sadDroop } },
    ProfileRow { "lantern", { 180, 28, 0.9, T::gentle, G::content, G::shiver, G::happy, G::sadDroop } },
    ProfileRow { "orchid", { 180, 32, 0.9, T::proud, G::regal, G::shiver, N, G::sadDroop } },
    ProfileRow { "tangerine", { 240, 22, 1.12, T::friendly, G::beatBob, G::sneeze, N, G::sadDroop } },
    ProfileRow { "frogling", { 210, 24, 1.08, T::playful, G::beatBob, G::happy, N, G::sadDroop } },
    ProfileRow { "pip", { 210, 22, 1.12, T::curious, G::beatBob, G::startle, N, G::sadDroop } },
    ProfileRow { "slink", { 180, 34, 0.92, T::proud, G::smug, G::sideEye, G::curious, G::yawn } },
    ProfileRow { "speck", { 180, 20, 1.1, T::curious, G::curious, G::flinch, N, G::sadDroop } },
    ProfileRow { "nutmeg", { 210, 26, 1.0, T::friendly, G::happy, G::sneeze, G::yawn, G::sadDroop } },
    ProfileRow { "mochi", { 180, 32, 0.85, T::gentle, G::giggle, G::shiver, G::content, G::sadDroop } },
    ProfileRow { "slimeling", { 240, 22, 1.1, T::playful, G::beatBob, N, N, G::dizzySpiral } },
    ProfileRow { "sprout", { 180, 26, 0.9, T::gentle, G::happy, G::happy, G::yawn, G::sadDroop } },
    ProfileRow { "cocoa", { 180, 30, 0.9, T::friendly, G::content, G::shiver, G::yawn, G::sadDroop } },
    ProfileRow { "spectre", { 210, 28, 0.95, T::curious, G::beatBob, N, G::sparkleExcited, G::hide } },
};

}

// "pip12" gives "pip", an id without trailing digits comes back whole, and one made of digits
// alone gives an empty key. Digits further in stay, and so does an underscore: "pixel_2" gives
// "pixel_", which has no row. The result points into the caller's text and must not outlive it.
std::string_view PetProfile::speciesOf(std::string_view id)
{
    std::size_t end = id.size();
    // The test for zero comes first, so an empty or all-digit id does not read before its start.
    while (end > 0 && id[end - 1] >= '0' && id[end - 1] <= '9')
        --end;
    return id.substr(0, end);
}

// The match is exact and case-sensitive, so "Boo" does not find the "boo" row and gets a hashed
// profile.
PetProfile PetProfile::forId(std::string_view id)
{
    const std::string_view key = speciesOf(id);
    // The first matching row wins, so a second row with the same key would have no effect.
    for (const ProfileRow& row : profileRows) {
        if (row.key == key)
            return row.profile;
    }
    // Hashes the full id rather than the species key, so two numbered pets of an unlisted species
    // can differ in character. The result is not saved here, so changing the hash or the formulas
    // below changes the behaviour of existing unlisted pets.
    const std::uint32_t h = idHash31(id);
    constexpr std::array hashedTemperaments { T::calm, T::curious, T::playful };
    PetProfile profile;
    // Gives 180 to 240 seconds, the same span the table uses at its upper end. With a hash of 1000
    // the remainder is 24, which makes 204 seconds.
    profile.awakeSeconds = 180 + h % 61;
    // Gives 24 to 36 seconds. A hash of 1000 leaves 12, which makes the longest value, 36.
    profile.annoySeconds = 24 + h % 13;
    // Gives 0.85 to 1.15 in steps of 0.01. Dividing by 100.0 keeps the fraction, where a
    // whole-number division would always add 0. A hash of 1000 leaves 8, which makes 0.93.
    profile.rate = 0.85 + (h % 31) / 100.0;
    // The divisor must equal the length of the array, or the index could run past its end or miss
    // an entry. A hash of 1000 leaves 1, which picks curious.
    profile.temperament = hashedTemperaments[h % 3];
    // The four gestures are still empty here, as no step above sets them.
    return profile;
}

}

/*
 * Defines a closed set of characters and gives each its text name, usable in constant expressions.
 */
#pragma once

#include <optional>
#include <string_view>

namespace pemmo {

// The broad character of a species, shared by every pet of it.
enum class Temperament : int { curious, sleepy, playful, gentle, affectionate, calm, proud, friendly, dreamy };

constexpr std::string_view nameOf(Temperament temperament)
{
    switch (temperament) {
    case Temperament::curious: return "curious";
    case Temperament::sleepy: return "sleepy";
    case Temperament::playful: return "playful";
    case Temperament::gentle: return "gentle";
    case Temperament::affectionate: return "affectionate";
    case Temperament::calm: return "calm";
    case Temperament::proud: return "proud";
    case Temperament::friendly: return "friendly";
    case Temperament::dreamy: return "dreamy";
    }
    // Reached only by a value cast from outside the set, such as 9. Leaving out a default label
    // lets compilers warn when a new enumerator has no case.
    return "calm";
}

}

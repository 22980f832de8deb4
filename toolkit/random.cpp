/*
 * Builds a generator whose seed is the steady clock's tick count XORed with a static variable's
 * address.
 */
#include "toolkit/random.h"

#include <chrono>

namespace pemmo {

Random Random::unseeded()
{
    static int anchor;
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return Random(static_cast<std::uint64_t>(ticks) ^ reinterpret_cast<std::uintptr_t>(&anchor));
}

}

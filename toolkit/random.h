#pragma once

#include <cstdint>

namespace pemmo {

// Where a part of the program draws its chances; tests hand in a scripted one.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, 1).
    virtual double nextDouble() = 0;
    // Uniform in [0, bound); 0 when bound is not positive.
    virtual int nextInt(int bound) = 0;
};

// The program's portable random source: SplitMix64 (Steele, Lea and Flood, 2014),
// giving the same sequence for the same seed on every machine and library.
class Random final : public RandomSource {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }

    // Seeded from the time and the address space, for sources that need no replay.
    static Random unseeded();

    std::uint64_t nextU64()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1), from the top 53 bits.
    double nextDouble() override { return static_cast<double>(nextU64() >> 11) * 0x1.0p-53; }

    // Uniform in [0, bound); 0 when bound is not positive.
    int nextInt(int bound) override
    {
        if (bound <= 0)
            return 0;
        // Lemire's multiply-shift; the bias for bounds this small is below 2^-32.
        return static_cast<int>(((nextU64() >> 32) * static_cast<std::uint64_t>(bound)) >> 32);
    }

    bool nextBool() { return (nextU64() >> 63) != 0; }

private:
    std::uint64_t m_state;
};

}

#pragma once

#include "pet/core/eye_gesture.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace pemmo {

// A constant set of gestures, one bit per gesture.
class GestureSet {
public:
    constexpr GestureSet() = default;
    constexpr GestureSet(std::initializer_list<EyeGesture> gestures)
    {
        for (const EyeGesture gesture : gestures) {
            const auto index = static_cast<unsigned>(gesture);
            if (index < eyeGestureCount)
                m_words[index / 64] |= std::uint64_t { 1 } << (index % 64);
        }
    }

    constexpr bool contains(EyeGesture gesture) const
    {
        const auto index = static_cast<unsigned>(gesture);
        return index < eyeGestureCount && (m_words[index / 64] >> (index % 64) & 1) != 0;
    }

    constexpr int size() const
    {
        int count = 0;
        for (std::uint64_t word : m_words) {
            for (; word != 0; word &= word - 1)
                ++count;
        }
        return count;
    }

    constexpr bool operator==(const GestureSet&) const = default;

private:
    std::array<std::uint64_t, 2> m_words {};
};

// Gestures of a lively, playful pet.
inline constexpr GestureSet livelyGestures {
    EyeGesture::laugh, EyeGesture::sparkleExcited, EyeGesture::happy, EyeGesture::giggle,
    EyeGesture::party, EyeGesture::beatBob, EyeGesture::nod, EyeGesture::dartLeft,
    EyeGesture::dartRight, EyeGesture::curious,
};

// Gestures of a tired or low pet.
inline constexpr GestureSet sleepyGestures {
    EyeGesture::slowBlink, EyeGesture::yawn, EyeGesture::sadDroop, EyeGesture::bored,
    EyeGesture::content, EyeGesture::dilateBreath, EyeGesture::peek,
};

// Gestures of a teasing pet.
inline constexpr GestureSet mischiefGestures {
    EyeGesture::zany, EyeGesture::cheeky, EyeGesture::smug, EyeGesture::sideEye,
    EyeGesture::winkLeft, EyeGesture::winkRight, EyeGesture::scanSuspicious, EyeGesture::crossEyed,
};

// Gestures of a pet fond of its owner.
inline constexpr GestureSet fondGestures {
    EyeGesture::loveStruck, EyeGesture::smitten, EyeGesture::content, EyeGesture::happy,
    EyeGesture::bashful, EyeGesture::lockOn, EyeGesture::starryEyed,
};

// Gestures of a pet that misses its owner.
inline constexpr GestureSet needyGestures {
    EyeGesture::lockOn, EyeGesture::pleading, EyeGesture::bored, EyeGesture::sadDroop, EyeGesture::peek,
};

// Gestures of a pet keeping its distance.
inline constexpr GestureSet aloofGestures {
    EyeGesture::sideEye, EyeGesture::glanceAway, EyeGesture::scanSuspicious, EyeGesture::grumpy,
    EyeGesture::sadDroop, EyeGesture::bored,
};

// Gestures of a pet taking in the world.
inline constexpr GestureSet curiousGestures {
    EyeGesture::curious, EyeGesture::peek, EyeGesture::bashful, EyeGesture::wideSurprise, EyeGesture::dartLeft,
    EyeGesture::dartRight, EyeGesture::glanceAway, EyeGesture::lockOn,
};

// Gestures of a settled, unhurried pet.
inline constexpr GestureSet calmGestures {
    EyeGesture::content, EyeGesture::slowBlink, EyeGesture::nod, EyeGesture::dilateBreath, EyeGesture::thinking,
};

// Gestures played at their own pace, without timing variation.
inline constexpr GestureSet plainGestures {
    EyeGesture::blink, EyeGesture::doubleBlink, EyeGesture::slowBlink, EyeGesture::beatBob, EyeGesture::hide,
};

// The greetings, most preferred first.
inline constexpr std::array<EyeGesture, 4> greetingGestures {
    EyeGesture::loveStruck, EyeGesture::sparkleExcited, EyeGesture::happy, EyeGesture::lockOn,
};

}

#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/temperament.h"
#include "pet/mind/pet_profile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pemmo {

// The pet's short-term arousal: how long it stays awake after being roused, how
// long it takes to settle, how long it stays annoyed after rough handling, the
// reaction beats it shows meanwhile and when its next habit gesture is due.
// All times are wall milliseconds; 0 means never.
struct PetBrain {
    std::int64_t awakeUntil = 0;
    std::int64_t settleUntil = 0;
    std::int64_t annoyedUntil = 0;
    std::int64_t reactionAt = 0; // the rough rouse the reaction beats count from
    std::int64_t lastImpact = 0;
    std::int64_t lastFling = 0;
    std::int64_t nextHabit = 0;
    int beat = 0; // 0 none, 1 side-eye, 2 grumpy, 3 yawn
    bool tired = false;
    bool held = false; // written by the face model; never stored
    std::int64_t updatedAt = 0;

    bool operator==(const PetBrain&) const = default;

    // Wakes the pet; a rough rouse also annoys it and restarts the beats.
    void rouse(std::int64_t ms, const PetProfile& profile, bool isTired, bool rough = false);
    // A tap or stroke.
    void touch(std::int64_t ms, bool isTired);
    void fling(std::int64_t ms, const PetProfile& profile, bool isTired, double strength);
    // Whether the impact counts.
    bool impact(std::int64_t ms, const PetProfile& profile, bool isTired, double strength);

    bool settling(std::int64_t ms) const;
    double irritation(std::int64_t ms) const;
    double drowsiness(std::int64_t ms) const;

    // A gesture to play now, or none.
    std::optional<EyeGesture> reaction(std::int64_t ms);
    // Whether a habit gesture is due; r is a random number in 0..1.
    bool habitDue(std::int64_t ms, const PetProfile& profile, double r);
    static EyeGesture habitGesture(Temperament temperament, double r);

    // The stored JSON text, keys in their fixed order.
    std::string toJson() const;
    // A fresh brain with every readable key of the text taken.
    static PetBrain fromJson(std::string_view text);
};

}

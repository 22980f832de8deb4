#pragma once

#include "pet/core/feelings.h"
#include "pet/core/moment.h"
#include "pet/mind/pet_brain.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pemmo {

class TemperStore;

// The face's link to the mind of the pet it shows: the pet's temper store, or none for a
// panel face, which keeps a short-term brain per style instead. Without a store every call
// that would reach the mind does nothing and every answer is the neutral one, so the face
// asks it without checking first.
class FaceMind {
public:
    // store: the mind of the pet shown first; none for a face without a mind.
    explicit FaceMind(TemperStore* store = nullptr);

    [[nodiscard]] TemperStore* store() const { return m_store; }
    // The pet id followed; "" until the first pet is shown.
    [[nodiscard]] const std::string& petId() const { return m_petId; }

    // Shows the pet of `petId`: a face with a mind lets go of the old pet's store (its
    // brain no longer held, its record written) and takes up the new pet's store, loaded.
    // Answers whether the pet changed from one shown before.
    bool follow(const std::string& petId);

    // The store's brain, or the short-term brain of the style without a mind, made on
    // first use; a brain not yet made reads as a new one.
    [[nodiscard]] PetBrain& brain(std::string_view styleId);
    [[nodiscard]] const PetBrain& brain(std::string_view styleId) const;

    // Neutral answers without a mind.
    [[nodiscard]] Feelings feelings() const;
    [[nodiscard]] double bond() const;
    [[nodiscard]] double energy() const;
    // The calm a pet of this age and wariness brings to its interruptions.
    [[nodiscard]] double calm(std::int64_t nowMs) const;

    // Reaching the mind; nothing without one.
    void remember(Moment moment, double strength = 1.0);
    void touched();
    void saveBrain();
    void wishMet(std::int64_t ms);

private:
    TemperStore* m_store = nullptr;
    std::string m_petId;
    std::map<std::string, PetBrain, std::less<>> m_fallbackBrains;
    PetBrain m_newBrain;
};

}

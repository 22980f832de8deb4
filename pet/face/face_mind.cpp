/*
 * Routes the face's questions and events to the followed pet's temper store, or without one gives
 * neutral answers and drops the events. The constructor settles which: a null store stays null
 * through follow, which otherwise repoints m_store, the pointer the other methods read on each
 * call.
 */
#include "pet/face/face_mind.h"

#include "pet/ambient/interrupts.h"
#include "pet/mind/temper_store.h"

namespace pemmo {

FaceMind::FaceMind(TemperStore* store)
    : m_store(store)
{
}

bool FaceMind::follow(const std::string& petId)
{
    // An empty id on the first call matches too, so no store is loaded then.
    if (petId == m_petId)
        return false;
    const bool changed = !m_petId.empty();
    // This has to precede the repointing of m_store below, or the new pet's brain would be
    // released and flushed instead.
    if (changed && m_store != nullptr) {
        m_store->brain().held = false;
        m_store->flush();
    }
    m_petId = petId;
    if (m_store != nullptr) {
        m_store = &TemperStore::forPet(m_petId);
        m_store->load();
    }
    return changed;
}

PetBrain& FaceMind::brain(std::string_view styleId)
{
    if (m_store != nullptr)
        return m_store->brain();
    // The map's std::less<> lets a string_view search without building a string; the key is copied
    // on insertion.
    auto it = m_fallbackBrains.find(styleId);
    if (it == m_fallbackBrains.end())
        it = m_fallbackBrains.emplace(std::string(styleId), PetBrain {}).first;
    return it->second;
}

const PetBrain& FaceMind::brain(std::string_view styleId) const
{
    if (m_store != nullptr)
        return m_store->brain();
    // A const lookup can't insert, so an unseen style reads m_newBrain.
    const auto it = m_fallbackBrains.find(styleId);
    return it != m_fallbackBrains.end() ? it->second : m_newBrain;
}

Feelings FaceMind::feelings() const
{
    return m_store != nullptr ? m_store->temper().feelings : Feelings {};
}

double FaceMind::bond() const
{
    return m_store != nullptr ? m_store->temper().bond : 0.0;
}

double FaceMind::energy() const
{
    return m_store != nullptr ? m_store->temper().energy : 1.0;
}

double FaceMind::calm(std::int64_t nowMs) const
{
    if (m_store == nullptr)
        return Interrupts::calmFor(0, 0);
    return Interrupts::calmFor(static_cast<double>(m_store->ageDays(nowMs)), m_store->temper().feelings.wary());
}

void FaceMind::remember(Moment moment, double strength)
{
    if (m_store != nullptr)
        m_store->remember(moment, strength);
}

void FaceMind::touched()
{
    if (m_store != nullptr)
        m_store->onTouch();
}

void FaceMind::saveBrain()
{
    if (m_store != nullptr)
        m_store->saveBrain();
}

void FaceMind::wishMet(std::int64_t ms)
{
    if (m_store != nullptr)
        m_store->wishMet(ms);
}

}

/*
 * Two thin adapters let a friend's visit and the friends submenu act on the desk pet through
 * narrow interfaces. Each holds a reference to the pet and forwards calls to its parts, so a
 * question such as whether the pet is held is answered from its present state, not from a copy.
 */
#pragma once

// The desk pet's sides that a friend's visit and the friends submenu see; only the desk
// pet's own sources include this.

#include "pet/desk/menus/account_menu.h"
#include "pet/desk/desk_pet.h"
#include "pet/desk/menus/friends_menu.h"
#include "pet/face/eyes_model.h"
#include "toolkit/clock.h"

namespace pemmo {

// ---- What a visit needs of the desk ----

class DeskPet::VisitSide final : public VisitDesk {
public:
    explicit VisitSide(DeskPet& pet)
        : m_pet(pet)
    {
    }

    [[nodiscard]] bool isHeld() const override { return m_pet.m_touch.isHeld(); }
    [[nodiscard]] bool onErrand() const override { return m_pet.m_life.desk.onErrand(); }
    [[nodiscard]] bool leashOn() const override { return m_pet.m_leash.isOn(); }
    [[nodiscard]] DeskRect petScreen() const override { return m_pet.m_stage.petScreen(); }
    void pounce() override { m_pet.m_wander.startSequence(Seq::pounce); }
    // Goes through the pet's own later(), whereas after() asks the desk part of its life directly.
    void later(std::int64_t ms, std::function<void()> act) override { m_pet.later(ms, std::move(act)); }
    void after(std::int64_t ms, std::function<void()> act) override { m_pet.m_life.desk.after(ms, std::move(act)); }
    void sound(std::string_view name) override { m_pet.sound(name); }
    void showFind(const std::string& find, DeskPoint at) override { m_pet.m_errands.showFind(find, at); }
    void keep() override { m_pet.keep(); }
    void repace() override { m_pet.repace(); }

private:
    // Not owned: the pet must outlive this side, as every call goes through it.
    DeskPet& m_pet;
};

// ---- What the friends submenu does to the desk ----

class DeskPet::FriendsSide final : public FriendsDesk {
public:
    explicit FriendsSide(DeskPet& pet)
        : m_pet(pet)
    {
    }

    void rpsShow(const std::string& name, const std::string& mine, const std::string& theirs, int result,
        const std::string& tally) override
    {
        m_pet.m_visits->rpsShow(name, mine, theirs, result, tally);
        // Called once the visit has taken the result, so that repace() runs with it already in
        // place.
        m_pet.repace();
    }
    void passedPotato(const std::string& shownName) override
    {
        m_pet.m_model->trigger(EyeGesture::party);
        m_pet.m_visits->showCard("🥔 to " + shownName);
        m_pet.repace();
    }

private:
    DeskPet& m_pet;
};

}

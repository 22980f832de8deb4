/*
 * Offers, performs and rewards the pet's tricks. trickTurn picks one when the pet is free and
 * hands it to doTrick, and praiseTrick may turn the user's response into a learned trick. The
 * decoded tricks stay in m_tricks together with the id of their pet, and turns and praises that
 * give a result are saved at once. Follow-ups run later through the desk, so they look at m_tricks
 * again when their time comes.
 */
#include "pet/desk/habits/desk_wander.h"

#include "pet/desk/life/behaviour_desk.h"
#include "pet/desk/life/desk_life.h"
#include "pet/face/eyes_model.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/temper_file.h"
#include "pet/mind/temper_store.h"

#include <QDebug>

namespace pemmo {

namespace {

// A trick is offered some time after its turn, and said so over the first few offers.
constexpr std::int64_t offerDelayMs = 1600;
constexpr std::int64_t offerSaidUpTo = 3;
constexpr std::int64_t praiseDelayMs = 500;

// A name that is not listed gets the sparkles, so the line for a learned trick still has a
// picture.
std::string_view trickEmoji(std::string_view trick)
{
    if (trick == "spin")
        return "🌀";
    if (trick == "hop")
        return "🦘";
    if (trick == "wiggle")
        return "〰️";
    if (trick == "flip")
        return "🤸";
    if (trick == "wave")
        return "👋";
    return "✨";
}

}

Tricks* DeskWander::tricksFor()
{
    const TemperStore* mind = m_life.mind;
    if (!mind || mind->petId().empty())
        return nullptr;
    // The tricks are decoded once per pet; a change of id reads them anew, which replaces what an
    // earlier returned pointer showed.
    if (m_tricks && m_tricksPet == mind->petId())
        return &*m_tricks;
    std::string text;
    if (const TemperFile* file = TemperStore::file())
        text = file->read(mind->petId())["petTricks"].textOr("");
    m_tricks = Tricks::decode(text);
    m_tricksPet = mind->petId();
    return &*m_tricks;
}

void DeskWander::saveTricks()
{
    // Saved under the id the tricks were loaded for, even if the mind has since moved to another
    // pet.
    TemperFile* file = TemperStore::file();
    if (!m_tricks || m_tricksPet.empty() || !file)
        return;
    if (!file->writeTricks(m_tricksPet, m_tricks->encode()))
        qWarning("DeskWander: the tricks of %s were not written", m_tricksPet.c_str());
}

bool DeskWander::trickTurn()
{
    EyesModel& model = m_life.model;
    if (m_life.desk.friendVisiting() || !m_life.desk.mayDoOwnThing() || model.desk.dozing
        || model.mood() == EyeMood::asleep)
        return false;
    Tricks* tricks = tricksFor();
    const std::int64_t now = m_life.now();
    if (!tricks || now - tricks->lastOfferAt < Tricks::turnGapMs || !m_life.desk.flourishAllowed())
        return false;
    // Drawn after the checks above, so a refused turn uses up no random numbers.
    const double r1 = m_life.draw();
    const double r2 = m_life.draw();
    const std::optional<TrickResult> turn = tricks->turn(now, r1, r2);
    if (!turn)
        return false;
    saveTricks();
    doTrick(turn->trick);
    if (turn->flag) {
        // During the delay the offer may have changed or another pet's tricks been loaded, so the
        // trick is carried by value and compared with the present offer.
        m_life.desk.later(offerDelayMs, [this, trick = turn->trick] {
            Tricks* current = m_tricks ? &*m_tricks : nullptr;
            if (!current || current->offered != trick)
                return;
            m_life.model.trigger(EyeGesture::pleading);
            if (current->offers <= offerSaidUpTo)
                m_life.model.sayLine("👀 ✨ ❓");
        });
    }
    return true;
}

void DeskWander::doTrick(std::string_view name)
{
    EyesModel& model = m_life.model;
    // Counts as activity, which puts off the idle yawn in soloTurn.
    m_activeMs = m_life.now();
    if (name == "spin") {
        m_flourishes.startSpin();
        model.trigger(EyeGesture::happy);
    } else if (name == "hop") {
        hopInPlace();
        model.trigger(EyeGesture::sparkleExcited);
    } else if (name == "wiggle") {
        m_flourishes.startWiggle();
        model.trigger(EyeGesture::giggle);
    } else if (name == "flip") {
        m_flourishes.startFlip();
        model.trigger(EyeGesture::smug);
    } else if (name == "wave") {
        model.trigger(EyeGesture::wave);
    }
    m_life.desk.repace();
}

void DeskWander::praiseTrick()
{
    // tricksFor is not called here, so a touch before the tricks are loaded reads no file.
    if (!m_tricks)
        return;
    const std::int64_t now = m_life.now();
    const std::optional<TrickResult> praised = m_tricks->praise(now, PetMemory::localDay(now));
    if (!praised)
        return;
    saveTricks();
    m_life.desk.after(praiseDelayMs, [this, learned = praised->flag, trick = praised->trick] {
        EyesModel& model = m_life.model;
        if (learned) {
            // The mind hears of the learned tricks here, after the delay, and both it and the
            // tricks must still be there.
            if (m_life.mind && m_tricks)
                m_life.mind->setLearned(m_tricks->learned);
            model.trigger(EyeGesture::party);
            model.sayLine("🎓 " + std::string(trickEmoji(trick)) + " 🎉", true);
            m_life.desk.sound("milestone");
        } else {
            model.trigger(EyeGesture::loveStruck);
        }
        m_life.desk.repace();
    });
}

}

/*
 * Passes the behaviours' everyday questions (time, chance, roaming, habits, size, temper) on to
 * the desk or the mind at each call, so no answer is cached here.
 */
#include "pet/desk/life/desk_life.h"

#include "pet/desk/life/behaviour_desk.h"
#include "pet/desk/motion/roam.h"
#include "pet/mind/temper_store.h"

namespace pemmo {

std::int64_t DeskLife::now() const
{
    return desk.nowMs();
}

double DeskLife::draw() const
{
    return desk.random();
}

Roam& DeskLife::roam() const
{
    return desk.roam();
}

KeptHabits& DeskLife::habits() const
{
    return desk.habits();
}

double DeskLife::size() const
{
    return desk.roam().room.size;
}

const Temper* DeskLife::temper() const
{
    return mind && mind->isLoaded() ? &mind->temper() : nullptr;
}

}

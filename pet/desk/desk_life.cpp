/*
 * Gives the desk's behaviours short access to the shared clock, chance, temper and timers.
 */
#include "pet/desk/desk_life.h"

#include "pet/desk/pet_stage.h"
#include "pet/face/eyes_model.h"
#include "pet/mind/temper_store.h"
#include "toolkit/clock.h"
#include "toolkit/one_shot_timers.h"
#include "toolkit/random.h"

namespace pemmo {

std::int64_t DeskLife::now() const
{
    return clock.nowMs();
}

double DeskLife::draw()
{
    return random.nextDouble();
}

double DeskLife::size() const
{
    return stage.size();
}

const Temper* DeskLife::temper() const
{
    return mind && mind->isLoaded() ? &mind->temper() : nullptr;
}

bool DeskLife::flourishAllowed()
{
    // Drawn before the budget is asked, so a refusal uses up one random number too.
    const double roll = draw();
    return model.interrupts().take(now(), interruptWeight::flourish, roll, model.calm());
}

void DeskLife::after(std::int64_t ms, std::function<void()> work)
{
    // The callback keeps its own weak pointer, so it can check the pet without touching this
    // object.
    timers.after(ms, [alive = alive, work = std::move(work)] {
        if (alive.lock())
            work();
    });
}

}

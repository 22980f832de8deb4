#pragma once

#include "pet/core/want.h"

#include <cstdint>
#include <optional>

namespace pemmo {

struct Temper;
struct PetMemory;

namespace want {

// What the pet asks for now, if anything: rest when tired, quiet at night,
// attention after 90 untouched minutes, play when lively and mischievous; never
// within 45 minutes of a met wish (8 hours overnight).
std::optional<Want> wantFor(const Temper& temper, std::int64_t ms, bool night);
// The day's ask budget from the last week's asks and granted wishes: 3 until there
// are 3 asks, then 1 to 4 by the share granted.
int asksPerDay(std::int64_t asked, std::int64_t granted);
// Whether the budget of the local day of ms still allows an ask.
bool mayAsk(const PetMemory& memory, std::int64_t ms);

}

}

/*
 * Keeps the deadlines that decide whether a pet is awake, settling or annoyed, and picks gestures
 * from them. Handling events push the deadlines forward, and the queries compare them with the
 * time passed in. Reactions and habits are meant to be polled, since both change state when they
 * fire: a beat counter stops a reaction from repeating, and a next-due time spaces the habits. The
 * state can be written to JSON and read back.
 */
#include "pet/mind/pet_brain.h"

#include "toolkit/json_read.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pemmo {

namespace {

constexpr std::int64_t settleMs = 60'000;

// A duration that cannot be rounded to an integer counts as 0, which leaves the deadline at the
// current time.
std::int64_t roundedMs(double ms)
{
    return roundToInt(ms).value_or(0);
}

}

void PetBrain::rouse(std::int64_t ms, const PetProfile& profile, bool isTired, bool rough)
{
    updatedAt = ms;
    // Tiredness carries over while the previous settling period is still running, so a rouse in
    // the middle of it does not make the pet fresh.
    tired = isTired || (ms < settleUntil && tired);
    // The later deadline wins, so a short rouse never cuts a longer waking period.
    awakeUntil = std::max(awakeUntil, ms + roundedMs(profile.awakeSeconds * 1000.0));
    settleUntil = awakeUntil + settleMs;
    if (rough) {
        // The scale turns seconds into milliseconds and adds half again when the pet is already
        // annoyed: 4 seconds become 6,000 ms instead of 4,000.
        const double scale = ms < annoyedUntil ? 1500.0 : 1000.0;
        annoyedUntil = std::max(annoyedUntil, ms + roundedMs(profile.annoySeconds * scale));
        reactionAt = ms;
        beat = 0;
    }
}

void PetBrain::touch(std::int64_t ms, bool isTired)
{
    updatedAt = ms;
    // A held or waking pet stays awake for at least 30 more seconds. Its tired flag is left as it
    // was.
    if (held || ms < awakeUntil) {
        awakeUntil = std::max(awakeUntil, ms + 30'000);
        settleUntil = awakeUntil + settleMs;
        return;
    }
    // For a pet past its waking time that is not tired, clearing the flag also ends any settling,
    // while the deadlines stay put.
    tired = isTired;
    if (isTired) {
        // A touched sleeper only stirs and settles again.
        awakeUntil = ms;
        settleUntil = ms + 45'000;
    }
}

void PetBrain::fling(std::int64_t ms, const PetProfile& profile, bool isTired, double strength)
{
    held = false;
    lastFling = ms;
    rouse(ms, profile, isTired, strength >= 0.65);
}

bool PetBrain::impact(std::int64_t ms, const PetProfile& profile, bool isTired, double strength)
{
    // Written as a negation so that a NaN strength is refused along with weak impacts.
    if (!(strength >= 0.18))
        return false;
    // Ignored impacts do not move lastImpact, so steady rattling still counts about every 1.2
    // seconds instead of being muted for as long as it lasts.
    if (lastImpact != 0 && ms - lastImpact <= 1'199)
        return false;
    lastImpact = ms;
    // An impact soon after a throw that annoyed the pet does not prolong the annoyance.
    if (ms - lastFling > 5'999 || reactionAt == 0 || ms >= annoyedUntil)
        rouse(ms, profile, isTired, true);
    return true;
}

bool PetBrain::settling(std::int64_t ms) const
{
    return !held && ms >= awakeUntil && tired && ms < settleUntil;
}

double PetBrain::irritation(std::int64_t ms) const
{
    // Full until 6 seconds before the annoyance ends, then falling evenly: 3 seconds left give
    // 0.5.
    return clampTo(static_cast<double>(annoyedUntil - ms) / 6'000.0, 0.0, 1.0);
}

double PetBrain::drowsiness(std::int64_t ms) const
{
    if (!settling(ms))
        return 0.0;
    const double span = static_cast<double>(std::max<std::int64_t>(1, settleUntil - awakeUntil));
    // Rises from 0 to 1 across the settling period. After a rouse that is 60 seconds, so 15
    // seconds in gives 0.25.
    return clampTo(static_cast<double>(ms - awakeUntil) / span, 0.0, 1.0);
}

std::optional<EyeGesture> PetBrain::reaction(std::int64_t ms)
{
    if (held)
        return std::nullopt;
    if (irritation(ms) > 0) {
        if (beat == 0 && ms - reactionAt > 1'799) {
            beat = 1;
            return EyeGesture::sideEye;
        }
        if (beat == 1 && ms - reactionAt > 9'999) {
            beat = 2;
            return EyeGesture::grumpy;
        }
    }
    // Beat 3 blocks further yawns until a rough rouse sets the beat back to 0.
    if (settling(ms) && beat != 3) {
        beat = 3;
        return EyeGesture::yawn;
    }
    return {};
}

bool PetBrain::habitDue(std::int64_t ms, const PetProfile& profile, double r)
{
    const double rate = profile.rate > 0 ? profile.rate : 1.0;
    // The first call only sets a due time, so a fresh brain does not play a habit at once.
    if (nextHabit == 0) {
        nextHabit = ms + roundedMs(45'000.0 / rate);
        return false;
    }
    if (ms >= nextHabit && !held && !settling(ms) && irritation(ms) <= 0) {
        // At rate 1 the next gap runs from 48 seconds for r = 0 to 144 seconds for r = 1. A habit
        // blocked by holding, settling or annoyance stays due and fires on the first free call.
        nextHabit = ms + roundedMs(60'000.0 / rate * (0.8 + 1.6 * r));
        return true;
    }
    return false;
}

EyeGesture PetBrain::habitGesture(Temperament temperament, double r)
{
    using G = EyeGesture;
    using List = std::array<EyeGesture, 4>;
    const List list = [temperament]() -> List {
        switch (temperament) {
        case Temperament::playful: return { G::laugh, G::giggle, G::winkLeft, G::happy };
        case Temperament::proud: return { G::sideEye, G::smug, G::regal, G::coolShades };
        case Temperament::sleepy: return { G::yawn, G::content, G::yawn, G::content };
        case Temperament::curious: return { G::peek, G::curious, G::dartLeft, G::thinking };
        case Temperament::gentle:
        case Temperament::affectionate:
        case Temperament::calm:
        case Temperament::friendly:
        case Temperament::dreamy:
            return { G::winkLeft, G::winkRight, G::content, G::happy };
        }
        return { G::winkLeft, G::winkRight, G::content, G::happy };
    }();
    if (!(r >= 0.5))
        return list[0];
    // The upper half of r is split evenly over the last three gestures, so the first comes half
    // the time and the others a sixth each. r = 0.7 gives floor(1.2) = 1 and index 2; the clamp
    // keeps r = 1 at index 3.
    const int index = 1 + clampTo(static_cast<int>(std::floor((r - 0.5) / 0.5 * 3.0)), 0, 2);
    return list[static_cast<std::size_t>(index)];
}

std::string PetBrain::toJson() const
{
    jsonread::Json map = jsonread::Json::object();
    map["updatedAt"] = updatedAt;
    map["awakeUntil"] = awakeUntil;
    map["settleUntil"] = settleUntil;
    map["annoyedUntil"] = annoyedUntil;
    map["reactionAt"] = reactionAt;
    map["lastImpact"] = lastImpact;
    map["lastFling"] = lastFling;
    map["nextHabit"] = nextHabit;
    map["beat"] = beat;
    map["tired"] = tired;
    return map.dump();
}

PetBrain PetBrain::fromJson(std::string_view text)
{
    PetBrain brain;
    const auto parsed = jsonread::parse(text);
    if (!parsed || !parsed->is_object())
        return brain;
    const jsonread::Json& map = *parsed;
    brain.updatedAt = jsonread::intOr(map, "updatedAt", 0);
    brain.awakeUntil = jsonread::intOr(map, "awakeUntil", 0);
    brain.settleUntil = jsonread::intOr(map, "settleUntil", 0);
    brain.annoyedUntil = jsonread::intOr(map, "annoyedUntil", 0);
    brain.reactionAt = jsonread::intOr(map, "reactionAt", 0);
    brain.lastImpact = jsonread::intOr(map, "lastImpact", 0);
    brain.lastFling = jsonread::intOr(map, "lastFling", 0);
    brain.nextHabit = jsonread::intOr(map, "nextHabit", 0);
    // Clamped to the four known beats, because a stored value outside them would match no step of
    // the reactions.
    brain.beat = static_cast<int>(clampTo<std::int64_t>(jsonread::intOr(map, "beat", 0), 0, 3));
    const jsonread::Json* tired = jsonread::member(map, "tired");
    brain.tired = tired && tired->is_boolean() && tired->get<bool>();
    return brain;
}

}

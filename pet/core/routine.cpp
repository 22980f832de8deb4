/*
 * Holds two fixed tables of gesture sequences and hands out read-only views of them. Each table is
 * a local static, built once by the first call and then kept, so the spans do not dangle while the
 * program runs.
 */
#include "pet/core/routine.h"

#include <array>

namespace pemmo {

// Built on first use, so that no other constant's initialisation can see them unbuilt.
std::span<const Routine> routines()
{
    using enum EyeGesture;
    // Each row has one gap fewer than it has gestures: "flustered" has two beats and the single
    // gap 0.18. The array size is written out, so a row too many fails to compile, while a row too
    // few leaves an unnamed, empty routine of weight 1 at the end.
    static const std::array<Routine, 12> everyday { {
        { "doubleTake", { glanceAway, wideSurprise, lockOn }, { 0.22, 0.14 }, 1.2, 0 },
        { "settle", { yawn, slowBlink, content }, { 0.35, 0.55 }, 1.1, 0 },
        { "windUp", { giggle, cheeky, zany }, { 0.22, 0.12 }, 1.0, 0 },
        { "noticeYou", { curious, lockOn, happy }, { 0.3, 0.22 }, 1.0, 0 },
        { "spooked", { scanSuspicious, startle, shiver }, { 0.18, 0.1 }, 0.8, 0 },
        { "showOff", { smug, winkLeft, sparkleExcited }, { 0.25, 0.18 }, 0.9, 0 },
        { "sulk", { bored, sideEye, sadDroop }, { 0.4, 0.5 }, 0.8, 0 },
        { "daydream", { glanceAway, dilateBreath, slowBlink }, { 0.7, 0.6 }, 0.9, 0 },
        { "thinkItThrough", { thinking, dartUp, nod }, { 0.35, 0.28 }, 0.9, 0 },
        { "flustered", { shocked, bashful }, { 0.18 }, 0.8, 0 },
        { "knowingLook", { lockOn, slowBlink, smug }, { 0.5, 0.4 }, 0.8, 30 },
        { "checksOnYou", { glanceAway, lockOn, content }, { 0.6, 0.45 }, 0.8, 60 },
    } };
    return everyday;
}

std::span<const Routine> rareRoutines()
{
    using enum EyeGesture;
    // A gesture may repeat within a row, and each repeat needs its own gap: "theZoomies" has six
    // beats and five gaps, 0.94 s of pauses in all.
    static const std::array<Routine, 7> rare { {
        { "noddingOff", { yawn, slowBlink, dilateBreath, slowBlink, slowBlink }, { 0.6, 1.1, 1.6, 2.2 }, 1.0, 0 },
        { "hiccups", { flinch, flinch, flinch, flinch, wideSurprise }, { 1.6, 1.4, 1.7, 0.9 }, 1.0, 0 },
        { "staresAtYou", { lockOn, lockOn, lockOn, glanceAway }, { 0.9, 1.2, 0.5 }, 1.0, 0 },
        { "theGiggles", { giggle, giggle, laugh, giggle, content }, { 0.5, 0.3, 0.25, 0.7 }, 1.0, 0 },
        { "bigStretch", { yawn, wideSurprise, dilateBreath, content }, { 0.4, 0.9, 1.3 }, 1.0, 0 },
        { "theZoomies", { dartLeft, dartRight, dartLeft, dartRight, dizzySpiral, wideSurprise },
            { 0.12, 0.1, 0.12, 0.2, 0.4 }, 1.0, 0 },
        { "oldFriend", { lockOn, slowBlink, lockOn, slowBlink, content }, { 1.2, 1.4, 1.0, 1.6 }, 1.0, 180 },
    } };
    return rare;
}

}

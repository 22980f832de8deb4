/*
 * Numbers and names the face's gestures, and tells the sleeping ones from the rest by index alone.
 * The enumeration, the two constants and the name table depend on one another's order and have to
 * change together. A gesture's position is its index, its row in the table and what decides
 * whether it counts as sleep.
 */
#pragma once

#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace pemmo {

// Everything the face can play. The index is fixed: keyframes and stored counts key
// on it. 0-60 are waking gestures, 61 the peekaboo cover, 62-83 sleep gestures.
// The name is the key wherever a gesture is stored or looked up by text.
enum class EyeGesture : std::uint8_t {
    blink, // 0
    doubleBlink,
    slowBlink,
    winkLeft,
    winkRight,
    squint,
    peek,
    yawn,
    dartLeft,
    dartRight,
    dartUp,
    glanceAway,
    rollEyes,
    crossEyed,
    scanSuspicious,
    lockOn,
    wideSurprise,
    dilateBreath,
    loveStruck,
    angryGlare,
    sadDroop,
    laugh,
    sparkleExcited,
    dizzySpiral,
    confused,
    shiver,
    sneeze,
    headShake,
    nod,
    wave,
    flinch,
    startle,
    beatBob,
    party,
    zany,
    pleading,
    coolShades,
    mindBlown,
    smitten,
    starryEyed,
    regal,
    bashful,
    scream,
    happy,
    giggle,
    cheeky,
    content,
    shocked,
    thinking,
    sideEye,
    bored,
    scared,
    grumpy,
    smug,
    curious,
    disgusted,
    shrug,
    tailFlick,
    walk,
    earTwitch,
    wish,
    // Last index before the sleep range, so isSleepGesture says false for it.
    hide, // 61
    snore, // 62
    snort,
    deepBreath,
    deepSigh,
    contentSigh,
    sleepShift,
    sleepStretch,
    curlUp,
    sleepTwitch,
    halfWake,
    remFlicker,
    mumble,
    dreamSmile,
    sleepGiggle,
    dreamFrown,
    sniffle,
    whimper,
    paddle,
    chew,
    lipSmack,
    dreamFly,
    nuzzle, // 83
};

// One past the last index, nuzzle's 83. It also sizes the name table: a name too many does not
// compile, while one too few leaves an empty name at the end.
inline constexpr int eyeGestureCount = 84;
// Has to equal the index of snore; a gesture inserted above snore would shift the range without
// any compile error.
inline constexpr int firstSleepGesture = 62;

template<>
struct EnumNaming<EyeGesture> {
    static constexpr std::string_view typeName = "EyeGesture";
    // Matched to the enumeration by position only, so two swapped entries would still compile and
    // give both gestures the wrong key.
    static constexpr std::array<std::string_view, eyeGestureCount> names {
        "blink", "doubleBlink", "slowBlink", "winkLeft", "winkRight", "squint", "peek", "yawn",
        "dartLeft", "dartRight", "dartUp", "glanceAway", "rollEyes", "crossEyed", "scanSuspicious",
        "lockOn", "wideSurprise", "dilateBreath", "loveStruck", "angryGlare", "sadDroop", "laugh",
        "sparkleExcited", "dizzySpiral", "confused", "shiver", "sneeze", "headShake", "nod", "wave",
        "flinch", "startle", "beatBob", "party", "zany", "pleading", "coolShades", "mindBlown",
        "smitten", "starryEyed", "regal", "bashful", "scream", "happy", "giggle", "cheeky",
        "content", "shocked", "thinking", "sideEye", "bored", "scared", "grumpy", "smug", "curious",
        "disgusted", "shrug", "tailFlick", "walk", "earTwitch", "wish", "hide", "snore", "snort",
        "deepBreath", "deepSigh", "contentSigh", "sleepShift", "sleepStretch", "curlUp",
        "sleepTwitch", "halfWake", "remFlicker", "mumble", "dreamSmile", "sleepGiggle",
        "dreamFrown", "sniffle", "whimper", "paddle", "chew", "lipSmack", "dreamFly", "nuzzle",
    };
};

// True for 62 to 83: snore and nuzzle pass, hide at 61 does not. The upper bound turns away a
// number cast to the type that names no gesture, such as 84.
constexpr bool isSleepGesture(EyeGesture gesture)
{
    return static_cast<int>(gesture) >= firstSleepGesture && static_cast<int>(gesture) < eyeGestureCount;
}

}

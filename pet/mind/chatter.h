#pragma once

#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The emoji lines the pet says on the desktop: lines by topic, what to muse about,
// the line after a throw or a bump, lines about finds, news and friends, and when
// a line shows. Everything is pure; the caller passes every random draw (0..1).
namespace pemmo {

// What a remark is about.
enum class Topic : std::uint8_t {
    hello,
    morning,
    night,
    rain,
    snow,
    sun,
    music,
    dizzy,
    found,
    friend_, // "friend"
    bored,
    love,
    play,
    tired,
    thinking,
    dream,
    hungry,
    walk,
    proud,
    soon,
    scroll,
    leash,
    enough,
};

template<>
struct EnumNaming<Topic> {
    static constexpr std::string_view typeName = "Topic";
    static constexpr std::array<std::string_view, 23> names { "hello", "morning", "night", "rain", "snow", "sun",
        "music", "dizzy", "found", "friend", "bored", "love", "play", "tired", "thinking", "dream", "hungry", "walk",
        "proud", "soon", "scroll", "leash", "enough" };
};

// How a thrown pet feels when it lands.
enum class Landing : std::uint8_t { thrill, dizzy, sore, cross, scared, plead };

// The screen edge the pet hit.
enum class Wall : std::uint8_t { top, bottom, left, right };

// One throw, from the fling (or the first hit while airborne) until the pet settles.
struct Flight {
    double strength = 0; // launch strength, 0..1
    int bounces = 0;
    double hardest = 0; // strength of the hardest hit
    Wall hardestWall = Wall::bottom;
    bool reacted = false; // only a flight that reacted earns a landing line

    bool operator==(const Flight&) const = default;

    // A later hit of equal strength takes over the hardest wall.
    void bounce(Wall wall, double hitStrength);
};

// What the style's drawn body has.
struct BodyParts {
    bool arms = false;
    bool legs = false;
    bool bottom = false;

    bool operator==(const BodyParts&) const = default;
};

// A line on show and how long it has been.
struct Saying {
    std::string text;
    std::vector<std::string> glyphs;
    double age = 0; // seconds

    explicit Saying(std::string line);

    // Seconds on show: (glyphs - 1) x 0.32 + 2.8 + 0.45.
    double life() const;
    bool done() const { return age >= life(); }
};

// The moment's circumstances for an unprompted remark.
struct MusingFlags {
    bool dreaming = false;
    bool loving = false;
    bool cold = false;
    bool hot = false;
    bool lowBattery = false;
    bool mealtime = false;
    bool morning = false;
    bool music = false;
    bool night = false;
    bool rainy = false;
    bool snowy = false;
    bool sunny = false;
};

// How a throw went and how the pet feels, for the landing choice.
struct LandingInputs {
    int bounces = 0;
    int recentThrows = 1; // throws in the last 120 s, this one included
    double bond = 0;
    double strength = 0;
    double hardest = 0;
    double hurt = 0;
    double zest = 1;
    double warmth = 0;
};

namespace chatter {

inline constexpr std::string_view anyFriend = "👯";

// The line split at single spaces (empty pieces kept, as the split yields them).
std::vector<std::string> glyphsOf(std::string_view text);
// Seconds a line of n glyphs is on show.
double lineLife(int glyphs);
// The age at which a line of n glyphs begins to fade out.
double lineFadeAt(int glyphs);
// Fades in over 0.15 s and out over the last 0.45 s; 0 outside the line's life.
double bubbleAlpha(int glyphs, double age);

std::string_view phraseFor(Topic topic, double r);
std::span<const std::string_view> linesOf(Topic topic);
Topic musing(const MusingFlags& flags, double r);

Landing landingKind(const LandingInputs& inputs, double r);
// avoid: glyphs of the last landing lines, not to repeat when the pool allows.
std::string landingLine(const std::set<std::string, std::less<>>& avoid, const BodyParts& parts,
    const Flight& flight, Landing landing, std::span<const double, 6> draws);
// hits: edge hits in the last 12 s, this one included.
std::string impactLine(const BodyParts& parts, int hits, Wall wall, double strength, double r);
bool reactionSpeaks(std::int64_t sinceLastMs, double strength, double r);
// From the hit's normal (pointing away from the edge, y down); a diagonal counts as top or bottom.
Wall wallOf(double dx, double dy);

std::string foundLine(std::string_view glyph, double r);
// rare: a find of weight 1 or less.
std::string newsLine(std::string_view glyph, bool rare, double r);
std::string friendLine(std::string_view styleId, double r);
std::string_view styleEmoji(std::string_view styleId);

// Element floor(r x n) of a non-empty list, the index clamped into the list.
template<typename T>
const T& pick(std::span<const T> list, double r)
{
    const double scaled = r * static_cast<double>(list.size());
    std::size_t index = 0;
    if (scaled > 0)
        index = scaled >= static_cast<double>(list.size()) ? list.size() - 1 : static_cast<std::size_t>(scaled);
    return list[index];
}

}

}

/*
 * Turns a note's kind into what the pet shows and how it reacts, by searching small constant
 * tables from the top. Both lookups have a fallback, so a kind absent from the tables still gets
 * an emoji and a gesture.
 */
#include "pet/cloud/note_words.h"

#include "pet/mind/finds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pemmo::notes {

namespace {

struct Says {
    std::string_view kind;
    std::string_view line;
};

constexpr Says lines[] = {
    { "heart", "❤\uFE0F" },
    { "wave", "👋" },
    { "laugh", "😂" },
    { "yawn", "🥱" },
    { "cheer", "🎉" },
    { "hello", "🤝" },
    { "poke", "👉" },
    { "raspberry", "😝" },
    { "tickle", "🪶" },
    { "snowball", "❄\uFE0F" },
    { "boo", "👻" },
    { "rps", "✊✋✌\uFE0F" },
    { "potato", "🥔" },
    { "popped", "🥔💥" },
};

struct TeaseAnswer {
    std::string_view kind;
    std::array<EyeGesture, 3> gestures;
};

constexpr TeaseAnswer teaseAnswers[] = {
    { "poke", { EyeGesture::flinch, EyeGesture::grumpy, EyeGesture::sideEye } },
    { "raspberry", { EyeGesture::rollEyes, EyeGesture::disgusted, EyeGesture::smug } },
    { "tickle", { EyeGesture::giggle, EyeGesture::laugh, EyeGesture::bashful } },
    { "snowball", { EyeGesture::dizzySpiral, EyeGesture::shiver, EyeGesture::startle } },
    { "boo", { EyeGesture::startle, EyeGesture::scared, EyeGesture::wideSurprise } },
};

struct Answer {
    std::string_view kind;
    EyeGesture gesture;
};

// "hello" has no entry and so gets the fallback, happy.
constexpr Answer answers[] = {
    { "heart", EyeGesture::loveStruck },
    { "wave", EyeGesture::wave },
    { "laugh", EyeGesture::laugh },
    { "yawn", EyeGesture::yawn },
    { "cheer", EyeGesture::party },
    { "gift", EyeGesture::sparkleExcited },
    { "rps", EyeGesture::smug },
    { "potato", EyeGesture::shocked },
    { "popped", EyeGesture::laugh },
};

}

// `find` matters for a gift alone; for the other kinds it is ignored.
std::string says(std::string_view kind, std::string_view find)
{
    if (kind == "gift")
        return "🎁 " + std::string(findById(find).emoji);
    for (const Says& entry : lines) {
        if (entry.kind == kind)
            return std::string(entry.line);
    }
    return "🤝";
}

EyeGesture answer(std::string_view kind, double x)
{
    for (const TeaseAnswer& tease : teaseAnswers) {
        if (tease.kind == kind) {
            // x = 0.5 gives floor(1.5) = 1, the second gesture. An x of 1 would give 3 and is
            // clamped to 2, and NaN or infinity picks the first. The clamp comes before the cast,
            // since converting a negative or huge double to an index is undefined.
            const double scaled = std::isfinite(x) ? std::floor(x * 3) : 0.0;
            return tease.gestures[static_cast<std::size_t>(std::clamp(scaled, 0.0, 2.0))];
        }
    }
    for (const Answer& entry : answers) {
        if (entry.kind == kind)
            return entry.gesture;
    }
    return EyeGesture::happy;
}

}

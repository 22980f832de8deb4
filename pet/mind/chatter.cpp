/*
 * Builds the short emoji lines a pet says and decides what to say and when. musing picks a topic
 * from the pet's circumstances and phraseFor picks a line of it; for a thrown pet, Flight gathers
 * the bounces, landingKind weighs the mood and landingLine composes the line. impactLine and
 * reactionSpeaks serve single hits. Random draws come in from the caller and the free functions
 * keep no state, so equal inputs give equal lines. Saying splits a line into glyphs, and their
 * number sets how long it stays visible.
 */
#include "pet/mind/chatter.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// Seconds a line takes to fade out.
constexpr double lineFadeS = 0.45;

// The lines of each topic, in pick order.
constexpr std::array<std::string_view, 5> helloLines { "👋 😊", "👀 ✨ 😄", "🙌 🥳", "👋 💕", "😮 👋 😁" };
constexpr std::array<std::string_view, 5> morningLines { "☀️ 👋 😊", "🥱 ☕", "🌅 ✨ 🙂", "😪 ➡️ 😃", "🐓 ❗ 😆" };
constexpr std::array<std::string_view, 5> nightLines { "🌙 ✨ 😌", "🥱 🛌", "🌛 💤 ❓", "🦉 👀", "🌌 😴" };
constexpr std::array<std::string_view, 5> rainLines { "🌧️ ☔ 😕", "💧 💧 🙈", "☔ 😌 🎶", "🌧️ ➡️ 🌈 ❓", "🐸 😄" };
constexpr std::array<std::string_view, 4> snowLines { "❄️ ⛄ 😍", "🥶 🧣", "❄️ ❄️ 😆", "☃️ ❓" };
constexpr std::array<std::string_view, 4> sunLines { "☀️ 😎", "🥵 💦", "🌞 🌻 😊", "😎 🏖️ ❓" };
constexpr std::array<std::string_view, 5> musicLines { "🎶 💃", "🎧 🔥", "🕺 🎵 😆", "🎵 😌 💭", "🥁 🎸 🤘" };
constexpr std::array<std::string_view, 5> dizzyLines { "😵‍💫", "💫 😵 💫", "🤕 ❗", "😤 👊", "🙃 🌀" };
constexpr std::array<std::string_view, 5> foundLines { "🎁 👉 😊", "👀 ✨ 🤲", "🌿 ❓ 😄", "🪨 ✨ 😁", "🤩 🎉" };
constexpr std::array<std::string_view, 5> friendLines { "👋 🥳", "👯 ✨", "😄 🤝 😄", "💕 👋", "🎉 😆 🎉" };
constexpr std::array<std::string_view, 5> boredLines { "😐 ⏳", "🙄 🥱", "👉 👈 🥺", "📱 ❓ 👀", "🫠" };
constexpr std::array<std::string_view, 5> loveLines { "🥰 💕", "🫶 😊", "💖 👉 🫵", "🤗 ❤️", "😊 💞" };
constexpr std::array<std::string_view, 5> playLines { "🎾 ❓ 😆", "⚽ 🙌", "🎲 😜", "🫳 🧸 ❓", "🏃 💨 😝" };
constexpr std::array<std::string_view, 4> tiredLines { "😴 💤", "🥱 🛏️", "🪫 😪", "😩 💤 🙏" };
constexpr std::array<std::string_view, 8> thinkingLines { "🤔 💭", "🤔 🍕 ❓", "🦋 ✨", "🌈 🤔", "🐟 🫧 😮", "🍩 😋", "🤔 🌍 ❓", "🐱 ❓ 🐶" };
constexpr std::array<std::string_view, 5> dreamLines { "💭 🐑 🐑", "💭 🍰 😋", "💭 🌈 🦄", "💭 🏝️", "💭 ⭐ ⭐" };
constexpr std::array<std::string_view, 4> hungryLines { "🍪 ❓ 🥺", "😋 🍓", "🍕 👉 👈", "🥐 ❓" };
constexpr std::array<std::string_view, 4> walkLines { "🚶 💨 👍", "🏃 😮 ❗", "👟 👟 😊", "🌳 🚶 ☀️" };
constexpr std::array<std::string_view, 4> proudLines { "😤 ✨", "💪 😎", "🏆 😁", "🌟 👉 😊" };
constexpr std::array<std::string_view, 5> soonLines { "⏰ 📅 ❗", "👀 ⏰ 👉", "📅 🏃 💨", "⏳ 📅 😮", "🔔 📅 🙂" };
constexpr std::array<std::string_view, 6> scrollLines { "📱 😵‍💫", "👀 📱 ⏳", "🥱 📱 🛑", "📱 ➡️ 🌳 ❓", "🙈 📱", "⏳ ⏳ 😩" };
// The first half mopes; the second half, said when the desk asks for the whole range, pleads.
constexpr std::array<std::string_view, 10> leashLines { "🥺 🔗", "😢 🦮", "🔗 ❓ 😕", "👀 🌍 🔗", "😤 🔗 💪",
    "🙏 🔓", "👉 🌳 🥺", "😾 🔗", "🐾 🐾 ❓", "🔗 😩" };
// Said when the pet is shooed off a feed for the user's sake.
constexpr std::array<std::string_view, 6> enoughLines { "📱 🛑 🙅", "🙈 📱 👋", "✋ 📱 😤", "🌳 👉 🏃", "🛑 ⏳ 😮",
    "👋 📱 ✨" };

// linesOf indexes this table with the numeric value of a Topic, so the order here must follow that
// of the enum, and a new topic needs its entry at the matching place.
constexpr std::array<std::span<const std::string_view>, 23> topicLines { helloLines, morningLines, nightLines,
    rainLines, snowLines, sunLines, musicLines, dizzyLines, foundLines, friendLines, boredLines, loveLines, playLines,
    tiredLines, thinkingLines, dreamLines, hungryLines, walkLines, proudLines, soonLines, scrollLines, leashLines,
    enoughLines };

// thinking is listed twice to double its share. The count of eight is also written into the
// arithmetic at the end of musing, so the two must change together.
constexpr std::array<Topic, 8> idleTopics { Topic::thinking, Topic::thinking, Topic::play, Topic::bored,
    Topic::hungry, Topic::walk, Topic::proud, Topic::tired };

struct StyleEmoji {
    std::string_view id;
    std::string_view emoji;
};

// Ids must not end in a digit, because styleEmoji strips trailing digits before it searches and
// would never match such an entry.
constexpr std::array<StyleEmoji, 34> styleEmojis { {
    { "boo", "👻" },
    { "valentine", "💗" },
    { "dino", "🦖" },
    { "chick", "🐤" },
    { "onigiri", "🍙" },
    { "marmalade", "🐱" },
    { "droplet", "💧" },
    { "twinkle", "⭐" },
    { "puff", "☁️" },
    { "toast", "🍞" },
    { "gem", "💎" },
    { "pine", "🎄" },
    { "bumble", "🐝" },
    { "crescent", "🌙" },
    { "mallow", "🍬" },
    { "peanut", "🥜" },
    { "leaf", "🍃" },
    { "aubergine", "🍆" },
    { "cactus", "🌵" },
    { "saucer", "🛸" },
    { "frogling", "🐸" },
    { "cat_eye", "🐱" },
    { "galaxy", "🌌" },
    { "lantern", "🏮" },
    { "orchid", "🌸" },
    { "tangerine", "🍊" },
    { "slimeling", "🟢" },
    { "sprout", "🌱" },
    { "cocoa", "🍫" },
    { "spectre", "👻" },
    { "pip", "🍉" },
    { "slink", "🐈" },
    { "speck", "🔵" },
    { "nutmeg", "🌰" },
} };

using Pool = std::vector<std::string_view>;

// The glyphs that say where the pet hit, from its body.
Pool whereGlyphs(Wall wall, const BodyParts& parts)
{
    Pool where;
    switch (wall) {
    case Wall::top:
        return { "🤕", "💫" };
    case Wall::bottom:
        // Body parts only add choices; the face pushed last keeps the pool from being empty for a
        // pet without legs or bottom.
        if (parts.legs)
            where.push_back("🦵");
        if (parts.bottom)
            where.push_back("🍑");
        where.push_back("🫠");
        return where;
    case Wall::left:
    case Wall::right:
        if (parts.arms)
            where.push_back("💪");
        where.push_back("🫨");
        return where;
    }
    return where;
}

// Gives one pool for each of the three places in a line. A blank entry means that nothing is said
// in that place, and repeating it makes silence likelier: two of the four entries in the third
// pool for sore are blank.
std::array<Pool, 3> landingPools(Landing landing, const Pool& where)
{
    switch (landing) {
    case Landing::thrill:
        return { Pool { "🎢", "🚀", "🤸", "🛝", "🪁", "🏄" }, Pool { "😆", "🥳", "🤩", "😁", "😝", "😄" },
            Pool { "✨", "🔁", "☝️", "🙌", "" } };
    case Landing::dizzy: {
        Pool third = where;
        third.insert(third.end(), { "🫠", "" });
        return { Pool { "😵‍💫", "🥴", "😵" }, Pool { "🌀", "💫", "⭐", "🌟" }, third };
    }
    case Landing::sore:
        return { where, Pool { "😣", "😖", "😫", "🥺", "😬" }, Pool { "🩹", "💥", "", "" } };
    case Landing::cross:
        return { Pool { "😤", "😠", "😾", "🙄", "😒" }, Pool { "🛑", "✋", "🙅", "💢" }, Pool { "😑", "", "" } };
    case Landing::scared:
        return { Pool { "😱", "🙀", "😨", "😰" }, Pool { "💨", "❗", "💦", "🫣" }, Pool { "", "" } };
    case Landing::plead:
        return { Pool { "🥺", "😭" }, Pool { "🙏", "💧", "🥺" }, Pool { "🛑", "", "" } };
    }
    return {};
}

// One glyph of a pool, preferring those not said in the last lines.
std::string_view fresh(const Pool& pool, const std::set<std::string, std::less<>>& avoid, double r)
{
    Pool left;
    for (const std::string_view glyph : pool) {
        if (!avoid.contains(glyph))
            left.push_back(glyph);
    }
    // If every glyph was said recently the whole pool is used again, so a repeat is preferred to
    // nothing. The returned view points at a literal and not into the local list, so it outlives
    // this function.
    const Pool& from = left.empty() ? pool : left;
    return chatter::pick(std::span<const std::string_view>(from), r);
}

std::string joined(std::span<const std::string_view> glyphs)
{
    std::string line;
    for (const std::string_view glyph : glyphs) {
        if (!line.empty())
            line += ' ';
        line += glyph;
    }
    return line;
}

std::string concat(std::initializer_list<std::string_view> pieces)
{
    std::string line;
    for (const std::string_view piece : pieces)
        line += piece;
    return line;
}

}

void Flight::bounce(Wall wall, double hitStrength)
{
    ++bounces;
    // On a tie the later hit wins, so hardestWall names the last of several equally hard ones.
    if (hitStrength >= hardest) {
        hardest = hitStrength;
        hardestWall = wall;
    }
}

Saying::Saying(std::string line)
    : text(std::move(line))
    , glyphs(chatter::glyphsOf(text))
{
}

double Saying::life() const
{
    return chatter::lineLife(static_cast<int>(glyphs.size()));
}

namespace chatter {

// Splits at each single space, so "👋 😊" gives two glyphs. Empty text gives one empty glyph rather
// than none, and a doubled space leaves an empty glyph between its neighbours.
std::vector<std::string> glyphsOf(std::string_view text)
{
    std::vector<std::string> glyphs;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        glyphs.emplace_back(text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos)
            return glyphs;
        start = space + 1;
    }
}

double lineLife(int glyphs)
{
    return lineFadeAt(glyphs) + lineFadeS;
}

double lineFadeAt(int glyphs)
{
    // Each further glyph adds 0.32 s: one glyph starts to fade at 2.8 s, three at 3.44 s, and
    // those three are gone at 3.89 s.
    return (glyphs - 1) * 0.32 + 2.8;
}

double bubbleAlpha(int glyphs, double age)
{
    const double life = lineLife(glyphs);
    // Written as a negated comparison so that a NaN age also counts as invisible.
    if (!(age >= 0) || age >= life)
        return 0;
    // The smaller of the two ramps wins: 0.15 s in at the start, 0.45 s out at the end. Two glyphs
    // live 3.57 s, so at 3.345 s the alpha is 0.225 / 0.45 = 0.5.
    return std::min(clampTo(age / 0.15, 0.0, 1.0), clampTo((life - age) / lineFadeS, 0.0, 1.0));
}

std::span<const std::string_view> linesOf(Topic topic)
{
    // There is no range check, so the topic must be one of the enum's real values.
    return topicLines[static_cast<std::size_t>(topic)];
}

std::string_view phraseFor(Topic topic, double r)
{
    return pick(linesOf(topic), r);
}

Topic musing(const MusingFlags& f, double r)
{
    // The order of these tests is their priority, and they share one r, so a test sees only the
    // draws that earlier ones let through. With music on, for example, r below 0.6 never gets as
    // far as the weather. Love looks at the top end of the range instead, where the low thresholds
    // above do not use up its draws.
    if (f.dreaming)
        return Topic::dream;
    if (f.lowBattery && r < 0.5)
        return Topic::tired;
    if (f.music && r < 0.6)
        return Topic::music;
    if (f.cold && r < 0.4)
        return Topic::snow;
    if (f.hot && r < 0.4)
        return Topic::sun;
    if (f.mealtime && r < 0.35)
        return Topic::hungry;
    if (f.rainy && r < 0.45)
        return Topic::rain;
    if (f.snowy && r < 0.45)
        return Topic::snow;
    if (f.sunny && r < 0.2)
        return Topic::sun;
    if (f.night && r < 0.35)
        return Topic::night;
    if (f.morning && r < 0.2)
        return Topic::morning;
    if (f.loving && r > 0.85)
        return Topic::love;
    // Rounds r down to an eighth before the pick, and the clamp keeps r = 1 on the last step: 0.7
    // becomes 5 / 8, and 1 becomes 7 / 8.
    return pick(std::span<const Topic>(idleTopics), clampTo(std::floor(8 * r), 0.0, 7.0) / 8.0);
}

Landing landingKind(const LandingInputs& in, double r)
{
    const double b = clampTo(in.bounces, 0, 5);
    const double bond = clampTo(in.bond, 0.0, 1.0);
    const int n = in.recentThrows;
    // One weight for each Landing, in the enum's numeric order, since the loop below casts the
    // index back. Fondness and gentle hits raise the first, bounces the second, hard hits and hurt
    // the third. Repeated throws feed the fourth and, from the fourth throw on, the last, which is
    // 0 before that.
    const std::array<double, 6> weights {
        in.zest * (in.warmth + 0.4 + bond) * (1 - 0.6 * in.hardest) * (b > 2 ? 0.6 : 1.0) * (n > 2 ? 0.4 : 1.0),
        0.35 * b + 0.25 + 0.4 * in.strength,
        1.4 * in.hardest * (in.hurt + 0.6),
        0.45 * std::max(n - 1, 0) + 0.1 + 0.6 * in.hurt,
        0.9 * in.strength * (1 - bond),
        n < 4 ? 0.0 : 0.3 * (n - 3) + in.hurt,
    };
    double total = 0;
    for (const double w : weights)
        total += w;
    // Walks along the weights laid end to end until the draw is used up. Weights 0.5, 0.8 and 0.7
    // with r 0.5 start at 1.0; the first leaves 0.5, the second goes below zero and is chosen.
    double x = r * total;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        x -= weights[i];
        // The strict comparison keeps a weight of 0 from being chosen, even when r is 0.
        if (x < 0)
            return static_cast<Landing>(i);
    }
    // Reached when the draw is not used up, as with r = 1 or through rounding.
    return Landing::dizzy;
}

std::string landingLine(const std::set<std::string, std::less<>>& avoid, const BodyParts& parts,
    const Flight& flight, Landing landing, std::span<const double, 6> draws)
{
    // The first three draws choose the glyphs, the next two decide how many are said and the last
    // one their order. Glyphs are chosen even if they are then left out, so each draw keeps its
    // role.
    const auto pools = landingPools(landing, whereGlyphs(flight.hardestWall, parts));
    const std::string_view g1 = fresh(pools[0], avoid, draws[0]);
    const std::string_view g2 = fresh(pools[1], avoid, draws[1]);
    const std::string_view g3 = fresh(pools[2], avoid, draws[2]);
    // Harder and bouncier flights get longer lines. Strength 0.5 with 2 bounces gives 0.2 + 0.3 +
    // 0.3 = 0.8, so the second glyph needs a draw below 0.8 and the third one below 0.55.
    const double x = 0.4 * flight.strength + 0.3 + 0.15 * clampTo(flight.bounces, 0, 3);
    std::vector<std::string_view> glyphs { g1 };
    if (x > draws[3])
        glyphs.push_back(g2);
    if (draws[4] < x - 0.25)
        glyphs.push_back(g3);
    // Blank picks are removed here so that they leave no stray space in the joined line.
    std::erase(glyphs, std::string_view {});
    if (glyphs.empty())
        glyphs.push_back(g2);
    if (draws[5] < 0.2)
        std::reverse(glyphs.begin(), glyphs.end());
    return joined(glyphs);
}

std::string impactLine(const BodyParts& parts, int hits, Wall wall, double strength, double r)
{
    constexpr std::array<std::string_view, 3> topGlyphs { "🤕", "💫", "🌟" };
    std::string_view place;
    switch (wall) {
    case Wall::top:
        place = pick(std::span<const std::string_view>(topGlyphs), r);
        break;
    case Wall::bottom:
        place = parts.legs ? "🦵" : parts.bottom ? "🍑" : "🫠";
        break;
    case Wall::left:
    case Wall::right:
        place = parts.arms ? "💪" : "🫨";
        break;
    }
    // The sign and the face have different upper limits: strength 0.9 still shows 💥 but already
    // takes a face from the hardest set.
    const std::string_view sign = strength >= 0.95 ? "🚑" : strength < 0.6 ? "💨" : "💥";
    // Repeated hits outrank strength: from the third on, neither the sign nor a drawn face is
    // used, and the line turns from anger to pleading after that.
    if (hits > 3)
        return concat({ place, " 😭 🙏" });
    if (hits == 3)
        return concat({ place, " 🛑 😤" });
    if (hits == 2)
        return concat({ place, " ", sign, " 😠" });
    constexpr std::array<std::string_view, 3> hardFaces { "😵", "😵‍💫", "🤯" };
    constexpr std::array<std::string_view, 3> lightFaces { "😬", "😮", "🙃" };
    constexpr std::array<std::string_view, 3> soreFaces { "😣", "😖", "😫" };
    const auto& faces = strength >= 0.85 ? hardFaces : strength < 0.6 ? lightFaces : soreFaces;
    return concat({ place, " ", sign, " ", pick(std::span<const std::string_view>(faces), r) });
}

bool reactionSpeaks(std::int64_t sinceLastMs, double strength, double r)
{
    // Nothing is said within the first four seconds after the last line, however hard the hit.
    if (sinceLastMs <= 3999)
        return false;
    if (strength >= 0.85)
        return true;
    // Hits below 0.85 stay silent until 15 s have passed and then speak by chance: strength 0.5
    // gives 0.15 + 0.2 = 0.35.
    if (sinceLastMs > 14'999)
        return r < 0.15 + 0.4 * clampTo(strength, 0.0, 1.0);
    return false;
}

Wall wallOf(double dx, double dy)
{
    // The larger component decides, and a tie counts as vertical: (3, -3) gives bottom, as does
    // (0, 0).
    if (std::abs(dy) >= std::abs(dx))
        return dy > 0 ? Wall::top : Wall::bottom;
    return dx > 0 ? Wall::left : Wall::right;
}

std::string foundLine(std::string_view g, double r)
{
    // The forms own their text and end with this call, so the result has to be a string of its own
    // and not a view.
    const std::array<std::string, 5> forms { concat({ g, " 👉 😊" }), concat({ "👀 ✨ ", g }),
        concat({ "🤲 ", g, " 😄" }), concat({ g, " ✨ 😁" }), concat({ "🤩 ", g, " 🎉" }) };
    return pick(std::span<const std::string>(forms), r);
}

std::string newsLine(std::string_view g, bool rare, double r)
{
    if (rare) {
        const std::array<std::string, 4> forms { concat({ "😱 ", g, " ✨" }), concat({ "🤩 ", g, " 💫" }),
            concat({ g, " ❗❗ 🥳" }), concat({ "👀 ", g, " 😍 ✨" }) };
        return pick(std::span<const std::string>(forms), r);
    }
    const std::array<std::string, 4> forms { concat({ "👀 ", g, " ❓ 😃" }), concat({ g, " 🆕 🎉" }),
        concat({ "🤩 ", g, " ✨" }), concat({ "😮 ", g, " 😄" }) };
    return pick(std::span<const std::string>(forms), r);
}

std::string friendLine(std::string_view styleId, double r)
{
    const std::string_view e = styleEmoji(styleId);
    const std::array<std::string, 5> forms { concat({ "👋 ", e, " 🥳" }), concat({ e, " ✨ 😄" }),
        concat({ "😄 🤝 ", e }), concat({ "💕 👋 ", e }), concat({ "🎉 ", e, " 😆" }) };
    return pick(std::span<const std::string>(forms), r);
}

// "dino2" is looked up as "dino". An unknown id, or one made only of digits and so stripped to
// nothing, gets anyFriend.
std::string_view styleEmoji(std::string_view styleId)
{
    // Numbered variants of a style ("dino2") speak as the style.
    while (!styleId.empty() && styleId.back() >= '0' && styleId.back() <= '9')
        styleId.remove_suffix(1);
    for (const StyleEmoji& entry : styleEmojis) {
        if (entry.id == styleId)
            return entry.emoji;
    }
    return anyFriend;
}

}

}

/*
 * Decides whether a named sound event may play now, picks its recipe and sends the parts out as
 * sample files or synthesised PCM. tap() and gesture() choose an event name and go through
 * event(), which checks the limits, records the times and passes the parts to play(), the first at
 * once and later ones through the timers. The limits share the last-played, last-unprompted and
 * last-touched times, so times passed in by callers must be on the same scale as the clock. A book
 * and the sample hook must be set before event() plays anything.
 */
#include "pet/sound/sounds.h"

#include "pet/host_link/desk_channel.h"
#include "pet/sound/voice.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/clock.h"
#include "toolkit/enum_names.h"
#include "toolkit/hashes.h"
#include "toolkit/numbers.h"
#include "toolkit/one_shot_timers.h"
#include "toolkit/random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

struct CoolDown {
    std::string_view event;
    std::int64_t ms;
};

constexpr std::array<CoolDown, 16> coolDowns { {
    { "tap", 280 },
    { "poke", 1200 },
    { "stroke", 3500 },
    { "pickup", 800 },
    { "toss", 800 },
    { "fling", 800 },
    { "land", 250 },
    { "bonk", 250 },
    { "nap", 20000 },
    { "snore", 7000 },
    { "wake", 5000 },
    { "milestone", 5000 },
    { "say", 20000 },
    { "gift", 3000 },
    { "note", 3000 },
    { "found", 3000 },
} };
constexpr std::int64_t defaultCoolDownMs = 1500;

// Events the user caused need only a short space after any other sound.
constexpr std::array<std::string_view, 10> promptedEvents { "tap", "poke", "pickup", "stroke", "toss", "fling",
    "gift", "note", "milestone", "found" };
constexpr std::int64_t promptedSpacingMs = 700;
constexpr std::int64_t otherSpacingMs = 3000;

// Semitone offsets within one octave; babble() keeps its index within 0 to 4 to stay inside the
// table.
constexpr std::array<double, 5> pentatonic { 0, 2, 4, 7, 9 };

}

Sounds::Sounds(const Clock& clock, Random& random, OneShotTimers& timers)
    : m_clock(clock)
    , m_random(random)
    , m_timers(timers)
{
}

void Sounds::playThrough(DeskChannel& desk)
{
    m_sampleOut = [&desk](const std::string& file, double volume, double rate) {
        desk.playSound(PlaySound { .file = file, .volume = volume, .rate = rate });
    };
    m_pcmOut = [&desk](std::vector<float> samples, double volume) {
        desk.playPcm(PlayPcm { .pcm = std::move(samples), .volume = volume });
    };
}

bool Sounds::load(const AssetBundle& assets)
{
    // A book already present, also one from setBook(), is kept and the assets are not read again.
    if (m_book)
        return true;
    const auto index = assets.read(SoundBook::indexAsset);
    const auto recipes = assets.read(SoundBook::recipesAsset);
    if (!index || !recipes)
        return false;
    auto book = SoundBook::parse(std::string_view(index->constData(), static_cast<std::size_t>(index->size())),
        std::string_view(recipes->constData(), static_cast<std::size_t>(recipes->size())));
    if (!book)
        return false;
    m_book = std::move(book).value();
    return true;
}

void Sounds::setBook(SoundBook book)
{
    m_book = std::move(book);
}

std::int64_t Sounds::coolDownMs(std::string_view event)
{
    for (const CoolDown& entry : coolDowns) {
        if (entry.event == event)
            return entry.ms;
    }
    return defaultCoolDownMs;
}

double Sounds::baseVolume(std::string_view event)
{
    if (event == "stroke")
        return 0.38;
    if (event == "snore")
        return 0.22;
    if (event == "nap")
        return 0.35;
    if (event == "say")
        return 0.4;
    return 0.45;
}

// The hash makes the pitch fixed for a style: a remainder of 0 gives 0.92, 500 gives 1.0 and 999
// just under 1.08.
double Sounds::pitch(std::string_view styleId)
{
    return static_cast<double>(fnv1a32(styleId) % 1000u) / 1000.0 * 0.16 + 0.92;
}

double Sounds::uniform(double lo, double hi)
{
    return lo + (hi - lo) * m_random.nextDouble();
}

bool Sounds::event(std::string_view name, std::string_view styleId, bool allowed, bool hush,
    const EventOptions& options)
{
    // The negated comparison also turns away a NaN loudness, which loud <= 0.05 would let through.
    if (!m_book || !m_sampleOut || !allowed || hush || !(options.loud > 0.05))
        return false;
    const std::int64_t now = options.nowMs.value_or(m_clock.nowMs());

    const std::int64_t cool = options.gapMs.value_or(coolDownMs(name));
    const auto last = m_lastAt.find(name);
    if (now - (last == m_lastAt.end() ? 0 : last->second) < cool)
        return false;

    // This limit counts from the last sound of whatever event, on top of the event's own
    // cool-down. A tap 500 ms after the previous one has passed its 280 ms cool-down but is still
    // refused, as 500 is below 700.
    const bool prompted = std::find(promptedEvents.begin(), promptedEvents.end(), name) != promptedEvents.end();
    if (m_lastAnyAt && now - *m_lastAnyAt < (prompted ? promptedSpacingMs : otherSpacingMs))
        return false;

    // "say" counts as unprompted from 4000 ms after the last touch, or when there was none. It
    // shares its six-minute spacing with unprompted gestures through m_lastUnpromptedAt.
    const bool unprompted = name == "say" && (!m_touchedAt || now - *m_touchedAt >= promptWindowMs);
    if (unprompted && m_lastUnpromptedAt && now - *m_lastUnpromptedAt < unpromptedSpacingMs)
        return false;

    // The pick comes before the times are recorded, so an event with no playable recipe uses up no
    // cool-down.
    const auto parts = m_book->pick(name, styleId, m_random.nextDouble());
    if (!parts)
        return false;

    if (unprompted)
        m_lastUnpromptedAt = now;
    m_lastAt[std::string(name)] = now;
    m_lastAnyAt = now;

    // Loudness that passed the check above is raised to at least 0.3: a tap at 0.1 plays at 0.45 *
    // 0.3 = 0.135. Values over 1 add nothing.
    const double volume = baseVolume(name) * clampTo(options.loud, 0.3, 1.0);
    const std::string style(styleId);
    for (std::size_t k = 0; k < parts->size(); ++k) {
        const std::string& part = (*parts)[k];
        if (k == 0) {
            play(part, style, options.syllables, volume);
            continue;
        }
        // Part 1 starts after 180 ms and part 2 after 360 ms. The callback holds its own copies of
        // the part and style, since the recipe and the caller's view may be gone by then.
        m_timers.after(static_cast<std::int64_t>(k) * partSpacingMs,
            [this, part, style, syllables = options.syllables, volume] { play(part, style, syllables, volume); });
    }
    return true;
}

void Sounds::gesture(std::string_view gesture, std::string_view styleId, bool allowed, bool hush)
{
    if (!m_book)
        return;
    const auto entry = m_book->gestures.find(gesture);
    if (entry == m_book->gestures.end())
        return;
    const std::int64_t now = m_clock.nowMs();
    // A gesture within 4000 ms of a touch counts as a response to it and skips both the quiet list
    // and the six-minute spacing. The checks in event() still apply.
    const bool prompted = m_touchedAt && now - *m_touchedAt < promptWindowMs;
    if (!prompted) {
        if (m_book->quietGestures.contains(gesture))
            return;
        if (m_lastUnpromptedAt && now - *m_lastUnpromptedAt < unpromptedSpacingMs)
            return;
    }
    const std::string event = entry->second;
    // The 1500 ms gap replaces the event's own cool-down, even a long one such as 20000 ms for
    // "nap". Passing now makes both methods judge by the same instant.
    const bool played = this->event(event, styleId, allowed, hush, { .gapMs = 1500, .nowMs = now });
    // Recorded only after a sound was accepted, so a refused gesture does not start another six
    // minutes of silence.
    if (played && !prompted)
        m_lastUnpromptedAt = now;
}

void Sounds::tap(std::string_view styleId, bool allowed, bool hush)
{
    const std::int64_t now = m_clock.nowMs();
    // Set before event() runs and whatever it returns, so a tap that makes no sound still makes
    // the gestures after it prompted.
    m_touchedAt = now;
    m_taps.push_back(now);
    std::erase_if(m_taps, [now](std::int64_t at) { return now - at > tapWindowMs; });
    // Taps at 0, 900 and 1800 ms leave three times in the list, so the third is a "poke". The list
    // is not cleared then, and a fourth tap at 1900 ms is a "poke" too.
    event(m_taps.size() >= 3 ? "poke" : "tap", styleId, allowed, hush, { .nowMs = now });
}

void Sounds::touched(std::optional<std::int64_t> atMs)
{
    m_touchedAt = atMs.value_or(m_clock.nowMs());
}

void Sounds::play(const std::string& part, const std::string& styleId, int syllables, double volume)
{
    const SoundPart parsed = SoundPart::of(part);
    switch (parsed.kind) {
    case 'b':
        babble(parsed.name, styleId, syllables, volume);
        return;
    case 'v': {
        const auto utterance = enumNamed<Utter>(parsed.name);
        if (!utterance || !m_pcmOut)
            return;
        // The shift leaves the top 31 bits, which is the seed range Voice::render takes.
        const auto seed = static_cast<std::uint32_t>(m_random.nextU64() >> 33);
        m_pcmOut(Voice::render(*utterance, VoiceOf::of(styleId), seed, syllables), volume);
        return;
    }
    default:
        playSample(parsed.name, styleId, volume);
        return;
    }
}

std::string Sounds::sampleFile(std::string_view name, int take) const
{
    std::string file(name);
    file += '_';
    file += std::to_string(take);
    file += sampleExtension;
    return file;
}

void Sounds::playSample(std::string_view name, std::string_view styleId, double volume)
{
    if (!m_book)
        return;
    const int takes = m_book->takesOf(name);
    if (takes <= 0)
        return;
    int take = m_random.nextInt(takes);
    const auto last = m_lastTake.find(name);
    // A repeat moves on by 1 to takes - 1 places, which cannot land on the same take. With 4 takes
    // and take 2 drawn again, the result is 3, 0 or 1.
    if (takes > 1 && last != m_lastTake.end() && take == last->second)
        take = (take + 1 + m_random.nextInt(takes - 1)) % takes;
    m_lastTake[std::string(name)] = take;
    const double base = m_book->isOwn(name) ? 1.0 : pitch(styleId);
    const double rate = clampTo(base * uniform(0.97, 1.03), 0.5, 2.0);
    if (m_sampleOut)
        m_sampleOut(sampleFile(name, take), volume, rate);
}

// A run of short takes pitched along a rising and falling pentatonic arc that
// ends a step low, like a sentence.
void Sounds::babble(std::string_view name, std::string_view styleId, int syllables, double volume)
{
    if (!m_book)
        return;
    const int takes = m_book->takesOf(name);
    if (takes <= 0)
        return;
    const int count = clampTo(syllables, 1, 8);
    // Tracks repeats within this run only; m_lastTake is neither read nor changed here.
    int previous = -1;
    double t = 0;
    for (int i = 0; i < count; ++i) {
        // A single syllable sits at the top of the arc, which also avoids dividing by zero.
        const double p = count == 1 ? 0.5 : static_cast<double>(i) / (count - 1);
        const int arc = static_cast<int>(roundHalfAway(std::sin(p * std::numbers::pi) * 2.5));
        // Three syllables have arcs 0, 3 and 0. The random 0 or 1 makes the first two 0 or 1 and 3
        // or 4, while the last loses a step and is clamped to 0.
        const int index = clampTo(arc + m_random.nextInt(2) - (i == count - 1 ? 1 : 0), 0, 4);
        const double rate = pitch(styleId) * std::exp2(pentatonic[static_cast<std::size_t>(index)] / 12.0)
            * uniform(0.9, 1.0);
        int take = m_random.nextInt(takes);
        if (takes > 1 && take == previous)
            take = (take + 1) % takes;
        m_timers.after(static_cast<std::int64_t>(roundHalfAway(t)), [this, file = sampleFile(name, take), volume, rate] {
            if (m_sampleOut)
                m_sampleOut(file, volume, rate);
        });
        previous = take;
        // A higher rate shortens the take, so the next one starts sooner: 130 to 160 ms later at
        // rate 1, and 108 to 138 ms at rate 1.25.
        t += 110 / rate + 20 + uniform(0, 30);
    }
}

}

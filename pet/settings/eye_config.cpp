/*
 * Moves the pet's settings between the key-value store and an `EyeConfig`, led by one table that
 * ties a key to a field and the span its numbers may have. Loading gathers the stored entries,
 * works out which choice settings the user really chose, reads those and the plain settings over
 * the defaults, and writes back what differs from the result. Two extra entries holding JSON text,
 * the dated choices and the defaults they were saved beside, let a later load tell a choice from
 * an old default. Saving writes the whole record, both extra entries included.
 */
#include "pet/settings/eye_config.h"

#include "pet/host_link/config_store.h"
#include "pet/sound/sound_times.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/clock.h"
#include "toolkit/json_read.h"
#include "toolkit/numbers.h"

#include <QDateTime>
#include <QDebug>
#include <QStringList>

#include <memory>
#include <variant>

namespace pemmo {

namespace {

using jsonread::Json;

// One setting: its preference key and the field that holds it.
using Member = std::variant<std::int64_t EyeConfig::*, double EyeConfig::*, bool EyeConfig::*,
    std::string EyeConfig::*, EyeStyle EyeConfig::*, EyePersonality EyeConfig::*, AudioReading EyeConfig::*>;

// The span a stored number must lie in to be read; outside it the setting reads as its
// default. What a settings screen offers, no more: a value a restore or a sync brings
// from beyond it could shrink the pet to a speck, part its eyes from its body or push it
// out of its window. Colours and the values only carried for other devices take any
// number that fits.
struct Span {
    // The lowest finite double; `min()` would be the smallest positive one and shut out zero and
    // negatives.
    double min = -std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::max();
};

constexpr Span anyNumber {};
constexpr Span faceScale { 0.5, 2.0 };
constexpr Span eyeSpacing { 0.75, 2.0 };
constexpr Span faceOffset { -0.5, 0.5 };
constexpr Span backgroundPan { -1.0, 1.0 };
constexpr Span proportion { 0.0, 4.0 };
constexpr Span blinkSeconds { 0.1, 60.0 };
// Zero is inside, so a stored 0 is taken, while -1 leaves the default in place.
constexpr Span timeMs { 0.0, static_cast<double>(latestStoredMs) };

struct Setting {
    std::string_view key;
    Member member;
    // Looked at by `readInto` for int and double fields alone; it has no effect on how flags,
    // texts and enumerations are read.
    Span span = anyNumber;
};

// The number of rows must equal `settingCount`: one too many does not compile, one too few leaves
// a row with an empty key and a null field pointer, which `storedForm` would follow. Keys must be
// unique, as `settingNamed` stops at the first match.
const std::array<Setting, EyeConfig::settingCount> settings { {
    { "scleraColor", &EyeConfig::scleraColor },
    { "irisColor", &EyeConfig::irisColor },
    { "pupilColor", &EyeConfig::pupilColor },
    { "backgroundColor", &EyeConfig::backgroundColor },
    { "faceColor", &EyeConfig::faceColor },
    { "lidColor", &EyeConfig::lidColor },
    { "highlightColor", &EyeConfig::highlightColor },
    { "rimColor", &EyeConfig::rimColor },
    { "irisScale", &EyeConfig::irisScale, proportion },
    { "pupilScale", &EyeConfig::pupilScale, proportion },
    { "pupilTravel", &EyeConfig::pupilTravel, proportion },
    { "mouthSize", &EyeConfig::mouthSize, proportion },
    { "blushAmount", &EyeConfig::blushAmount, proportion },
    { "backgroundImage", &EyeConfig::backgroundImage },
    { "backgroundMode", &EyeConfig::backgroundMode, Span { 0, 8 } },
    { "backgroundZoom", &EyeConfig::backgroundZoom, Span { 0, 100 } },
    { "backgroundPanX", &EyeConfig::backgroundPanX, backgroundPan },
    { "backgroundPanY", &EyeConfig::backgroundPanY, backgroundPan },
    { "wallpaperVividness", &EyeConfig::wallpaperVividness },
    { "topBar", &EyeConfig::topBar },
    { "wallpaperCharacter", &EyeConfig::wallpaperCharacter },
    { "eyeScale", &EyeConfig::eyeScale, faceScale },
    { "eyeSpacing", &EyeConfig::eyeSpacing, eyeSpacing },
    { "offsetX", &EyeConfig::offsetX, faceOffset },
    { "offsetY", &EyeConfig::offsetY, faceOffset },
    { "floatingEnabled", &EyeConfig::floatingEnabled },
    { "floatingEyeScale", &EyeConfig::floatingEyeScale, faceScale },
    { "floatingEyeSpacing", &EyeConfig::floatingEyeSpacing, eyeSpacing },
    { "floatingX", &EyeConfig::floatingX },
    { "floatingY", &EyeConfig::floatingY },
    { "widgetEyeScale", &EyeConfig::widgetEyeScale, faceScale },
    { "widgetEyeSpacing", &EyeConfig::widgetEyeSpacing, eyeSpacing },
    { "widgetOffsetX", &EyeConfig::widgetOffsetX, faceOffset },
    { "widgetOffsetY", &EyeConfig::widgetOffsetY, faceOffset },
    { "blinkMinSeconds", &EyeConfig::blinkMinSeconds, blinkSeconds },
    { "blinkMaxSeconds", &EyeConfig::blinkMaxSeconds, blinkSeconds },
    { "gravityGain", &EyeConfig::gravityGain, proportion },
    { "touchEnabled", &EyeConfig::touchEnabled },
    { "tiltEnabled", &EyeConfig::tiltEnabled },
    { "hapticsEnabled", &EyeConfig::hapticsEnabled },
    { "backgroundLocked", &EyeConfig::backgroundLocked },
    { "rimChosen", &EyeConfig::rimChosen },
    { "soundTimes", &EyeConfig::soundTimes },
    { "mouthEnabled", &EyeConfig::mouthEnabled },
    { "gesturesEnabled", &EyeConfig::gesturesEnabled },
    { "reactToTime", &EyeConfig::reactToTime },
    { "reactToWeather", &EyeConfig::reactToWeather },
    { "reactToMusic", &EyeConfig::reactToMusic },
    { "reactToSpoken", &EyeConfig::reactToSpoken },
    { "followDoNotDisturb", &EyeConfig::followDoNotDisturb },
    { "sounds", &EyeConfig::sounds },
    { "focusUntilMs", &EyeConfig::focusUntilMs, timeMs },
    { "paused", &EyeConfig::paused },
    { "audioReading", &EyeConfig::audioReading },
    { "weatherPlace", &EyeConfig::weatherPlace },
    { "weatherLat", &EyeConfig::weatherLat, Span { -90, 90 } },
    { "weatherLon", &EyeConfig::weatherLon, Span { -180, 180 } },
    { "widgetIdleBlink", &EyeConfig::widgetIdleBlink },
    { "style", &EyeConfig::style },
    { "personality", &EyeConfig::personality },
    { "leashEnabled", &EyeConfig::leashEnabled },
    { "leashAnchor", &EyeConfig::leashAnchor },
    { "leashLength", &EyeConfig::leashLength },
    { "widgetAway", &EyeConfig::widgetAway },
    { "keepsake", &EyeConfig::keepsake },
    { "outfit", &EyeConfig::outfit },
} };

// Settings whose stored value counts only once the user is known to have chosen it. Each key here
// needs a row in `settings`, because `chosenIn` and `defaultsSeenText` use the result of
// `settingNamed` without a null check.
constexpr std::array<std::string_view, EyeConfig::choiceKeyCount> choiceKeyOrder {
    "blinkMinSeconds",
    "blinkMaxSeconds",
    "gravityGain",
    "touchEnabled",
    "tiltEnabled",
    "mouthEnabled",
    "hapticsEnabled",
    "gesturesEnabled",
    "reactToTime",
    "reactToWeather",
    "reactToMusic",
    "reactToSpoken",
    "followDoNotDisturb",
    "sounds",
    "audioReading",
    "widgetIdleBlink",
    "topBar",
    "wallpaperCharacter",
    "wallpaperVividness",
    "personality",
    "eyeScale",
    "widgetEyeScale",
    "floatingEyeScale",
};

// JSON objects keyed by choice setting: the first gives the time of the choice in milliseconds,
// the second the default at the time of saving. Neither has a row in `settings`, so code that
// walks the table must handle them apart.
constexpr std::string_view chosenKey = "chosen";
constexpr std::string_view defaultsSeenKey = "defaultsSeen";

// Built on first use and shared from then on; it is the reference for what counts as a default in
// this build.
const EyeConfig& defaults()
{
    static const EyeConfig record;
    return record;
}

// Null for a key without a row, which includes the two bookkeeping keys.
const Setting* settingNamed(std::string_view key)
{
    for (const Setting& setting : settings) {
        if (setting.key == key)
            return &setting;
    }
    return nullptr;
}

// A setting's stored form: ints, doubles, bools and texts as they are; the style by
// its id and the other enumerations by their value names.
Value storedForm(const EyeConfig& config, const Member& member)
{
    // The alternative the variant holds fixes the field's type at compile time, so a new field
    // type needs a new alternative in `Member` and a look at the branches here and in `readInto`.
    return std::visit(
        [&config](auto field) -> Value {
            const auto& value = config.*field;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, EyeStyle>)
                return styleId(value);
            else if constexpr (std::is_same_v<T, EyePersonality> || std::is_same_v<T, AudioReading>)
                return enumName(value);
            else
                return value;
        },
        member);
}

// An enumeration stored by name: an unknown name gives the first value (the default);
// anything but text is unreadable.
template<typename E>
std::optional<E> namedValue(const Value& stored)
{
    const std::string* text = stored.asText();
    if (!text)
        return std::nullopt;
    // An unknown name still counts as read, so `readInto` answers `taken` and `takes` accepts the
    // text.
    return enumNamed<E>(*text).value_or(E {});
}

// Only `taken` means the field was written. `fromPrefs` logs `outOfRange` but passes over
// `mistyped` in silence.
enum class Reading : std::uint8_t { taken, mistyped, outOfRange };

// Reads a stored value into its field when it has the field's type; otherwise the
// default stays in place. Numbers from the store are checked: a double must be finite,
// one read as an int must fit, and either must lie in the setting's span.
Reading readInto(EyeConfig& config, const Setting& setting, const Value& stored)
{
    return std::visit(
        [&config, &stored, &setting](auto field) -> Reading {
            auto& target = config.*field;
            using T = std::decay_t<decltype(target)>;
            // Filled first and copied to the field after the checks, so a refused value leaves the
            // field as it was.
            std::optional<T> read;
            if constexpr (std::is_same_v<T, std::int64_t>) {
                // A stored double is accepted for an int field too, and the span is then checked
                // on the converted number rather than on the stored one.
                if (stored.isInt())
                    read = *stored.asInt();
                else if (stored.isDouble())
                    read = truncateToInt(*stored.asNumber());
            } else if constexpr (std::is_same_v<T, double>) {
                const std::optional<double> number = stored.asNumber();
                // NaN has to be stopped here: both comparisons of the span test below are false
                // for it, so it would pass as in range.
                if (number && std::isfinite(*number))
                    read = *number;
            } else if constexpr (std::is_same_v<T, bool>) {
                read = stored.asBool();
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (const std::string* text = stored.asText())
                    read = *text;
            } else if constexpr (std::is_same_v<T, EyeStyle>) {
                if (const std::string* text = stored.asText())
                    read = styleFromId(*text);
            } else {
                read = namedValue<T>(stored);
            }
            if (!read)
                return Reading::mistyped;
            if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
                const auto number = static_cast<double>(*read);
                // Both ends count as inside: with `faceOffset`, 0.5 is taken and 0.51 is out of
                // range.
                if (number < setting.span.min || number > setting.span.max)
                    return Reading::outOfRange;
            }
            target = *read;
            return Reading::taken;
        },
        setting.member);
}

// Stored values compare as the store sees them, except that numbers compare by value
// (2 equals 2.0).
bool sameStored(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber())
        return *a.asNumber() == *b.asNumber();
    return a == b;
}

// Null, arrays and objects have no counterpart among the stored values and come out as a null
// value.
Value fromJson(const Json& json)
{
    if (json.is_boolean())
        return json.get<bool>();
    if (json.is_number_integer()) {
        // An unsigned number above INT64_MAX would turn negative as an int64: 9223372036854775808
        // would read as -9223372036854775808. It becomes a double instead, at the cost of exact
        // digits.
        if (json.is_number_unsigned() && json.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return static_cast<double>(json.get<std::uint64_t>());
        return json.get<std::int64_t>();
    }
    if (json.is_number_float())
        return json.get<double>();
    if (json.is_string())
        return json.get<std::string>();
    return {};
}

// The counterpart of `fromJson`; a value that is neither flag, number nor text becomes JSON null.
Json toJson(const Value& value)
{
    if (const auto flag = value.asBool())
        return *flag;
    if (const auto number = value.asInt())
        return *number;
    if (value.isDouble())
        return *value.asNumber();
    if (const std::string* text = value.asText())
        return *text;
    return nullptr;
}

// A JSON object from stored text; nothing when the value is not text or not an object.
std::optional<Json> objectIn(const Value* stored)
{
    if (!stored)
        return std::nullopt;
    const std::string* text = stored->asText();
    if (!text)
        return std::nullopt;
    // Text that does not parse ends like a missing entry, so damaged bookkeeping cannot stop a
    // load.
    Result<Json> json = jsonread::parse(*text);
    if (!json || !json->is_object())
        return std::nullopt;
    return std::move(json).value();
}

// Records the present defaults of the choice settings. If a later build changes a default, a value
// stored under the old one still equals its record here and is not mistaken for a choice.
std::string defaultsSeenText()
{
    Json seen = Json::object();
    for (const std::string_view key : choiceKeyOrder)
        seen[std::string(key)] = toJson(storedForm(defaults(), settingNamed(key)->member));
    return seen.dump();
}

void logWriteFailure(const std::string& key, const Failure& failure)
{
    qWarning().noquote() << "EyeConfig: could not write" << QString::fromStdString(key) << "-"
                         << QString::fromStdString(failure.message);
}

// Writes the entries in one go, then calls `done`.
void putAll(const ValueMap& entries, std::function<void()> done)
{
    // `done` runs even when some writes failed; the failures go to the log and the caller is not
    // told of them. An empty `done` is allowed.
    ConfigStore::putAll(entries, [done = std::move(done)](const ConfigStore::PutFailures& failures) {
        for (const auto& [key, failure] : failures)
            logWriteFailure(key, failure);
        if (done)
            done();
    });
}

}

// The span views a constant with static lifetime, so callers may keep it.
std::span<const std::string_view> EyeConfig::choiceKeys()
{
    return choiceKeyOrder;
}

bool EyeConfig::isChoiceKey(std::string_view key)
{
    return std::find(choiceKeyOrder.begin(), choiceKeyOrder.end(), key) != choiceKeyOrder.end();
}

// Finds the choices in two passes: first those recorded with a time, then those that show only as
// a stored value unlike its default. `fromPrefs` ignores the stored value of a choice setting that
// neither pass finds.
std::map<std::string, std::int64_t> EyeConfig::chosenIn(const ValueMap& prefs, std::int64_t nowMs)
{
    std::map<std::string, std::int64_t> result;

    const Value* chosenText = prefs.find(chosenKey);
    // An absent record and an unreadable one end alike: the first pass finds no choices and the
    // second still runs.
    const Value missing("{}");
    if (const std::optional<Json> recorded = objectIn(chosenText ? chosenText : &missing)) {
        for (const auto& [key, when] : recorded->items()) {
            // Entries dropped here also vanish from the store when `toPrefs` next writes the
            // record from `chosen`.
            if (!isChoiceKey(key) || !when.is_number())
                continue;
            const std::optional<std::int64_t> ms
                = when.is_number_float() ? truncateToInt(when.get<double>()) : fromJson(when).asInt();
            // A key whose time gives no int goes on to the comparison below as if it had not been
            // recorded.
            if (ms)
                result[key] = *ms;
        }
    }

    // A stored value that differs from the default it was saved under is the user's choice.
    const std::optional<Json> seen = objectIn(prefs.find(defaultsSeenKey));
    for (const std::string_view key : choiceKeyOrder) {
        const std::string name(key);
        // A recorded choice stands even when its value equals the default, so a user who picked
        // the default on purpose keeps it if the default later changes.
        if (result.contains(name))
            continue;
        const Value* stored = prefs.find(key);
        if (!stored)
            continue;
        Value reference;
        if (seen) {
            // The record of defaults does not know this key, so nothing tells what its default was
            // when the value was stored; it is not taken for a choice.
            if (!seen->contains(name))
                continue;
            reference = fromJson((*seen)[name]);
        } else {
            // With no readable record of defaults, today's defaults are the only reference left.
            reference = storedForm(defaults(), settingNamed(key)->member);
        }
        // Say `eyeScale` is stored as 1.2. Against a recorded default of 1.0 it becomes a choice
        // dated `nowMs`; with no record but a present default of 1.0 it is dated 0, lower than any
        // positive time. Once `chosen` has been written, the next load finds the date there and
        // keeps it.
        if (!sameStored(*stored, reference))
            result[name] = seen ? nowMs : 0;
    }
    return result;
}

EyeConfig EyeConfig::fromPrefs(const ValueMap& prefs, std::int64_t nowMs)
{
    EyeConfig config;
    // Must come before the loop, which asks `chosen` whether a choice setting may be read at all.
    config.chosen = chosenIn(prefs, nowMs);
    QStringList outOfRange;
    for (const Setting& setting : settings) {
        // This is how a changed default reaches users who never touched the setting: with 2
        // stored, 2 recorded as the default seen and 3 as the default now, the field stays at 3.
        if (isChoiceKey(setting.key) && !config.chosen.contains(std::string(setting.key)))
            continue;
        const Value* stored = prefs.find(setting.key);
        // `outOfRange` comes only from a field read from a number, so `asNumber` holds a value in
        // the message below.
        if (stored && readInto(config, setting, *stored) == Reading::outOfRange)
            outOfRange << QString::fromUtf8(setting.key.data(), static_cast<qsizetype>(setting.key.size())) + QLatin1Char(' ')
                    + QString::number(*stored->asNumber(), 'g', 17);
    }
    if (!outOfRange.isEmpty())
        qWarning().noquote() << "EyeConfig: stored settings out of range read as their defaults:" << outOfRange.join(QStringLiteral(", "));
    return config;
}

bool EyeConfig::takes(std::string_view key, const Value& stored)
{
    // Only the type is checked, not whether the text parses; `chosenIn` copes with text it cannot
    // read.
    if (key == chosenKey || key == defaultsSeenKey)
        return stored.isText();
    const Setting* setting = settingNamed(key);
    // A throwaway record lets the question go through the same reader as a load, so both refuse
    // the same values.
    EyeConfig scratch;
    return setting && readInto(scratch, *setting, stored) == Reading::taken;
}

bool EyeConfig::isInRange(std::string_view key, double value)
{
    const Setting* setting = settingNamed(key);
    // Looks at the span and not at the field's type, so a key without a span of its own, even a
    // flag such as `sounds`, answers true for any finite number.
    return setting && std::isfinite(value) && value >= setting->span.min && value <= setting->span.max;
}

// Gives one entry for each setting plus the two bookkeeping ones. `load` takes its list of keys to
// read from this result, so an entry left out here would never be loaded.
ValueMap EyeConfig::toPrefs() const
{
    ValueMap prefs;
    prefs.reserve(entryCount);
    for (const Setting& setting : settings)
        prefs.set(std::string(setting.key), storedForm(*this, setting.member));
    Json chosenJson = Json::object();
    for (const auto& [key, when] : chosen)
        chosenJson[key] = when;
    prefs.set(std::string(chosenKey), chosenJson.dump());
    // Made once per run, as the defaults it describes do not change while the program runs.
    static const std::string seenText = defaultsSeenText();
    prefs.set(std::string(defaultsSeenKey), seenText);
    return prefs;
}

// Works on the entries alone and writes nothing itself: `writes` lists what the caller would have
// to store for the store to match the returned record.
NormalisedConfig EyeConfig::normalise(const ValueMap& stored, std::int64_t nowMs)
{
    NormalisedConfig result { fromPrefs(stored, nowMs), {} };
    // A first start, with neither a style nor colours stored, shows the default pet in
    // its own palette, as choosing it would: the record's colour defaults belong to no style.
    if (!stored.find("style") && !stored.find("irisColor") && !stored.find("faceColor"))
        result.config = result.config.withStyle(result.config.style);
    for (const auto& [key, value] : result.config.toPrefs()) {
        const Value* before = stored.find(key);
        // Entries whose value was refused or ignored differ from the record too, so writing them
        // replaces the old value with the default now in use.
        if (!before || !(*before == value))
            result.writes.set(key, value);
    }
    return result;
}

void EyeConfig::load(const Clock& clock, std::function<void(const EyeConfig&)> done)
{
    // Shared by the callbacks of all reads and kept alive by them until the last has answered.
    // Inside this function the name hides the enumeration `Reading`.
    struct Reading {
        ValueMap read;
        std::size_t pending = 0;
        bool failed = false;
        std::int64_t nowMs = 0;
        std::function<void(const EyeConfig&)> done;
    };
    auto reading = std::make_shared<Reading>();
    // Taken once before the reads, so the date given to newly found choices does not depend on how
    // long the store takes.
    reading->nowMs = clock.nowMs();
    reading->done = std::move(done);

    const ValueMap wanted = defaults().toPrefs();
    // Set to the full count before the first read starts; if it were counted up in the loop, an
    // answer arriving at once could bring it to 0 too early.
    reading->pending = wanted.size();
    for (const auto& [key, fallback] : wanted) {
        // The bookkeeping entries have no default: missing means never written.
        const Value defaultValue = key == chosenKey || key == defaultsSeenKey ? Value() : fallback;
        ConfigStore::get(key, defaultValue, [reading, key = key](const Result<Value>& answer) {
            if (!answer) {
                // One line is enough: a store that fails one read usually fails them all.
                if (!reading->failed)
                    qWarning().noquote() << "EyeConfig: could not read" << QString::fromStdString(key) << "-"
                                         << QString::fromStdString(answer.failure().message);
                reading->failed = true;
            } else if (!answer.value().isNull()) {
                // A null answer is left out, so `normalise` sees that key as absent.
                reading->read.set(key, answer.value());
            }
            // Failed reads are counted down as well; otherwise a single failure would keep `done`
            // from ever being called.
            if (--reading->pending > 0)
                return;
            NormalisedConfig loaded = normalise(reading->read, reading->nowMs);
            // Shared so that the record outlives this callback while the writes are under way.
            // `done` receives a reference, so it should copy what it wants to keep.
            const auto config = std::make_shared<const EyeConfig>(std::move(loaded.config));
            // After a failed read the store may still hold the user's values: writing the
            // defaults back would lose them.
            if (reading->failed || loaded.writes.isEmpty()) {
                reading->done(*config);
                return;
            }
            // The caller gets the record after the writes have been answered, even if some of them
            // failed.
            putAll(loaded.writes, [config, done = reading->done] { done(*config); });
        });
    }
}

void EyeConfig::save(std::function<void()> done) const
{
    // Writes the full set rather than the differences, which also renews the record of defaults
    // beside the values.
    putAll(toPrefs(), std::move(done));
}

// Returns a changed copy and leaves this record alone. Asking to keep the colours works only for a
// style that does not force its palette; in that case just `style` changes.
EyeConfig EyeConfig::withStyle(EyeStyle newStyle, AdoptPalette adopt) const
{
    EyeConfig next = *this;
    next.style = newStyle;
    const EyeStyleSpec& spec = styleSpec(newStyle);
    if (adopt == AdoptPalette::no && !spec.forcesPalette)
        return next;
    const EyePalette& palette = spec.palette;
    next.backgroundColor = backgroundLocked ? backgroundColor : palette.background;
    // A palette face of 0 means the face takes the background's colour. The background must
    // therefore be settled first: when it is locked, such a face gets the user's colour, not the
    // palette's.
    next.faceColor = palette.face != 0 ? palette.face : next.backgroundColor;
    next.scleraColor = palette.sclera;
    next.irisColor = palette.iris;
    next.pupilColor = palette.pupil;
    next.lidColor = palette.lid;
    next.highlightColor = palette.highlight;
    next.rimColor = palette.rim;
    // The rim has just come from the palette, so it no longer counts as the user's pick.
    next.rimChosen = false;
    return next;
}

Argb EyeConfig::irisDark() const
{
    // Each channel moves 45% of the way to opaque black's, rounding down.
    const Argb c = iris();
    // A channel of 101 going to 0 gives 101 - 45.45 = 55.55, so 55. An alpha of 255 stays 255, and
    // one of 0 rises to 114.
    const auto toward = [](int from, int to) { return static_cast<int>(from + (to - from) * 0.45); };
    return argbOf(toward(alphaOf(c), 255), toward(redOf(c), 0), toward(greenOf(c), 0), toward(blueOf(c), 0));
}

bool EyeConfig::soundsNow(const QDateTime& now) const
{
    // With `sounds` off the answer is false without a look at `soundTimes`.
    return sounds && SoundTimes::allowed(soundTimes, now);
}

}

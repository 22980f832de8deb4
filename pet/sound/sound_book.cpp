/*
 * Reads two JSON texts into a book of sounds and chooses what to play for an event. parse checks
 * the shapes and fills the take counts, shared events, gestures and voices; the helpers throw
 * BadShape, which parse turns into a failed Result. pick then selects among weighted recipes,
 * preferring the voice of the style and leaving out recipes whose samples have no takes.
 */
#include "pet/sound/sound_book.h"

#include "toolkit/json_read.h"
#include "toolkit/numbers.h"

#include <cmath>
#include <stdexcept>

namespace pemmo {

namespace {

using jsonread::Json;

// Anything that makes the sound files unusable as a whole.
struct BadShape : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A required entry of the given shape.
const Json& field(const Json& object, const char* key, bool (Json::*isShape)() const noexcept)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw BadShape(std::string("missing \"") + key + "\"");
    if (!((*it).*isShape)())
        throw BadShape(std::string("\"") + key + "\" has the wrong shape");
    return *it;
}

// Strings as they are; any other value as its JSON text.
std::string textOf(const Json& value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

Json parsed(std::string_view text, const char* what)
{
    Result<Json> json = jsonread::parse(text);
    if (!json)
        throw BadShape(std::string(what) + " " + json.failure().message);
    return std::move(json).value();
}

// Never returns an empty list: "a+b" gives two parts, "" gives one empty part, and "a++b" has an
// empty part in the middle.
std::vector<std::string> splitParts(const std::string& joined)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = joined.find('+', start);
        parts.push_back(joined.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (plus == std::string::npos)
            return parts;
        start = plus + 1;
    }
}

SoundEvents eventsOf(const Json& object)
{
    if (!object.is_object())
        throw BadShape("events are not an object");
    SoundEvents events;
    for (const auto& [event, recipes] : object.items()) {
        if (!recipes.is_array())
            throw BadShape("the recipes of \"" + event + "\" are not a list");
        std::vector<SoundRecipe> list;
        for (const Json& recipe : recipes) {
            if (!recipe.is_array() || recipe.size() != 2 || !recipe[1].is_number())
                throw BadShape("a recipe of \"" + event + "\" is not [parts, weight]");
            // A weight that could unbalance the pick (negative, or too large to sum) counts as none.
            const double weight = recipe[1].get<double>();
            list.push_back({ splitParts(textOf(recipe[0])), std::isfinite(weight) && weight > 0 ? weight : 0.0 });
        }
        events[event] = std::move(list);
    }
    return events;
}

}

Result<SoundBook> SoundBook::parse(std::string_view indexText, std::string_view recipesText)
{
    try {
        // Filled locally and returned only at the end, so a failure halfway never hands out a
        // partial book.
        SoundBook book;
        const Json index = parsed(indexText, "the index is");
        if (!index.is_object())
            throw BadShape("the index is not an object");
        for (const auto& [name, count] : index.items()) {
            if (!count.is_number())
                throw BadShape("the takes of \"" + name + "\" are not a number");
            const double takes = count.get<double>();
            // Clamping comes before the cast because converting a double that does not fit an int
            // is undefined. 2.9 becomes 2, -3 becomes 0 and 20000 becomes 10000.
            book.takes[name] = std::isfinite(takes) ? static_cast<int>(clampTo(std::trunc(takes), 0.0, 10000.0)) : 0;
        }

        const Json recipes = parsed(recipesText, "the recipes are");
        if (!recipes.is_object())
            throw BadShape("the recipes are not an object");
        book.events = eventsOf(field(recipes, "events", &Json::is_object));
        for (const auto& [gesture, event] : field(recipes, "gestures", &Json::is_object).items())
            book.gestures[gesture] = textOf(event);
        for (const Json& gesture : field(recipes, "quietGestures", &Json::is_array))
            book.quietGestures.insert(textOf(gesture));
        // Voices may be missing altogether, but each one present needs both "styles" and "events".
        if (const auto voices = recipes.find("voices"); voices != recipes.end()) {
            if (!voices->is_object())
                throw BadShape("\"voices\" is not an object");
            for (const auto& [name, voice] : voices->items()) {
                if (!voice.is_object())
                    throw BadShape("the voice \"" + name + "\" is not an object");
                SoundVoice entry { .name = name };
                for (const Json& style : field(voice, "styles", &Json::is_array))
                    entry.styles.insert(textOf(style));
                entry.events = eventsOf(field(voice, "events", &Json::is_object));
                book.voices.push_back(std::move(entry));
            }
        }
        return book;
    } catch (const BadShape& error) {
        return Result<SoundBook>::failed("sounds", error.what());
    } catch (const Json::exception& error) {
        return Result<SoundBook>::failed("sounds", error.what());
    }
}

int SoundBook::takesOf(std::string_view sample) const
{
    const auto it = takes.find(sample);
    return it == takes.end() ? 0 : it->second;
}

bool SoundBook::canPlay(std::string_view part) const
{
    const SoundPart parsed = SoundPart::of(part);
    // Parts of kind 'v' need no recorded sample, so the take count is not consulted for them.
    if (parsed.kind == 'v')
        return true;
    return parsed.kind != '\0' && takesOf(parsed.name) >= 1;
}

// Expects r from 0 to 1. Answers none when the event is unknown or no recipe for it can be played
// in full.
std::optional<std::vector<std::string>> SoundBook::pick(std::string_view event, std::string_view styleId,
    double r) const
{
    const std::vector<SoundRecipe>* recipes = nullptr;
    for (const SoundVoice& voice : voices) {
        if (!voice.styles.contains(styleId))
            continue;
        if (const auto it = voice.events.find(event); it != voice.events.end())
            recipes = &it->second;
        // The first voice listing the style settles the matter. If it lacks the event, the shared
        // recipes apply; if it has the event but nothing playable, there is no fallback.
        break;
    }
    if (!recipes) {
        const auto it = events.find(event);
        if (it == events.end())
            return std::nullopt;
        recipes = &it->second;
    }

    std::vector<const SoundRecipe*> playable;
    double total = 0;
    for (const SoundRecipe& recipe : *recipes) {
        bool all = true;
        for (const std::string& part : recipe.parts)
            all = all && canPlay(part);
        // One unplayable part rules out the whole recipe, and its weight stays out of the total so
        // the others share the full range.
        if (all) {
            playable.push_back(&recipe);
            total += recipe.weight;
        }
    }
    if (playable.empty())
        return std::nullopt;
    // Walks the weights until r's share is used up. With weights 1 and 3, r = 0.25 gives x = 1,
    // which the first recipe brings to 0 and so wins; r = 0.5 gives x = 2 and reaches the second.
    // If all weights are 0, the first playable recipe is taken.
    double x = r * total;
    for (const SoundRecipe* recipe : playable) {
        x -= recipe->weight;
        if (x <= 0)
            return recipe->parts;
    }
    // Reached when rounding leaves x slightly above 0 after the last weight.
    return playable.back()->parts;
}

bool SoundBook::isOwn(std::string_view sample) const
{
    for (const SoundVoice& voice : voices) {
        // The length test keeps the index in bounds. For a voice "cat", the sample "cat_purr"
        // matches, while "cat" and "cats_1" do not.
        if (sample.size() > voice.name.size() && sample.starts_with(voice.name) && sample[voice.name.size()] == '_')
            return true;
    }
    return false;
}

}

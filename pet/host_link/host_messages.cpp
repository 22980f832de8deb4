/*
 * Converts the messages exchanged with the host between C++ structs and the generic Value form.
 * Writing leaves out optional fields that are not set; reading either fills a gap with a default
 * or returns nothing, depending on whether the message can do without the field. The readers get
 * their texts and real numbers through textAt and finiteNumber, which treat a field of the wrong
 * kind like a missing one. Both directions spell out the same key names, so a key has to be
 * changed in both. No state is kept between calls.
 */
#include "pet/host_link/host_messages.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pemmo {

namespace {

// NaN and infinity read as no number, so a caller's value_or default covers them too.
std::optional<double> finiteNumber(const Value& value)
{
    const std::optional<double> number = value.asNumber();
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

std::optional<std::string> textAt(const Value& map, std::string_view key)
{
    if (const std::string* text = map[key].asText())
        return *text;
    return std::nullopt;
}

// Items that are not texts are skipped and the rest keep their order; anything but a list gives an
// empty result.
std::vector<std::string> textsIn(const Value& value)
{
    std::vector<std::string> texts;
    if (const ValueList* list = value.asList()) {
        for (const Value& item : *list) {
            if (const std::string* text = item.asText())
                texts.push_back(*text);
        }
    }
    return texts;
}

Value textList(const std::vector<std::string>& texts)
{
    ValueList list;
    list.reserve(texts.size());
    for (const std::string& text : texts)
        list.emplace_back(text);
    return list;
}

}

Value screenListValue(const std::vector<DeskRect>& screens)
{
    ValueList list;
    list.reserve(screens.size());
    for (const DeskRect& screen : screens)
        list.push_back(screen.toValue());
    return list;
}

// The lenient reader: of three items with one unreadable, two rectangles come back, and anything
// but a list gives none. Use screenListStrict where such a gap must be noticed.
std::vector<DeskRect> screenListFrom(const Value& value)
{
    std::vector<DeskRect> screens;
    if (const ValueList* list = value.asList()) {
        for (const Value& item : *list) {
            if (const std::optional<DeskRect> rect = DeskRect::fromValue(item))
                screens.push_back(*rect);
        }
    }
    return screens;
}

// One unreadable item rejects the whole list, so the caller never works with part of the screens.
// Null is a valid empty list; any other value that is not a list gives nothing.
std::optional<std::vector<DeskRect>> screenListStrict(const Value& value)
{
    if (value.isNull())
        return std::vector<DeskRect> {};
    const ValueList* list = value.asList();
    if (!list)
        return std::nullopt;
    std::vector<DeskRect> screens;
    screens.reserve(list->size());
    for (const Value& item : *list) {
        const std::optional<DeskRect> rect = DeskRect::fromValue(item);
        if (!rect)
            return std::nullopt;
        screens.push_back(*rect);
    }
    return screens;
}

Value MenuItem::toValue() const
{
    ValueMap map { { "label", label } };
    if (id)
        map.set("id", *id);
    if (key)
        map.set("key", *key);
    // Written only when true, as fromValue reads a missing "on" as false.
    if (on)
        map.set("on", true);
    if (slider)
        map.set("slider", ValueMap { { "min", slider->min }, { "max", slider->max }, { "value", slider->value } });
    // menuArgument wraps the list in a map for the top level, so the bare list is taken out again
    // here. It calls toValue for the children, so submenus of any depth are written; an item
    // without children gets no "items" key.
    if (!items.empty())
        map.set("items", menuArgument(items)["items"]);
    return map;
}

// Only the label is required. An item without one is left out by menuItemsFrom, together with its
// whole submenu.
std::optional<MenuItem> MenuItem::fromValue(const Value& value)
{
    std::optional<std::string> label = textAt(value, "label");
    if (!label)
        return std::nullopt;
    MenuItem item;
    item.label = std::move(*label);
    item.id = textAt(value, "id");
    item.key = textAt(value, "key");
    item.on = value["on"].boolOr(false);
    // A slider needs all three numbers; anything less leaves an ordinary item.
    const Value& slider = value["slider"];
    const std::optional<double> min = finiteNumber(slider["min"]);
    const std::optional<double> max = finiteNumber(slider["max"]);
    const std::optional<double> at = finiteNumber(slider["value"]);
    if (min && max && at)
        item.slider = MenuSlider { *min, *max, *at };
    // An item holds its children under the same "items" key as the menu argument, so the same
    // reader serves both; the recursion ends at an item without that list.
    item.items = menuItemsFrom(value);
    return item;
}

Value menuArgument(const std::vector<MenuItem>& items)
{
    ValueList list;
    list.reserve(items.size());
    for (const MenuItem& item : items)
        list.push_back(item.toValue());
    return ValueMap { { "items", std::move(list) } };
}

// Unreadable items are skipped and their neighbours kept; a missing "items" list gives an empty
// menu.
std::vector<MenuItem> menuItemsFrom(const Value& argument)
{
    std::vector<MenuItem> items;
    if (const ValueList* list = argument["items"].asList()) {
        for (const Value& value : *list) {
            if (std::optional<MenuItem> item = MenuItem::fromValue(value))
                items.push_back(std::move(*item));
        }
    }
    return items;
}

Value PlaySound::toValue() const
{
    ValueMap map;
    // Left out when not set, so that fromValue gives back an unset file rather than an empty name.
    if (file)
        map.set("file", *file);
    map.set("volume", volume);
    map.set("rate", rate);
    return map;
}

PlaySound PlaySound::fromValue(const Value& value)
{
    return { textAt(value, "file"), finiteNumber(value["volume"]).value_or(defaultVolume),
        finiteNumber(value["rate"]).value_or(defaultRate) };
}

Value PlayPcm::toValue() const
{
    return ValueMap { { "pcm", pcm }, { "volume", volume } };
}

PlayPcm PlayPcm::fromValue(const Value& value)
{
    PlayPcm sound;
    // Float samples are taken as they are; only raw bytes need the decoding below. With neither,
    // pcm stays as a new PlayPcm has it, and only the volume is read.
    if (const Float32s* samples = value["pcm"].asFloat32s()) {
        sound.pcm = *samples;
    } else if (const Bytes* bytes = value["pcm"].asBytes()) {
        // Plain bytes hold the same samples: 32-bit floats, little-endian; a last partial sample is dropped.
        sound.pcm.resize(bytes->size() / 4);
        // Shifting the bytes together gives the same bits whatever the machine's own byte order:
        // 00 00 80 3F becomes 0x3F800000, which is 1.0f. Ten bytes give two samples.
        for (std::size_t i = 0; i < sound.pcm.size(); ++i) {
            std::uint32_t bits = 0;
            // Widened to 32 unsigned bits before the shift, so moving the fourth byte up by 24
            // cannot overflow a signed int.
            for (std::size_t b = 0; b < 4; ++b)
                bits |= static_cast<std::uint32_t>((*bytes)[i * 4 + b]) << (8 * b);
            // Copies the bit pattern; a cast to float would convert the integer's numeric value
            // instead.
            std::memcpy(&sound.pcm[i], &bits, sizeof(float));
        }
    }
    sound.volume = finiteNumber(value["volume"]).value_or(defaultVolume);
    return sound;
}

Value WebAuthRequest::toValue() const
{
    return ValueMap { { "url", url }, { "scheme", scheme } };
}

std::optional<WebAuthRequest> WebAuthRequest::fromValue(const Value& value)
{
    std::optional<std::string> url = textAt(value, "url");
    std::optional<std::string> scheme = textAt(value, "scheme");
    // Both texts are required, but an empty one is accepted here.
    if (!url || !scheme)
        return std::nullopt;
    return WebAuthRequest { std::move(*url), std::move(*scheme) };
}

Value AlertRequest::toValue() const
{
    return ValueMap { { "title", title }, { "text", text }, { "buttons", textList(buttons) }, { "input", input },
        { "placeholder", placeholder }, { "command", command } };
}

AlertRequest AlertRequest::fromValue(const Value& value)
{
    AlertRequest alert;
    alert.title = textAt(value, "title").value_or("");
    alert.text = textAt(value, "text").value_or("");
    alert.buttons = textsIn(value["buttons"]);
    // An alert read from a message thus has at least one button, and the answer index 0 has
    // something to refer to.
    if (alert.buttons.empty())
        alert.buttons = { "OK" };
    alert.input = value["input"].boolOr(false);
    alert.placeholder = textAt(value, "placeholder").value_or("");
    alert.command = textAt(value, "command").value_or("");
    return alert;
}

Value DeskState::toValue() const
{
    return ValueMap { { "quiet", quiet }, { "focus", focus }, { "hideInCalls", hideInCalls },
        { "meetings", meetings }, { "tray", tray } };
}

std::optional<DeskState> DeskState::fromValue(const Value& value)
{
    // Without this check another kind of value could pass as a state made only of defaults, and
    // DeskChannel::deskState could not tell that the reply was wrong.
    if (!value.isMap())
        return std::nullopt;
    // The defaults differ: hideInCalls and tray count as on when missing, the other three as off.
    return DeskState { value["quiet"].boolOr(false), value["focus"].boolOr(false),
        value["hideInCalls"].boolOr(true), value["meetings"].boolOr(false), value["tray"].boolOr(true) };
}

Value switchArgument(bool on)
{
    return ValueMap { { "on", on } };
}

// Nothing for a missing or non-boolean "on", so a caller can tell a bare question from switching
// off.
std::optional<bool> switchFrom(const Value& argument)
{
    return argument["on"].asBool();
}

Value BrowserTab::toValue() const
{
    return ValueMap { { "browser", browser }, { "url", url } };
}

std::optional<BrowserTab> BrowserTab::fromValue(const Value& value)
{
    std::optional<std::string> browser = textAt(value, "browser");
    std::optional<std::string> url = textAt(value, "url");
    if (!browser || !url)
        return std::nullopt;
    return BrowserTab { std::move(*browser), std::move(*url) };
}

// The names must match those in panelScreenNamed: a screen added only here would be sent but
// rejected by OpenPanel::fromValue.
std::string_view panelScreenName(PanelScreen screen)
{
    switch (screen) {
    case PanelScreen::room:
        return "room";
    case PanelScreen::hunt:
        return "hunt";
    }
    // Reached only by a value outside the enumeration, which falls back to the room.
    return "room";
}

std::optional<PanelScreen> panelScreenNamed(std::string_view name)
{
    if (name == "room")
        return PanelScreen::room;
    if (name == "hunt")
        return PanelScreen::hunt;
    return std::nullopt;
}

Value OpenPanel::toValue() const
{
    return ValueMap { { "screen", panelScreenName(screen) }, { "age", age } };
}

std::optional<OpenPanel> OpenPanel::fromValue(const Value& value)
{
    const std::optional<std::string> name = textAt(value, "screen");
    // A missing name, or one that is no text, means the room; a name that is present but unknown
    // rejects the message.
    const std::optional<PanelScreen> screen = name ? panelScreenNamed(*name) : PanelScreen::room;
    if (!screen)
        return std::nullopt;
    const std::optional<double> age = finiteNumber(value["age"]);
    // The fraction is cut off, so 7.9 becomes 7; a missing age, or one that truncateToInt cannot
    // give, becomes 0.
    return OpenPanel { *screen, age ? truncateToInt(*age).value_or(0) : 0 };
}

Value HidePet::toValue() const
{
    return ValueMap { { "until", untilMs } };
}

HidePet HidePet::fromValue(const Value& value)
{
    // A time in ms may arrive as a double; anything that is no positive number means "until shown".
    const std::optional<double> until = finiteNumber(value["until"]);
    if (!until || *until <= 0)
        return {};
    // Rounded to whole milliseconds: 1500.4 becomes 1500.
    return { roundToInt(*until).value_or(0) };
}

Value SliderMove::toValue() const
{
    return ValueMap { { "id", id }, { "value", value } };
}

std::optional<SliderMove> SliderMove::fromValue(const Value& value)
{
    const std::optional<double> number = finiteNumber(value["value"]);
    if (!number)
        return std::nullopt;
    // The number is required, but a move without an id is taken to belong to the default slider.
    return SliderMove { textAt(value, "id").value_or(MenuItem::defaultSliderId), *number };
}

Value TabReport::toValue() const
{
    // An off report carries nothing but this flag; fromValue stops at it too, so the other fields
    // do not survive the trip.
    if (off)
        return ValueMap { { "off", true } };
    ValueMap map { { "fast", fast }, { "nag", nagMinutes }, { "close", closeMinutes }, { "sites", textList(sites) } };
    if (browser)
        map.set("browser", *browser);
    if (url)
        map.set("url", *url);
    // Sent as a plain list in the order x, y, width, height, which fromValue relies on.
    if (window)
        map.set("window", ValueList { window->x, window->y, window->w, window->h });
    return map;
}

TabReport TabReport::fromValue(const Value& value)
{
    TabReport report;
    if (value["off"].boolOr(false)) {
        report.off = true;
        return report;
    }
    report.fast = value["fast"].boolOr(false);
    // A missing limit takes its default, while a 0 that was sent stays 0.
    report.nagMinutes = value["nag"].intOr(defaultNagMinutes);
    report.closeMinutes = value["close"].intOr(defaultCloseMinutes);
    report.sites = textsIn(value["sites"]);
    report.browser = textAt(value, "browser");
    report.url = textAt(value, "url");
    // The window counts only with exactly four finite numbers. A list of three, or one with a text
    // in it, leaves the window unset while the rest of the report stands.
    if (const ValueList* window = value["window"].asList(); window && window->size() == 4) {
        std::array<double, 4> edges {};
        bool complete = true;
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const std::optional<double> number = finiteNumber((*window)[i]);
            complete = complete && number.has_value();
            // The 0 only fills the slot; complete is false by then, so it does not reach the
            // report.
            edges[i] = number.value_or(0);
        }
        if (complete)
            report.window = DeskRect { edges[0], edges[1], edges[2], edges[3] };
    }
    return report;
}

Value PanelMessage::toValue() const
{
    return ValueMap { { "what", what }, { "args", args } };
}

std::optional<PanelMessage> PanelMessage::fromValue(const Value& value)
{
    std::optional<std::string> what = textAt(value, "what");
    if (!what)
        return std::nullopt;
    const Value& args = value["args"];
    // Missing args become an empty map, so a handler can look up keys without a check for null;
    // other kinds are passed on unchanged.
    return PanelMessage { std::move(*what), args.isNull() ? Value(ValueMap {}) : args };
}

ValueMap HuntFind::toMap() const
{
    return { { "pet", pet }, { "find", find } };
}

std::optional<HuntFind> HuntFind::fromValue(const Value& value)
{
    std::optional<std::string> pet = textAt(value, "pet");
    std::optional<std::string> find = textAt(value, "find");
    // Both texts must be present, though they may be empty, unlike those of the clipboard messages
    // below.
    if (!pet || !find)
        return std::nullopt;
    return HuntFind { std::move(*pet), std::move(*find) };
}

ValueMap ClipboardText::toMap() const
{
    return { { "text", text } };
}

std::optional<ClipboardText> ClipboardText::fromValue(const Value& value)
{
    std::optional<std::string> text = textAt(value, "text");
    // An empty text is treated like a missing one, so a ClipboardText that was read has something
    // in it.
    if (!text || text->empty())
        return std::nullopt;
    return ClipboardText { std::move(*text) };
}

ValueMap ClipboardGif::toMap() const
{
    return { { "clip", clip }, { "saved", saved } };
}

std::optional<ClipboardGif> ClipboardGif::fromValue(const Value& value)
{
    std::optional<std::string> clip = textAt(value, "clip");
    std::optional<std::string> saved = textAt(value, "saved");
    // Both names are needed and neither may be empty; one alone rejects the message.
    if (!clip || clip->empty() || !saved || saved->empty())
        return std::nullopt;
    return ClipboardGif { std::move(*clip), std::move(*saved) };
}

ValueMap LentToken::toMap() const
{
    return { { "token", token }, { "validMs", validMs } };
}

std::optional<LentToken> LentToken::fromValue(const Value& value)
{
    std::optional<std::string> token = textAt(value, "token");
    if (!token || token->empty())
        return std::nullopt;
    // The validity never goes below 0: -5 and a missing value both give 0, and the token is still
    // returned.
    return LentToken { std::move(*token), std::max<std::int64_t>(0, value["validMs"].intOr(0)) };
}

ValueMap OutfitChange::toMap() const
{
    return { { "outfit", outfit } };
}

OutfitChange OutfitChange::fromValue(const Value& value)
{
    // A missing outfit reads as an empty text, so this reader has no failure to report.
    return { textAt(value, "outfit").value_or("") };
}

Value BatteryReading::toValue() const
{
    return ValueMap { { "level", level }, { "charging", charging } };
}

std::optional<BatteryReading> BatteryReading::fromValue(const Value& value)
{
    const std::optional<double> level = finiteNumber(value["level"]);
    if (!level)
        return std::nullopt;
    // Only the level is required, and its range is not checked here. A missing "charging" counts
    // as not charging.
    return BatteryReading { *level, value["charging"] == Value(true) };
}

Value musicStateValue(const MusicState& state)
{
    // With nothing playing, the kind and tempo are left out even if the state still has them.
    if (!state.playing)
        return ValueMap { { "playing", false } };
    ValueMap map { { "playing", true }, { "kind", audioKindName(state.kind) } };
    // A tempo of 0 stands for none: it is not written, and musicStateFrom turns the missing key
    // back into 0.
    if (state.bpm != 0)
        map.set("bpm", state.bpm);
    return map;
}

MusicState musicStateFrom(const Value& value)
{
    if (!value.isMap())
        return MusicState::notPlaying();
    MusicState state;
    state.playing = value["playing"] == Value(true);
    const std::string* kind = value["kind"].asText();
    // A missing kind, or one that is no text, becomes unknown and does not stop the rest from
    // being read.
    state.kind = kind ? audioKindNamed(*kind) : AudioKind::unknown;
    state.bpm = finiteNumber(value["bpm"]).value_or(0);
    return state;
}

}

/*
 * Checks how the host's message records turn into Value and back, calling the conversions directly
 * with no channel between. Complete records must come back equal to what was encoded. Partial or
 * mistyped input then has one of two outcomes: a field takes its default, or the whole record
 * reads as nullopt because it is useless without that entry. The tests fix which entries belong to
 * which group, so a change of default or of strictness shows up here.
 */
#include "pet/host_link/host_messages.h"

#include <gtest/gtest.h>
#include <limits>

namespace pemmo {
namespace {

// Some records have a fromValue that returns the record and others one that returns an optional.
// The return type selects the comparison at compile time, so the same helper serves both, and for
// the second kind a nullopt counts as a mismatch.
template<typename T>
void expectRoundTrip(const T& record)
{
    const auto back = T::fromValue(record.toValue());
    if constexpr (std::is_same_v<std::decay_t<decltype(back)>, T>)
        EXPECT_EQ(back, record);
    else
        EXPECT_EQ(back, std::optional<T>(record));
}

TEST(HostMessages, RecordsSurviveTheirOwnEncoding)
{
    expectRoundTrip(DeskRect { 1, 2.5, 300, 400 });
    expectRoundTrip(DeskPoint { -4, 8 });
    expectRoundTrip(PlaySound { "purr.wav", .7, 1.2 });
    // The samples are floats and the volume is a double, so each has to come back at its own
    // precision for the equality to hold.
    expectRoundTrip(PlayPcm { { .1f, -.2f }, .3 });
    expectRoundTrip(WebAuthRequest { "https://example.test/auth", "pemmo" });
    expectRoundTrip(AlertRequest { "Where?", "Pick a place", { "Find", "Cancel" }, true, "Town" });
    expectRoundTrip(DeskState { true, false, true, false });
    expectRoundTrip(BrowserTab { "org.browser", "https://feed.test" });
    expectRoundTrip(OpenPanel { PanelScreen::hunt, 12 });
    // This time does not fit in 32 bits, so the round trip also shows that it is carried as a
    // 64-bit number.
    expectRoundTrip(HidePet { 1'700'000'000'000 });
    expectRoundTrip(SliderMove { "size", 1.5 });
    expectRoundTrip(TabReport { false, true, 10, 11, { "feed.test" }, "org.browser", "https://feed.test/x",
        DeskRect { 10, 20, 800, 600 } });
    expectRoundTrip(TabReport { .off = true });
    expectRoundTrip(PanelMessage { "outfit", ValueMap { { "outfit", "scarf" } } });
    expectRoundTrip(BatteryReading { .42, true });
    // These records encode with toMap instead of toValue, so the helper above cannot take them and
    // they are compared by hand.
    EXPECT_EQ(HuntFind::fromValue(HuntFind { "cloud", "shell" }.toMap()), (HuntFind { "cloud", "shell" }));
    EXPECT_EQ(OutfitChange::fromValue(OutfitChange { "scarf" }.toMap()), OutfitChange { "scarf" });
    EXPECT_EQ(ClipboardText::fromValue(ClipboardText { "Meet Pip" }.toMap()), ClipboardText { "Meet Pip" });
    EXPECT_EQ(LentToken::fromValue(LentToken { "id.token", 3'480'000 }.toMap()), (LentToken { "id.token", 3'480'000 }));
    EXPECT_EQ(ClipboardGif::fromValue(ClipboardGif { "/d/gifs/shared.gif", "/p/pip.gif" }.toMap()),
        (ClipboardGif { "/d/gifs/shared.gif", "/p/pip.gif" }));
    for (const MusicState state : { MusicState { true, AudioKind::music, 0 }, MusicState { true, AudioKind::spoken, 0 } })
        EXPECT_EQ(musicStateFrom(musicStateValue(state)), state);
}

TEST(HostMessages, RectanglesNeedFourFiniteNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Whole numbers are accepted where the rectangle holds doubles. Text that looks like a number
    // is not, as the "2" below shows.
    EXPECT_EQ(DeskRect::fromValue(ValueMap { { "x", 1 }, { "y", 2 }, { "w", 3 }, { "h", 4 } }), (DeskRect { 1, 2, 3, 4 }));
    EXPECT_EQ(DeskRect::fromValue(ValueMap { { "x", 1 }, { "y", 2 }, { "w", 3 } }), std::nullopt);
    EXPECT_EQ(DeskRect::fromValue(ValueMap { { "x", 1 }, { "y", "2" }, { "w", 3 }, { "h", 4 } }), std::nullopt);
    EXPECT_EQ(DeskRect::fromValue(ValueMap { { "x", nan }, { "y", 2 }, { "w", 3 }, { "h", 4 } }), std::nullopt);
    EXPECT_EQ(DeskRect::fromValue(Value()), std::nullopt);
    // The list reader is more lenient than the rectangle: an unreadable entry is dropped and the
    // good one stays.
    EXPECT_EQ(screenListFrom(ValueList { DeskRect { 0, 0, 10, 10 }.toValue(), "junk" }),
        (std::vector<DeskRect> { { 0, 0, 10, 10 } }));
}

// A hot area's shape comes back as it went; one that cannot be read leaves the whole
// rectangle taking clicks, and never the rectangle unread.
TEST(HostMessages, AHotAreaTakesItsShapeOnlyWhenEveryRectangleReads)
{
    // The first shape rectangle starts at negative coordinates, which have to survive unclipped.
    const HotArea shaped { { 10, 20, 30, 40 }, { { -4, -12, 8, 12 }, { 0, 0, 30, 40 } } };
    EXPECT_EQ(HotArea::fromValue(shaped.toValue()), shaped);
    EXPECT_EQ(HotArea::fromValue(HotArea { { 1, 2, 3, 4 }, {} }.toValue()), (HotArea { { 1, 2, 3, 4 }, {} }));
    const float inf = std::numeric_limits<float>::infinity();
    // One defect per entry: a count that is not a multiple of four, a negative width, an infinite
    // value, a list of doubles in place of Float32s, and one rectangle too many. The last is
    // filled with ones, so each of its rectangles is valid and the count alone rules it out.
    const Value unreadable[] = {
        Float32s { 0, 0, 5 },
        Float32s { 0, 0, -5, 5 },
        Float32s { 0, 0, inf, 5 },
        ValueList { 0.0, 0.0, 5.0, 5.0 },
        Float32s((HotArea::mostShapeRects + 1) * 4, 1.0f),
    };
    for (const Value& shape : unreadable) {
        const std::optional<HotArea> area
            = HotArea::fromValue(ValueMap { { "x", 1 }, { "y", 2 }, { "w", 3 }, { "h", 4 }, { "shape", shape } });
        ASSERT_TRUE(area.has_value());
        EXPECT_EQ(*area, (HotArea { { 1, 2, 3, 4 }, {} }));
    }
    // The leniency covers the shape alone: with y, w and h absent there is no area, however good
    // the shape is.
    EXPECT_EQ(HotArea::fromValue(ValueMap { { "x", 1 }, { "shape", Float32s { 0, 0, 1, 1 } } }), std::nullopt);
}

TEST(HostMessages, MissingOrMistypedEntriesTakeTheirDefaults)
{
    const Value empty = ValueMap {};
    // A volume of the wrong type takes the same default as an absent one, .4, and the file stays
    // empty without spoiling the record.
    EXPECT_EQ(PlaySound::fromValue(ValueMap { { "volume", "loud" } }), (PlaySound { std::nullopt, .4, 1 }));
    EXPECT_EQ(PlayPcm::fromValue(empty).volume, .4);
    // Ten bytes of little-endian floats are two samples; the last two bytes are dropped.
    const Bytes pcm { 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0xbf, 0x12, 0x34 };
    EXPECT_EQ(PlayPcm::fromValue(ValueMap { { "pcm", pcm } }).pcm, (Float32s { 1.0f, -.5f }));
    // An empty list of buttons is treated like an absent one, so the alert still gets its "OK".
    EXPECT_EQ(AlertRequest::fromValue(ValueMap { { "buttons", ValueList {} } }).buttons, std::vector<std::string> { "OK" });
    EXPECT_EQ(AlertRequest::fromValue(empty).buttons, std::vector<std::string> { "OK" });
    EXPECT_EQ(HidePet::fromValue(ValueMap { { "until", 0 } }).untilMs, 0);
    // Text and negative times both become 0, the same as an explicit 0. A double is accepted and
    // converted, as the next 1.7e12 shows.
    EXPECT_EQ(HidePet::fromValue(ValueMap { { "until", "soon" } }).untilMs, 0);
    EXPECT_EQ(HidePet::fromValue(ValueMap { { "until", -5 } }).untilMs, 0);
    EXPECT_EQ(HidePet::fromValue(ValueMap { { "until", 1.7e12 } }).untilMs, 1'700'000'000'000);
    const TabReport report = TabReport::fromValue(ValueMap { { "fast", true } });
    EXPECT_EQ(report.nagMinutes, 15);
    EXPECT_EQ(report.closeMinutes, 20);
    // One entry of the wrong type discards the window as a whole, while the report around it still
    // reads.
    EXPECT_EQ(TabReport::fromValue(ValueMap { { "window", ValueList { 1, 2, "3", 4 } } }).window, std::nullopt);
    // The name is required and the rest is not: without other entries the message carries an empty
    // map, and without "what" there is no message.
    EXPECT_EQ(PanelMessage::fromValue(ValueMap { { "what", "huntFind" } }), (PanelMessage { "huntFind", ValueMap {} }));
    EXPECT_EQ(PanelMessage::fromValue(empty), std::nullopt);
    EXPECT_EQ(OutfitChange::fromValue(empty).outfit, "");
    // Nothing to put on the clipboard is no share.
    EXPECT_EQ(ClipboardText::fromValue(ValueMap { { "text", "" } }), std::nullopt);
    EXPECT_EQ(ClipboardText::fromValue(ValueMap { { "text", 5 } }), std::nullopt);
    // A share needs both paths: here the saved one is absent, and below the clip is present but
    // empty.
    EXPECT_EQ(ClipboardGif::fromValue(ValueMap { { "clip", "/d/gifs/shared.gif" } }), std::nullopt);
    EXPECT_EQ(ClipboardGif::fromValue(ValueMap { { "clip", "" }, { "saved", "/p/pip.gif" } }), std::nullopt);
    // A lent sign-in without its token is none; a time that is no number, or past, is 0.
    EXPECT_EQ(LentToken::fromValue(ValueMap { { "validMs", 5 } }), std::nullopt);
    EXPECT_EQ(LentToken::fromValue(ValueMap { { "token", "t" }, { "validMs", -5 } }), (LentToken { "t", 0 }));
    EXPECT_EQ(LentToken::fromValue(ValueMap { { "token", "t" }, { "validMs", "soon" } }), (LentToken { "t", 0 }));
    // An unknown screen name rejects the request, but an absent one means the room. A newly added
    // screen therefore has to be known to the reader before a host sends it.
    EXPECT_EQ(OpenPanel::fromValue(ValueMap { { "screen", "attic" } }), std::nullopt);
    EXPECT_EQ(OpenPanel::fromValue(ValueMap { { "screen", "room" } }), (OpenPanel { PanelScreen::room, 0 }));
    EXPECT_EQ(OpenPanel::fromValue(ValueMap { { "age", 3.0 } }), (OpenPanel { PanelScreen::room, 3 }));
    // A 1 is not taken for true. The nullopt keeps an unreadable switch apart from one that is
    // turned off.
    EXPECT_EQ(switchFrom(ValueMap { { "on", 1 } }), std::nullopt);
    EXPECT_EQ(switchFrom(switchArgument(true)), true);
    EXPECT_EQ(SliderMove::fromValue(ValueMap { { "value", 2 } }), (SliderMove { "slider", 2 }));
    // hideInCalls is the entry that defaults to true. With just quiet given the third field is
    // true, and it takes an explicit false, as below, to clear it.
    EXPECT_EQ(DeskState::fromValue(ValueMap { { "quiet", true } }), (DeskState { true, false, true, false }));
    EXPECT_EQ(DeskState::fromValue(ValueMap { { "hideInCalls", false } }), (DeskState { false, false, false, false }));
}

TEST(HostMessages, MenuItemsKeepTheirShapeAndSkipItemsWithoutALabel)
{
    // The three items cover a plain entry, a slider without an id and a submenu that ends in a
    // separator, so nesting and optional parts are compared together.
    MenuItem size { .label = "Size", .slider = MenuSlider { .5, 2, 1 } };
    MenuItem sub { .label = "More", .items = { { .label = "Hide", .id = "hide" }, { .label = "-" } } };
    const std::vector<MenuItem> items { { .label = "Fetch", .id = "fetch", .key = "f", .on = true }, size, sub };

    ValueList raw = *menuArgument(items)["items"].asList();
    // The item without a label goes in at index 1, between two good ones, so the comparison below
    // shows that it is skipped and that the items after it are still read.
    raw.insert(raw.begin() + 1, ValueMap { { "id", "nolabel" } });
    const std::vector<MenuItem> back = menuItemsFrom(ValueMap { { "items", raw } });
    EXPECT_EQ(back, items);
    EXPECT_TRUE(back[0].isEnabled());
    // The slider item has neither an id nor a submenu and does not count as enabled. The third has
    // no id either, but its submenu makes it enabled.
    EXPECT_FALSE(back[1].isEnabled());
    // With no id of its own the item reports the default "slider", the same name SliderMove falls
    // back to, so the two still match.
    EXPECT_EQ(back[1].sliderId(), "slider");
    EXPECT_TRUE(back[2].isEnabled());
    EXPECT_TRUE(back[2].items[1].isSeparator());

    const ValueMap partial { { "label", "Size" }, { "slider", ValueMap { { "min", 40 }, { "value", 75 } } } };
    const std::optional<MenuItem> plain = MenuItem::fromValue(partial);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->slider) << "a slider without its maximum is an ordinary item";
    // With both limits present the slider is kept, and whole numbers are read into its doubles.
    const ValueMap integers { { "label", "Size" }, { "slider", ValueMap { { "min", 40 }, { "max", 260 }, { "value", 75 } } } };
    EXPECT_EQ(MenuItem::fromValue(integers)->slider, (MenuSlider { 40, 260, 75 }));
}

TEST(HostMessages, UsageEventsAreNamedOnce)
{
    // The inner loop starts after i, so each pair is compared once and no event with itself. The
    // name is what a stat message carries, so two events sharing one could not be told apart by
    // it.
    for (std::size_t i = 0; i < usageEvents.size(); ++i) {
        for (std::size_t j = i + 1; j < usageEvents.size(); ++j)
            EXPECT_NE(usageEvents[i].name, usageEvents[j].name);
    }
    EXPECT_EQ(audioKindNamed("spoken"), AudioKind::spoken);
    // A name that is not recognised gives unknown, which is a different kind from none.
    EXPECT_EQ(audioKindNamed("jazz"), AudioKind::unknown);
    EXPECT_EQ(audioKindName(AudioKind::none), "none");
}

}
}

#pragma once

#include "toolkit/value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names of the channels between the UI program and its host, and of every
// method on them. The records that travel with them are in host_messages.h.
namespace pemmo {

namespace hostChannel {
// Between the desk engine and the host's desk window, both ways.
inline constexpr const char* desk = "pet/desk";
// UI to host; only the desk engine's is answered.
inline constexpr const char* native = "pet/native";
// A panel engine's only channel, UI to host; forwarded to the desk as "fromPanel".
inline constexpr const char* panel = "pet/panel";
// The share engine's, UI to host: the host, which lives as long as the pet, puts what is
// shared on the clipboard, so it is still there after the share window's process has
// ended (on X11 a clipboard dies with the process that owns it).
inline constexpr const char* clipboard = "pet/clipboard";
// A panel or share engine's, UI to host: the desk's cloud keeps the run's sign-in and
// renews it for every engine.
inline constexpr const char* cloud = "pet/cloud";
}

// "pet/desk", UI to host.
namespace deskCall {
inline constexpr const char* hot = "hot";
inline constexpr const char* window = "window";
inline constexpr const char* screens = "screens";
inline constexpr const char* menu = "menu";
inline constexpr const char* menuFace = "menuFace";
inline constexpr const char* login = "login";
inline constexpr const char* quit = "quit";
inline constexpr const char* playSound = "playSound";
inline constexpr const char* playPcm = "playPcm";
inline constexpr const char* webAuth = "webAuth";
inline constexpr const char* alert = "alert";
inline constexpr const char* relaunch = "relaunch";
inline constexpr const char* deskState = "deskState";
inline constexpr const char* setMeetings = "setMeetings";
inline constexpr const char* setQuiet = "setQuiet";
inline constexpr const char* setHideInCalls = "setHideInCalls";
inline constexpr const char* openFocus = "openFocus";
inline constexpr const char* frontTab = "frontTab";
inline constexpr const char* closeTab = "closeTab";
inline constexpr const char* openPanel = "openPanel";
inline constexpr const char* hidePet = "hidePet";
// Opens the window for sharing a GIF clip of the pet.
inline constexpr const char* openShare = "openShare";

inline constexpr std::array<std::string_view, 22> all = { hot, window, screens, menu, menuFace, login, quit,
    playSound, playPcm, webAuth, alert, relaunch, deskState, setMeetings, setQuiet, setHideInCalls, openFocus,
    frontTab, closeTab, openPanel, hidePet, openShare };
}

// "pet/desk", host to UI.
namespace deskNotice {
inline constexpr const char* mouse = "mouse";
inline constexpr const char* screens = "screens";
inline constexpr const char* shown = "shown";
inline constexpr const char* fetch = "fetch";
inline constexpr const char* slider = "slider";
inline constexpr const char* tab = "tab";
inline constexpr const char* fromPanel = "fromPanel";
}

// "pet/native", UI to host.
namespace nativeCall {
// Answered by the host.
inline constexpr const char* quietMode = "quietMode";
inline constexpr const char* diagnostics = "diagnostics";
inline constexpr const char* appVersion = "appVersion";
inline constexpr const char* inCall = "inCall";
inline constexpr const char* musicState = "musicState";
inline constexpr const char* isMusicAccessGranted = "isMusicAccessGranted";
inline constexpr const char* battery = "battery";
inline constexpr const char* idleSeconds = "idleSeconds";
inline constexpr const char* nextMeeting = "nextMeeting";
// The host keeps crash entries in a file.
inline constexpr const char* crashLogAppend = "crashLogAppend";
// Sent, but no handler of this system answers them.
inline constexpr const char* stat = "stat";
inline constexpr const char* statProperty = "statProperty";
inline constexpr const char* temperRead = "temperRead";
inline constexpr const char* temperWrite = "temperWrite";
inline constexpr const char* refreshWallpaper = "refreshWallpaper";

inline constexpr std::array<std::string_view, 9> answered = { quietMode, diagnostics, appVersion, inCall,
    musicState, isMusicAccessGranted, battery, idleSeconds, nextMeeting };
}

// Rows of the pet's menu that the host fills and carries out itself: the desk puts them
// where no tray holds the host's switches. Choosing one answers the menu with nothing.
namespace hostRow {
inline constexpr const char* doomscrolling = "host:doomscrolling";
inline constexpr const char* crashReports = "host:crashReports";
}

// "pet/panel", a panel engine to the host.
namespace panelCall {
inline constexpr const char* huntFind = "huntFind";
inline constexpr const char* outfit = "outfit";
}

// "pet/clipboard", the share engine to the host. Answered null once the clipboard has
// taken it, with an error (code "clipboard") when it could not.
namespace clipboardCall {
inline constexpr const char* copyText = "copyText";
inline constexpr const char* copyGif = "copyGif";
inline constexpr const char* errorCode = "clipboard";
}

// "pet/cloud", a panel or share engine to the host.
namespace cloudCall {
// Answered with a LentToken, or with the desk's failure (its code and message) as the error.
inline constexpr const char* idToken = "idToken";
}

// A point in desk coordinates: points from the top-left of the union of all
// screens below the top panel, y growing downwards.
struct DeskPoint {
    double x = 0;
    double y = 0;

    Value toValue() const;
    // Both coordinates must be finite numbers.
    [[nodiscard]] static std::optional<DeskPoint> fromValue(const Value& value);

    bool operator==(const DeskPoint&) const = default;
};

// A rectangle in desk coordinates, sent as {"x", "y", "w", "h"}.
struct DeskRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    Value toValue() const;
    // All four values must be finite numbers; ints count as numbers.
    [[nodiscard]] static std::optional<DeskRect> fromValue(const Value& value);

    bool operator==(const DeskRect&) const = default;
};

// The pet's tappable area as "hot" carries it: the rectangle {"x", "y", "w", "h"} (desk
// points), and, under "shape", where within and around it the pet is drawn and takes clicks:
// rectangles as a float32 array of x, y, w, h each, in points from the rectangle's top-left.
// Without a shape the whole rectangle takes clicks.
struct HotArea {
    // The most rectangles a shape is read with; one of more takes clicks in the whole
    // rectangle, as one that cannot be read does.
    static constexpr std::size_t mostShapeRects = 4096;

    DeskRect rect;
    std::vector<DeskRect> shape;

    Value toValue() const;
    // The rectangle as DeskRect reads it; a shape that is not a float32 array of finite
    // rectangles of no negative size, or that holds too many, is left out.
    [[nodiscard]] static std::optional<HotArea> fromValue(const Value& value);

    bool operator==(const HotArea&) const = default;
};

// What the host hears playing; the order is part of the face model's contract.
enum class AudioKind : std::uint8_t { none, music, spoken, unknown };

std::string_view audioKindName(AudioKind kind);
// `unknown` for a name that is no kind.
AudioKind audioKindNamed(std::string_view name);

struct MusicState {
    bool playing = false;
    AudioKind kind = AudioKind::none;
    double bpm = 0;

    static MusicState notPlaying() { return {}; }

    bool operator==(const MusicState&) const = default;
};

// Usage statistics sent with "stat"; no host of this system records them.
namespace usageEvent {
inline constexpr const char* petChosen = "pet_chosen";
inline constexpr const char* askShown = "ask_shown";
inline constexpr const char* askAnswered = "ask_answered";
inline constexpr const char* askIgnored = "ask_ignored";
inline constexpr const char* roomOpened = "room_opened";
inline constexpr const char* roomNap = "room_nap";
inline constexpr const char* roomPlayed = "room_played";
inline constexpr const char* roomGroomed = "room_groomed";
inline constexpr const char* roomDressed = "room_dressed";
inline constexpr const char* roomFed = "room_fed";
inline constexpr const char* roomShared = "room_shared";
inline constexpr const char* huntOpened = "hunt_opened";
inline constexpr const char* huntDug = "hunt_dug";
inline constexpr const char* huntBuried = "hunt_buried";
inline constexpr const char* signIn = "sign_in";
inline constexpr const char* noteSent = "note_sent";
inline constexpr const char* groupNoteSent = "group_note_sent";
inline constexpr const char* rpsResult = "rps_result";
inline constexpr const char* potatoPassed = "potato_passed";
inline constexpr const char* potatoPopped = "potato_popped";
inline constexpr const char* screenView = "screen_view";
inline constexpr const char* shareGif = "share_gif";
}

// The parameter keys of the usage events.
namespace usageParam {
inline constexpr const char* pet = "pet";
inline constexpr const char* want = "want";
inline constexpr const char* outfit = "outfit";
inline constexpr const char* snack = "snack";
inline constexpr const char* find = "find";
inline constexpr const char* patches = "patches";
inline constexpr const char* digs = "digs";
inline constexpr const char* result = "result";
inline constexpr const char* done = "done";
inline constexpr const char* friends = "friends";
inline constexpr const char* on = "on";
inline constexpr const char* kind = "kind";
inline constexpr const char* size = "size";
inline constexpr const char* chain = "chain";
inline constexpr const char* screenName = "screen_name";
inline constexpr const char* face = "face";
inline constexpr const char* from = "from";
}

// One usage event and the parameters it carries (up to two).
struct UsageEvent {
    std::string_view name;
    std::array<std::string_view, 2> params;
};

inline constexpr std::array<UsageEvent, 22> usageEvents = { {
    { usageEvent::petChosen, { usageParam::pet } },
    { usageEvent::askShown, { usageParam::want } },
    { usageEvent::askAnswered, { usageParam::want } },
    { usageEvent::askIgnored, { usageParam::want } },
    { usageEvent::roomOpened, {} },
    { usageEvent::roomNap, {} },
    { usageEvent::roomPlayed, {} },
    { usageEvent::roomGroomed, {} },
    { usageEvent::roomDressed, { usageParam::outfit } },
    { usageEvent::roomFed, { usageParam::snack } },
    { usageEvent::roomShared, { usageParam::find } },
    { usageEvent::huntOpened, { usageParam::patches, usageParam::digs } },
    { usageEvent::huntDug, { usageParam::result, usageParam::done } },
    { usageEvent::huntBuried, { usageParam::friends, usageParam::on } },
    { usageEvent::signIn, {} },
    { usageEvent::noteSent, { usageParam::kind } },
    { usageEvent::groupNoteSent, { usageParam::kind, usageParam::size } },
    { usageEvent::rpsResult, { usageParam::result } },
    { usageEvent::potatoPassed, { usageParam::chain } },
    { usageEvent::potatoPopped, { usageParam::chain } },
    { usageEvent::screenView, { usageParam::screenName } },
    { usageEvent::shareGif, { usageParam::face, usageParam::from } },
} };
// The share sheet also sends the share target's own event name with "from".
inline constexpr const char* shareFromFloaty = "floaty";

}

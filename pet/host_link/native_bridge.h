#pragma once

#include "pet/host_link/host_messages.h"
#include "pet/host_link/host_protocol.h"
#include "toolkit/result.h"
#include "toolkit/value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pemmo {

class BinaryMessenger;

// The finds the desk remembers for one pet, as stored texts.
struct DeskHabits {
    std::string finds;
    std::string tally;

    bool operator==(const DeskHabits&) const = default;
};

// The UI program's door to the host's "pet/native", "pet/panel", "pet/clipboard" and
// "pet/cloud" channels.
// Every operation is asynchronous and answers later on the event loop; none
// throws, and any failure (no host, no handler, an error reply, a reply of the
// wrong kind) answers the operation's fixed default instead.
class NativeBridge {
public:
    template<typename T>
    using Answer = std::function<void(T)>;

    // The engine's messenger to its host; borrowed, it must outlive its use.
    static void install(BinaryMessenger& messenger);
    // Forgets the messenger: every call then answers its default.
    static void reset();

    // Sent and forgotten.
    static void stat(const std::string& event, ValueMap params = {});
    // "yes" or "no": whether the user is signed in.
    static void statProperty(const std::string& value);
    static void temperWrite(ValueMap record);
    static void crashLogAppend(const std::string& entry);

    // {} when the host has no record.
    static void temperRead(const std::string& petId, Answer<ValueMap> answer);

    static void quietMode(Answer<bool> answer);          // false
    static void diagnostics(Answer<bool> answer);        // true
    static void appVersion(Answer<std::string> answer);  // ""
    static void inCall(Answer<bool> answer);             // false
    static void musicState(Answer<MusicState> answer);   // not playing
    static void isMusicAccessGranted(Answer<bool> answer); // false
    static void battery(Answer<std::optional<BatteryReading>> answer); // none
    static void idleSeconds(Answer<std::optional<double>> answer);     // none
    // Start of the next meeting in ms since 1970, 0 when none.
    static void nextMeeting(Answer<std::int64_t> answer);

    // Asks the widgets to reload, then the wallpaper to refresh; each failure is
    // swallowed on its own, so the second request goes out either way.
    static void refreshSurfaces(std::function<void()> done = {});

    // True when the host took the call on "pet/panel"; false on any failure.
    static void panelTell(const std::string& method, ValueMap args, Answer<bool> answer);
    static void huntFind(const std::string& styleId, const std::string& findId, Answer<bool> answer);

    // True once the host's clipboard holds it; false on any failure.
    static void copyText(const std::string& text, Answer<bool> answer);
    static void copyGif(const ClipboardGif& gif, Answer<bool> answer);

    // The identity token the desk's cloud holds for the run, or the failure that kept it
    // from giving one ("noHost" when no host answers).
    static void idToken(Answer<Result<LentToken>> answer);

    // The finds of a pet (its id: the style id, or "custom:" and its document's pet id),
    // read straight from the engine's preferences store, "" for what is missing.
    static void habits(const std::string& petId, Answer<DeskHabits> answer);
};

}

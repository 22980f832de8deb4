#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class Clock;
class HostSettings;
class PrefsStore;

// The doomscrolling guard's settings in the host's settings store, and the site of a
// URL. Every read goes to the store afresh; a value stored as another kind, or out of
// range, reads as the setting's default.
class DeskBrowser {
public:
    DeskBrowser(HostSettings& settings, const Clock& clock);

    // The choices of the submenu, in minutes.
    static constexpr std::array<std::int64_t, 5> nagChoices { 5, 10, 15, 20, 30 };
    static constexpr std::array<std::int64_t, 6> closeChoices { 10, 15, 20, 30, 45, 60 };

    static constexpr std::int64_t defaultNagMinutes = 15;
    static constexpr std::int64_t defaultCloseMinutes = 20;
    // Chromium's usual debugging port.
    static constexpr int defaultDebugPort = 9222;

    // The guard is switched on. Default false.
    bool isOn() const;
    void setOn(bool on);
    // On and not snoozed.
    bool active() const;
    // Test pace: reports every 5 s. Default false; nothing in the program writes it.
    bool fast() const;

    // Minutes of feed before the pet nags. Setting it moves the stored close minutes
    // above it when they are not.
    std::int64_t nagMinutes() const;
    void setNagMinutes(std::int64_t minutes);
    // The close minutes as stored, and as used: at least one more than the nag.
    std::int64_t storedCloseMinutes() const;
    void setStoredCloseMinutes(std::int64_t minutes);
    std::int64_t closeMinutes() const;

    // The sites the user counts as feeds, in the order added.
    std::vector<std::string> sites() const;
    void setSites(const std::vector<std::string>& sites);

    // The end of a snooze, in milliseconds since 1970, while it lies in the future.
    std::optional<std::int64_t> snoozedUntilMs() const;
    void setSnoozedUntilMs(std::optional<std::int64_t> untilMs);

    // The port of Chromium's debugging protocol on 127.0.0.1; 0 leaves the protocol unused.
    int debugPort() const;

    // The host of a URL in lower case without one leading "www."; none for a text
    // that is no URL or has no host.
    [[nodiscard]] static std::optional<std::string> site(std::string_view url);

    static constexpr const char* onKey = "deskShooScroll";
    static constexpr const char* fastKey = "deskShooFast";
    static constexpr const char* nagKey = "deskShooNag";
    static constexpr const char* closeKey = "deskShooClose";
    static constexpr const char* sitesKey = "deskShooSites";
    static constexpr const char* snoozeKey = "deskShooSnooze";
    static constexpr const char* debugPortKey = "deskShooDebugPort";

private:
    std::optional<std::int64_t> minutesAt(const char* key) const;
    void write(const char* key, const auto& value);

    PrefsStore& m_store;
    const Clock& m_clock;
};

}

/*
 * Holds the fixed name tables by which an audio stream's program is recognised, and the prefix
 * search over them. The browsers form one list that is appended at compile time to both the call
 * programs and the speech players, so an edit to it reaches both tables. Callers take a span from
 * one of the three accessors and hand it to the search; everything points into static storage, so
 * the results stay valid for the whole run.
 */
#include "host/senses/audio_programs.h"

#include <array>

namespace pemmo::audioPrograms {

namespace {

// The size must equal the number of entries here and in the tables below: a larger one would leave
// empty views at the end, and every name begins with an empty entry.
constexpr std::array<std::string_view, 24> callPrograms = {
    "zoom", "us.zoom", "ZOOM", "teams", "com.microsoft.Teams", "skype", "com.skype", "webex", "com.cisco.webex",
    "slack", "com.slack", "Slack", "discord", "Discord", "com.discordapp", "signal-desktop", "org.signal",
    "telegram-desktop", "org.telegram", "whatsapp", "jitsi", "org.jitsi", "element", "im.riot",
};

constexpr std::array<std::string_view, 25> browsers = {
    "firefox", "org.mozilla.firefox", "Firefox", "chrome", "google-chrome", "com.google.Chrome", "Google Chrome",
    "chromium", "org.chromium", "Chromium", "brave", "com.brave.Browser", "msedge", "microsoft-edge",
    "com.microsoft.Edge", "vivaldi", "com.vivaldi", "opera", "com.opera", "epiphany", "org.gnome.Epiphany",
    "WebKitWebProcess", "librewolf", "io.gitlab.librewolf", "falkon",
};

constexpr std::array<std::string_view, 38> musicPlayers = {
    "spotify", "com.spotify", "Spotify", "rhythmbox", "org.gnome.Rhythmbox", "Rhythmbox", "lollypop",
    "org.gnome.Lollypop", "gnome-music", "org.gnome.Music", "amberol", "io.bassi.Amberol", "amarok",
    "org.kde.amarok", "elisa", "org.kde.elisa", "clementine", "strawberry", "org.strawberrymusicplayer",
    "audacious", "deadbeef", "quodlibet", "io.github.quodlibet", "cmus", "mpd", "Music Player Daemon",
    "tidal-hifi", "com.mastermindzh.tidal-hifi", "deezer", "qobuz", "plexamp", "tauon", "com.github.taiko2k",
    "sayonara", "cantata", "juk", "exaile", "mopidy",
};

constexpr std::array<std::string_view, 32> speechPlayers = {
    "gnome-podcasts", "org.gnome.Podcasts", "kasts", "org.kde.kasts", "gpodder", "org.gpodder", "cozy",
    "com.github.geigi.cozy", "vlc", "org.videolan.VLC", "VLC", "mpv", "io.mpv", "totem", "org.gnome.Totem",
    "celluloid", "io.github.celluloid_player", "smplayer", "haruna", "org.kde.haruna", "dragon",
    "org.kde.dragonplayer", "kodi", "tv.kodi", "plex", "tv.plex", "freetube", "io.freetubeapp", "foliate",
    "com.github.johnfactotum.Foliate", "speech-dispatcher", "sd_",
};

// Keeps a's entries ahead of b's, so the search reaches the browsers last; the 24 call programs
// and 25 browsers make 49 entries.
template<std::size_t A, std::size_t B>
constexpr std::array<std::string_view, A + B> joined(const std::array<std::string_view, A>& a,
    const std::array<std::string_view, B>& b)
{
    std::array<std::string_view, A + B> all {};
    for (std::size_t i = 0; i < A; ++i)
        all[i] = a[i];
    for (std::size_t i = 0; i < B; ++i)
        all[A + i] = b[i];
    return all;
}

constexpr auto meetingPrograms = joined(callPrograms, browsers);
constexpr auto spokenPrograms = joined(speechPlayers, browsers);

}

std::span<const std::string_view> meeting()
{
    return meetingPrograms;
}

std::span<const std::string_view> music()
{
    return musicPlayers;
}

std::span<const std::string_view> spoken()
{
    return spokenPrograms;
}

// Order decides, not length: "plexamp" looked up in spoken() gives "plex", though music() has
// "plexamp" itself.
std::string_view matchIn(std::span<const std::string_view> table, std::string_view name)
{
    for (const std::string_view entry : table) {
        if (name.starts_with(entry))
            return entry;
    }
    return {};
}

}

#pragma once

#include <cstddef>
#include <cstdint>

// Between the pet and pemmo-browser-host, the program a browser starts for our
// extension: one local socket per browser, carrying channel calls. The relay greets
// the pet with "hello" {"pid": the browser's process, "family": "chromium" or
// "firefox"}; the pet asks "activeTab" (answer {"url", "title"}, or null when the
// browser has no window), "closeTab" {"url"} (answer {"closed", "title"}) and, now and
// then, "ping" (answer null: the relay is there).
namespace pemmo::browserRelay {

inline constexpr const char* channel = "pemmo/browser";
// The socket's role beside the pet's own (see runtimeSocketPath).
inline constexpr const char* socketRole = "browser";

inline constexpr const char* hello = "hello";
inline constexpr const char* activeTab = "activeTab";
inline constexpr const char* closeTab = "closeTab";
inline constexpr const char* ping = "ping";

// Between the relay and the extension, as JSON: {"id", "op", "url"?} one way, {"id",
// "url"?, "title"?, "closed"?} the other.
inline constexpr const char* closeOp = "closeTab";
inline constexpr const char* activeOp = "activeTab";

// How long an answer from the extension may take.
inline constexpr int answerTimeoutMs = 5000;

// A relay's messages carry one tab's address and title: a frame longer than this is
// no relay's, and ends its connection.
inline constexpr std::uint32_t maxFrameBytes = 256 * 1024;
// One relay runs per browser process that has the extension; more connections than
// this at once are refused, so nobody can make the pet hold their partial frames.
inline constexpr std::size_t maxRelays = 16;
// A connection that says nothing for this long is closed, so connections that only sit
// there cannot hold the relays' places. The pet pings each relay well within it.
inline constexpr int silentMs = 30'000;

}

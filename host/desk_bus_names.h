#pragma once

// The pet's names on the session bus, shared by the host and the widget program.
namespace pemmo::deskBus {

// Owned by the running host.
inline constexpr const char* service = "com.tarnwelly.pet";
inline constexpr const char* path = "/com/tarnwelly/pet";

// The widget's toggle: a signal without arguments that anyone may send; the host hides
// a visible pet and shows a hidden one on each.
inline constexpr const char* deskPath = "/com/tarnwelly/pet/desk";
inline constexpr const char* deskInterface = "com.tarnwelly.pet.desk";
inline constexpr const char* toggleSignal = "toggle";

// The focus filter: SetFocusSleep(bool sleep) on `service` at `path`.
inline constexpr const char* focusInterface = "com.tarnwelly.pet.Focus";
inline constexpr const char* setFocusSleepMethod = "SetFocusSleep";

}

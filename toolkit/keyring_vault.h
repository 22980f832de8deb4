#pragma once

#include "toolkit/secret_vault.h"

namespace pemmo {

// The module that keeps secrets in the desktop's secret store (Secret Service), and its
// one entry point: a function that makes that vault, which the caller owns. A module of
// its own, so the store's client library is loaded at the first secret kept or read, not
// by a pet that never signs in.
inline constexpr char keyringModule[] = "pemmo-keyring.so";
inline constexpr char keyringEntry[] = "pemmoMakeKeyringVault";
using MakeKeyringVault = SecretVault* (*)();

// Where the keyring keeps a secret, as the user reads it.
inline constexpr char keyringPlace[] = "your desktop\u2019s keyring";

}

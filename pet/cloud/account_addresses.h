#pragma once

#include "pet/services/cloud/cloud_endpoints.h"

#include <optional>

namespace pemmo {

class PrefsStore;

// The services an account was signed in with, kept beside the account in the
// preferences. Its refresh token and its documents belong to those services, whatever
// the settings say later, and a token is never sent to another one. They are "cloud."
// keys, so a sign-out forgets them with the account.
namespace account_addresses {

// The kept addresses and names, with what is not kept (the API key) from `configured`;
// none when the account keeps no identity address.
[[nodiscard]] std::optional<CloudEndpoints> kept(const PrefsStore& prefs, const CloudEndpoints& configured);
// False when the preferences could not take them.
[[nodiscard]] bool keep(PrefsStore& prefs, const CloudEndpoints& endpoints);

}

}

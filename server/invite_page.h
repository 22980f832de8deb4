#pragma once

#include "server/http_message.h"

#include <string>

namespace pemmo::server {

struct Account;
struct ServerContext;

// An invite link's code and key, as a person opening it brings them.
struct InviteAsk {
    std::string code;
    std::string key;

    bool operator==(const InviteAsk&) const = default;
};

// The page behind an invite link, "/f/<code>?k=<key>", open to any computer: it names
// the code's owner and offers to sign in and say hello. Its form (CSRF-checked) hands
// over to the OpenID Connect provider, and the hello goes once the person is back (see
// openid_sign_in.h); with the development sign-in instead (this computer only) the person
// signs in on the page by e-mail; with neither, it tells how to say hello from Pemmo.
// The hello is a "hello" note in the owner's inbox carrying the key, written by the
// server with the opener's own uid, and announced.
[[nodiscard]] Route invitePage(const ServerContext& context);

// Says hello to the owner of the invite in the name of `opener`: the page telling how it went.
[[nodiscard]] Response helloOnInvite(const ServerContext& context, const InviteAsk& invite, const Account& opener);

}

#pragma once

#include "server/http_message.h"

namespace pemmo::server {

struct ServerContext;

// The page behind an invite link, "/f/<code>?k=<key>", open to any computer: it names
// the code's owner and tells how to say hello from Pemmo. With the development sign-in
// (this computer only), the person who opened it may sign in on the page by e-mail;
// that sends the owner a "hello" note carrying the key, written by the server with the
// opener's own uid, and announces it.
[[nodiscard]] Route invitePage(const ServerContext& context);

}

#pragma once

namespace pemmo {

class StreamSocket;

// The process at the other end of a local socket runs as this user.
[[nodiscard]] bool peerIsThisUser(const StreamSocket& socket);

}

#pragma once

class QLocalSocket;

namespace pemmo {

// The process at the other end of a local socket runs as this user.
[[nodiscard]] bool peerIsThisUser(const QLocalSocket& socket);

}

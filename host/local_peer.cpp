/*
 * Compares the peer's user id, as the kernel reports it, with this process's effective one; a
 * failed lookup counts as another user.
 */
#include "host/local_peer.h"

#include "toolkit/stream_socket.h"

#include <sys/socket.h>
#include <unistd.h>

namespace pemmo {

bool peerIsThisUser(const StreamSocket& socket)
{
    ucred credentials {};
    socklen_t size = sizeof(credentials);
    const int descriptor = socket.descriptor();
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == geteuid();
}

}

#include "host/local_peer.h"

#include <QLocalSocket>
#include <sys/socket.h>
#include <unistd.h>

namespace pemmo {

bool peerIsThisUser(const QLocalSocket& socket)
{
    ucred credentials {};
    socklen_t size = sizeof(credentials);
    const auto descriptor = static_cast<int>(socket.socketDescriptor());
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == geteuid();
}

}

#include "tests/support/event_loop.h"
#include "tests/toolkit/engine_test_support.h"
#include "toolkit/stream_socket.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace pemmo {
namespace {

using test::waitUntil;

// Bytes go both ways whole, however large, and what one side writes just before it hangs
// up still reaches the other, which then hears the hang-up once.
TEST(StreamSocket, CarriesBytesBothWaysAndHearsTheHangUpAfterTheLastOnes)
{
    test::SocketLink link;
    ASSERT_TRUE(link.open());
    StreamSocket& client = *link.client;
    StreamSocket& accepted = *link.accepted;
    int hangUps = 0;
    QObject::connect(&client, &StreamSocket::disconnected, [&] { ++hangUps; });

    const QByteArray large(3 * 1024 * 1024, 'x');
    QByteArray atServer;
    QObject::connect(&accepted, &StreamSocket::readyRead, [&] { atServer += accepted.readAll(); });
    EXPECT_EQ(client.write(large), large.size());
    ASSERT_TRUE(waitUntil([&] { return atServer.size() >= large.size(); }, 10000));
    EXPECT_EQ(atServer, large);

    QByteArray atClient;
    QObject::connect(&client, &StreamSocket::readyRead, [&] { atClient += client.readAll(); });
    accepted.write("last words");
    accepted.disconnectFromPeer();
    ASSERT_TRUE(waitUntil([&] { return hangUps == 1; }));
    EXPECT_EQ(atClient, "last words");
    EXPECT_FALSE(client.isConnected());
    EXPECT_TRUE(client.failure().isEmpty());
    EXPECT_EQ(client.write("more"), -1);
    EXPECT_EQ(hangUps, 1);
}

// A peer writing as fast as it is read is read a bounded amount at a time, so the event
// loop goes on and a reader can refuse an oversize message before it is all held.
TEST(StreamSocket, APeerWritingWithoutPauseIsReadInBoundedGoes)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    StreamSocket reader;
    reader.adopt(ends[0]);
    constexpr qsizetype total = 16 * 1024 * 1024;
    std::thread writer([peer = ends[1]] {
        const QByteArray chunk(64 * 1024, 'x');
        for (qsizetype sent = 0; sent < total;) {
            const ssize_t wrote = ::send(peer, chunk.constData(), static_cast<std::size_t>(chunk.size()), MSG_NOSIGNAL);
            if (wrote <= 0)
                break;
            sent += wrote;
        }
        ::close(peer);
    });
    qsizetype heard = 0;
    qsizetype largest = 0;
    QObject::connect(&reader, &StreamSocket::readyRead, [&] {
        largest = std::max(largest, reader.bytesAvailable());
        heard += reader.readAll().size();
    });
    const bool whole = waitUntil([&] { return heard >= total; }, 30000);
    reader.abort();
    writer.join();
    ASSERT_TRUE(whole);
    EXPECT_LE(largest, 512 * 1024);
}

// A local socket is made for its owner alone, in place of one left at the path, and goes
// with its listener; nobody listening, a connection is refused at once.
TEST(StreamSocket, ALocalListenerIsItsOwnersAlone)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("pet.socket"));
    {
        StreamListener left;
        ASSERT_TRUE(left.listenAt(path));
    }
    StreamSocket refused;
    EXPECT_FALSE(refused.connectTo(path));
    EXPECT_FALSE(refused.isConnected());

    // Left behind as by a pet that ended without closing: a socket nobody listens at.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(QFileInfo::exists(path));
    StreamListener listener;
    ASSERT_TRUE(listener.listenAt(path)) << qPrintable(listener.errorString());
    struct stat status {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    StreamSocket client;
    ASSERT_TRUE(client.connectTo(path));
    StreamSocket* accepted = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (accepted = listener.nextPendingConnection()) != nullptr; }));
    EXPECT_TRUE(accepted->isConnected());
    listener.close();
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The loopback listener takes TCP connections at the port it names.
TEST(StreamSocket, ALoopbackListenerNamesItsPort)
{
    StreamListener listener;
    ASSERT_TRUE(listener.listenOnLoopback());
    ASSERT_NE(listener.port(), 0);
    const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(listener.port());
    ASSERT_EQ(::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    StreamSocket client;
    client.adopt(descriptor);
    StreamSocket* accepted = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (accepted = listener.nextPendingConnection()) != nullptr; }));
    QByteArray heard;
    QObject::connect(accepted, &StreamSocket::readyRead, [&] { heard += accepted->readAll(); });
    client.write("GET / HTTP/1.1\r\n");
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 16; }));
    EXPECT_EQ(heard, "GET / HTTP/1.1\r\n");
}

}
}

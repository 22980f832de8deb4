#include "host/relauncher.h"
#include "host/single_instance.h"
#include "host/toggle_listener.h"
#include "host/desk_bus_names.h"

#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "tests/support/private_session_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(SingleInstance, ALaterStartHandsItsCommandLineToThePetOfTheFolder)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::first);
    QSignalSpy received(&first, &SingleInstance::commandLineReceived);
    EXPECT_EQ(QFileInfo(first.serverPath()).ownerId(), geteuid());
    EXPECT_EQ(QFileInfo(first.serverPath()).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);

    for (const QStringList& arguments : { QStringList { QStringLiteral("--toggle") }, QStringList {} }) {
        SingleInstance later(folder.path());
        EXPECT_EQ(later.claim(arguments), SingleInstance::Claim::handedOver);
    }
    ASSERT_TRUE(test::waitUntil([&] { return received.count() == 2; }));
    EXPECT_EQ(received[0][0].toStringList(), QStringList { QStringLiteral("--toggle") });
    EXPECT_EQ(received[1][0].toStringList(), QStringList {});

    // Another data folder has its own pet.
    QTemporaryDir other;
    SingleInstance elsewhere(other.path());
    EXPECT_EQ(elsewhere.claim({}), SingleInstance::Claim::first);
    EXPECT_NE(elsewhere.serverPath(), first.serverPath());
}

// Later starts send a short command line and hang up: connections beyond a few, and a
// frame longer than a command line, are turned away, so nobody makes the pet hold megabytes.
TEST(SingleInstance, ConnectionsAndTheirFramesAreCapped)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::first);
    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    for (int i = 0; i < 40; ++i) {
        sockets.push_back(std::make_unique<QLocalSocket>());
        sockets.back()->connectToServer(first.serverPath());
        ASSERT_TRUE(sockets.back()->waitForConnected(5000));
    }
    const auto connected = [&] {
        return std::count_if(sockets.begin(), sockets.end(), [](const auto& socket) { return socket->state() == QLocalSocket::ConnectedState; });
    };
    EXPECT_TRUE(test::waitUntil([&] { return connected() == std::ptrdiff_t(SingleInstance::maxConnections); }));
    test::spinEvents(100);
    EXPECT_EQ(connected(), std::ptrdiff_t(SingleInstance::maxConnections));

    // A frame that says it is a megabyte long, of which only the head ever comes.
    QByteArray head(4, '\0');
    const std::uint32_t length = 1024 * 1024;
    std::memcpy(head.data(), &length, sizeof length);
    QLocalSocket& kept = **std::find_if(sockets.begin(), sockets.end(), [](const auto& socket) { return socket->state() == QLocalSocket::ConnectedState; });
    kept.write(head + QByteArray(64, 'x'));
    EXPECT_TRUE(test::waitUntil([&] { return kept.state() == QLocalSocket::UnconnectedState; }));

    // Once the others hang up, a later start is heard again.
    QSignalSpy received(&first, &SingleInstance::commandLineReceived);
    sockets.clear();
    SingleInstance later(folder.path());
    EXPECT_EQ(later.claim({ QStringLiteral("--toggle") }), SingleInstance::Claim::handedOver);
    EXPECT_TRUE(test::waitUntil([&] { return received.count() == 1; }));
}

// Connections that send a byte now and then and never a whole frame hold their places
// only for a frame's deadline: a later start, turned away meanwhile, is heard soon after.
TEST(SingleInstance, ConnectionsThatTrickleBytesHoldNoPlace)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    first.setFrameDeadline(200);
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::first);
    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    for (std::size_t i = 0; i < SingleInstance::maxConnections; ++i) {
        sockets.push_back(std::make_unique<QLocalSocket>());
        sockets.back()->connectToServer(first.serverPath());
        ASSERT_TRUE(sockets.back()->waitForConnected(5000));
    }
    // Each says a frame of a kilobyte is coming, then sends a byte of it every 50 ms.
    QByteArray head(4, '\0');
    const std::uint32_t length = 1024;
    std::memcpy(head.data(), &length, sizeof length);
    for (const auto& socket : sockets)
        socket->write(head);
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        for (const auto& socket : sockets) {
            if (socket->state() == QLocalSocket::ConnectedState)
                socket->write("x", 1);
        }
    });
    trickle.start(50);
    test::spinEvents(100);

    QSignalSpy received(&first, &SingleInstance::commandLineReceived);
    SingleInstance later(folder.path());
    EXPECT_EQ(later.claim({ QStringLiteral("--toggle") }), SingleInstance::Claim::handedOver);
    EXPECT_TRUE(test::waitUntil([&] { return received.count() == 1; }));
    EXPECT_TRUE(std::none_of(sockets.begin(), sockets.end(), [](const auto& socket) { return socket->state() == QLocalSocket::ConnectedState; }));
}

TEST(SingleInstance, TheFolderIsFreeAgainWhenItsPetEndsOrLetsGo)
{
    QTemporaryDir folder;
    {
        SingleInstance first(folder.path());
        ASSERT_EQ(first.claim({}), SingleInstance::Claim::first);
    }
    SingleInstance next(folder.path());
    ASSERT_EQ(next.claim({}), SingleInstance::Claim::first);
    next.release();
    SingleInstance after(folder.path());
    EXPECT_EQ(after.claim({}), SingleInstance::Claim::first);
}

// What a crash, a kill or a power cut can leave in place of the lock: the folder is
// taken over every time; only a live pet keeps it.
TEST(SingleInstance, ALockLeftBehindIsTakenOver)
{
    struct Left {
        const char* name;
        QByteArray bytes;
    };
    const Left cases[] = {
        { "an empty file", {} },
        { "garbage", QByteArray("\xff\x00lock\n\n\n", 10) },
        { "a process long gone", QByteArray("2147483646\npemmo\nelsewhere\n") },
    };
    for (const Left& left : cases) {
        SCOPED_TRACE(left.name);
        QTemporaryDir folder;
        QFile lock(folder.filePath(QStringLiteral("pemmo.lock")));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(left.bytes);
        lock.close();
        SingleInstance pet(folder.path());
        ASSERT_EQ(pet.claim({}), SingleInstance::Claim::first);
        // And it is the pet of the folder from now on.
        EXPECT_EQ(SingleInstance(folder.path()).claim({}), SingleInstance::Claim::handedOver);
    }
}

// A link to the folder is the same folder: a start through it reaches the pet.
TEST(SingleInstance, TwoPathsToOneFolderLeadToOnePet)
{
    QTemporaryDir folder;
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("pemmo"));
    ASSERT_TRUE(QFile::link(folder.path(), link));
    SingleInstance pet(folder.path());
    ASSERT_EQ(pet.claim({}), SingleInstance::Claim::first);
    QSignalSpy received(&pet, &SingleInstance::commandLineReceived);
    SingleInstance throughLink(link);
    EXPECT_EQ(throughLink.serverPath(), pet.serverPath());
    EXPECT_EQ(throughLink.claim({ QStringLiteral("--toggle") }), SingleInstance::Claim::handedOver);
    EXPECT_TRUE(test::waitUntil([&] { return received.count() == 1; }));
}

TEST(Relauncher, EndsThisPetOnlyOnceTheNewOneStartedAndTheNewOneWaitsForIt)
{
    QTemporaryDir folder;
    SingleInstance instance(folder.path());
    ASSERT_EQ(instance.claim({}), SingleInstance::Claim::first);
    int exits = 0;

    Relauncher broken(instance, [&] { ++exits; }, folder.filePath(QStringLiteral("no-such-program")));
    EXPECT_FALSE(broken.relaunch());
    EXPECT_EQ(exits, 0);
    // This pet carries on and still answers later starts.
    EXPECT_EQ(SingleInstance(folder.path()).claim({}), SingleInstance::Claim::handedOver);

    // The new pet learns from its environment that it takes over.
    const QString marker = folder.filePath(QStringLiteral("environment"));
    Relauncher working(instance, [&] { ++exits; }, QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("echo $%1 > '%2'").arg(QLatin1String(SingleInstance::takeOverVariable), marker) });
    EXPECT_TRUE(working.relaunch());
    EXPECT_EQ(exits, 1);
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(marker).size() > 0; }));

    // Until this pet has ended, the folder is not the new one's.
    EXPECT_EQ(SingleInstance(folder.path()).takeOver(100), SingleInstance::Claim::failed);
    instance.release();
    EXPECT_EQ(SingleInstance(folder.path()).takeOver(100), SingleInstance::Claim::first);
}

TEST(ToggleListener, TheWidgetsSignalOnTheSessionBusTogglesThePetAtTheFastestAHandCan)
{
    // A bus of its own, so no other test's toggles are heard here or there.
    test::PrivateSessionBus session(QProcessEnvironment::systemEnvironment());
    if (!session.isRunning())
        GTEST_SKIP() << "no session bus: " << session.why().toStdString();
    QDBusConnection bus = session.connect(QStringLiteral("toggle-test"));
    test::FakeClock clock(1'000'000);
    ToggleListener listener(clock);
    ASSERT_TRUE(listener.listen(bus));
    QSignalSpy toggled(&listener, &ToggleListener::toggled);
    const auto send = [&](const char* name) {
        bus.send(QDBusMessage::createSignal(
            QString::fromLatin1(deskBus::deskPath), QString::fromLatin1(deskBus::deskInterface), QString::fromLatin1(name)));
    };
    send(deskBus::toggleSignal);
    EXPECT_TRUE(test::waitUntil([&] { return toggled.count() == 1; }));
    send("somethingElse");
    test::spinEvents(50);
    EXPECT_EQ(toggled.count(), 1);

    // A flood: a few at once, then one for each second that passes.
    for (int i = 0; i < 200; ++i)
        send(deskBus::toggleSignal);
    EXPECT_TRUE(test::waitUntil([&] { return toggled.count() == ToggleListener::burst; }));
    test::spinEvents(200);
    EXPECT_EQ(toggled.count(), ToggleListener::burst);
    clock.advance(ToggleListener::refillMs);
    for (int i = 0; i < 20; ++i)
        send(deskBus::toggleSignal);
    EXPECT_TRUE(test::waitUntil([&] { return toggled.count() == ToggleListener::burst + 1; }));
    test::spinEvents(200);
    EXPECT_EQ(toggled.count(), ToggleListener::burst + 1);
}

}
}

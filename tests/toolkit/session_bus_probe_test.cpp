#include "toolkit/session_bus_probe.h"

#include "tests/support/private_session_bus.h"
#include "tests/support/scoped_env.h"

#include <QLocalServer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using bus_probe::Answer;

// A bus is asked before anything may wait on it: a live daemon answers, a socket that
// takes the connection and never answers is silent, and an address nobody listens at, or
// one the probe cannot try, is left for libdbus to refuse at once.
TEST(BusProbe, TellsABusThatAnswersFromOneThatIsSilent)
{
    test::PrivateSessionBus bus(QProcessEnvironment::systemEnvironment());
    if (!bus.isRunning())
        GTEST_SKIP() << bus.why().toStdString();
    QTemporaryDir folder;
    // The kernel takes connections on the server's behalf; nobody ever reads them.
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(folder.filePath("silent")));
    const std::string silentAddress = "unix:path=" + folder.filePath("silent").toStdString();
    const std::string nobody = "unix:path=" + folder.filePath("nobody").toStdString();
    const struct {
        std::string address;
        Answer answer;
    } cases[] = {
        { bus.address().toStdString(), Answer::answers },
        { silentAddress, Answer::silent },
        { silentAddress + ",guid=0123456789abcdef0123456789abcdef", Answer::silent },
        { nobody, Answer::unreachable },
        { nobody + ";" + bus.address().toStdString(), Answer::answers },
        { "tcp:host=127.0.0.1,port=1", Answer::unreachable },
        { "", Answer::unreachable },
    };
    for (const auto& [address, answer] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(bus_probe::ask(address, 200).get(), answer);
    }
}

// A program started on a silent session bus goes on without it: the bus is named as none,
// which libdbus refuses at once, and one that answers is left as it is.
TEST(BusProbe, AStartPointsAwayFromASilentBusOnly)
{
    QTemporaryDir folder;
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(folder.filePath("silent")));
    const QByteArray silentAddress = "unix:path=" + folder.filePath("silent").toUtf8();
    {
        const test::ScopedEnv session(bus_probe::sessionVariable, silentAddress);
        const test::ScopedEnv accessibility(bus_probe::accessibilityVariable, QByteArray());
        bus_probe::StartProbe probe(200);
        probe.settle("test");
        EXPECT_EQ(qgetenv(bus_probe::sessionVariable), bus_probe::noBus);
    }
    test::PrivateSessionBus bus(QProcessEnvironment::systemEnvironment());
    if (!bus.isRunning())
        GTEST_SKIP() << bus.why().toStdString();
    const test::ScopedEnv accessibility(bus_probe::accessibilityVariable, silentAddress);
    bus_probe::StartProbe probe(200);
    probe.settle("test");
    EXPECT_EQ(qgetenv(bus_probe::sessionVariable), bus.address().toUtf8());
    EXPECT_EQ(qgetenv(bus_probe::accessibilityVariable), bus_probe::noBus);
}

}
}

#include "toolkit/session_bus_probe.h"

#include "tests/support/dbus_mock.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/scoped_env.h"
#include "tests/support/silent_bus.h"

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
    const test::SilentBus silent;
    ASSERT_TRUE(silent.isListening());
    const std::string silentAddress = silent.address().toStdString();
    const QTemporaryDir folder;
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
    const test::SilentBus silent;
    ASSERT_TRUE(silent.isListening());
    const QByteArray silentAddress = silent.address().toUtf8();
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

// Where the environment names no accessibility bus, the desktop's service on the session
// bus gives its address out, and the toolkit's bridge goes there: a silent one there is
// named as none, so the bridge never waits on it, and one that answers, or none, is left
// to the toolkit.
TEST(BusProbe, TheAccessibilityBusTheDesktopGivesOutIsAskedWithinTheSameLimit)
{
    test::PrivateSessionBus bus(QProcessEnvironment::systemEnvironment());
    if (!bus.isRunning())
        GTEST_SKIP() << bus.why().toStdString();
    const test::SilentBus silent;
    ASSERT_TRUE(silent.isListening());
    const test::ScopedEnv accessibility(bus_probe::accessibilityVariable, QByteArray());
    const auto settled = [] {
        bus_probe::StartProbe probe(1000);
        probe.settle("test");
        const QByteArray named = qgetenv(bus_probe::accessibilityVariable);
        qunsetenv(bus_probe::accessibilityVariable);
        return named;
    };
    EXPECT_EQ(settled(), "") << "no accessibility service runs";

    test::DBusMock service(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        bus.connect(QStringLiteral("accessibility-service")));
    if (!service.isRunning())
        GTEST_SKIP() << service.why().toStdString();
    const struct {
        QString address;
        QByteArray named;
    } cases[] = {
        { silent.address(), bus_probe::noBus },
        { bus.address(), "" },
    };
    for (const auto& [address, named] : cases) {
        SCOPED_TRACE(address.toStdString());
        ASSERT_TRUE(service.addMethod(QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"), "", "s",
            QStringLiteral("ret = '%1'").arg(address)));
        EXPECT_EQ(settled(), named);
        EXPECT_EQ(qgetenv(bus_probe::sessionVariable), bus.address().toUtf8());
    }
}

}
}

#include "host/desk_bus_names.h"
#include "host/panel_host.h"

#include "tests/support/event_loop.h"
#include "tests/support/private_session_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

constexpr int startTimeoutMs = 20000;
const QString pemmoProgram = QStringLiteral(PEMMO_BINARY_DIR "/pemmo");

// The visible windows of that name, by xdotool.
QStringList visibleWindows(const QString& name)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--name"), QStringLiteral("^") + name + QStringLiteral("$") });
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QSize windowSize(const QString& window)
{
    QProcess geometry;
    geometry.start(QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
    geometry.waitForFinished(5000);
    QSize size;
    for (const QString& line : QString::fromUtf8(geometry.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("WIDTH=")))
            size.setWidth(line.mid(6).toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            size.setHeight(line.mid(7).toInt());
    }
    return size;
}

// A pet of its own data folder, running as the user starts it.
class PemmoProcess {
public:
    PemmoProcess()
    {
        m_environment.insert(QStringLiteral("PEMMO_HOME"), m_home.path());
        m_environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/pemmo-test"));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_pet.setProcessEnvironment(m_environment);
        m_pet.setProcessChannelMode(QProcess::ForwardedChannels);
        m_pet.start(pemmoProgram, {});
    }
    ~PemmoProcess()
    {
        m_pet.terminate();
        if (!m_pet.waitForFinished(5000))
            m_pet.kill();
        m_pet.waitForFinished(2000);
    }

    // Runs `pemmo` again on the same data folder; its exit code.
    int again(const QStringList& arguments)
    {
        QProcess later;
        later.setProcessEnvironment(m_environment);
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        later.start(pemmoProgram, arguments);
        if (!later.waitForFinished(startTimeoutMs))
            return -1;
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1;
    }

    bool isRunning() const { return m_pet.state() == QProcess::Running; }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QProcess m_pet;
};

bool petShown()
{
    return !visibleWindows(QStringLiteral("Pemmo")).isEmpty();
}

TEST(Pemmo, ASecondStartTogglesThePetAndTheWidgetsSignalDoesToo)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    // A bus of its own: no other test's toggles reach this pet, nor its names theirs.
    const test::PrivateSessionBus session(QProcessEnvironment::systemEnvironment());
    if (!session.isRunning())
        GTEST_SKIP() << "no session bus: " << session.why().toStdString();
    PemmoProcess pet;
    ASSERT_TRUE(test::waitUntil(petShown, startTimeoutMs)) << "the pet's window never showed";

    EXPECT_EQ(pet.again({ QStringLiteral("--toggle") }), 0);
    EXPECT_TRUE(test::waitUntil([] { return !petShown(); }, startTimeoutMs)) << "the pet did not hide";
    EXPECT_EQ(pet.again({}), 0);
    EXPECT_TRUE(test::waitUntil(petShown, startTimeoutMs)) << "a plain start did not bring the pet back";

    QDBusConnection bus = QDBusConnection::connectToBus(session.address(), QStringLiteral("widget-of-the-test"));
    bus.send(QDBusMessage::createSignal(QString::fromLatin1(deskBus::deskPath), QString::fromLatin1(deskBus::deskInterface),
        QString::fromLatin1(deskBus::toggleSignal)));
    EXPECT_TRUE(test::waitUntil([] { return !petShown(); }, startTimeoutMs)) << "the signal did not hide the pet";
    EXPECT_TRUE(pet.isRunning());
}

TEST(Pemmo, TheRoomPanelIsAWindowOfItsOwnInAChildProcess)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    QTemporaryDir home;
    qputenv("PEMMO_HOME", home.path().toUtf8());
    PanelHost panels([](const PanelMessage&) { }, pemmoProgram);
    panels.open(PanelScreen::room, 3);
    ASSERT_TRUE(test::waitUntil([] { return !visibleWindows(QStringLiteral("Room")).isEmpty(); }, startTimeoutMs));
    const QStringList rooms = visibleWindows(QStringLiteral("Room"));
    ASSERT_EQ(rooms.size(), 1);
    EXPECT_EQ(windowSize(rooms.front()), QSize(420, 820));
    EXPECT_NE(panels.processId(), QCoreApplication::applicationPid());

    panels.open(PanelScreen::hunt, 3);
    EXPECT_TRUE(test::waitUntil([] { return !visibleWindows(QStringLiteral("Treasure Hunt")).isEmpty(); }, startTimeoutMs));
    EXPECT_TRUE(test::waitUntil([] { return visibleWindows(QStringLiteral("Room")).isEmpty(); }, startTimeoutMs));
    panels.close();
    EXPECT_TRUE(test::waitUntil([] { return visibleWindows(QStringLiteral("Treasure Hunt")).isEmpty(); }, startTimeoutMs));
    qunsetenv("PEMMO_HOME");
}

}
}

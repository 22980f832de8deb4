#include "host/desk_bus_names.h"
#include "host/panel_host.h"
#include "host/panel_window.h"
#include "host/share_host.h"
#include "host/sound/audio_output.h"

#include "tests/build_paths.h"
#include "tests/support/dbus_mock.h"
#include "tests/support/event_loop.h"
#include "tests/support/loaded_libraries.h"
#include "tests/support/own_display.h"
#include "tests/support/pemmo_process.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/scoped_env.h"
#include "tests/support/silent_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace pemmo {
namespace {

using test::PemmoProcess;
using test::startTimeoutMs;
using test::visibleWindows;
using test::windowSize;

const QString pemmoProgram = QStringLiteral(PEMMO_BINARY_DIR "/pemmo");

// A pet started as the user starts it, on a session bus of its own: no other test's
// toggles reach this pet, nor its names theirs.
class PemmoOnItsBus : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        m_session = std::make_unique<test::PrivateSessionBus>(QProcessEnvironment::systemEnvironment());
        if (!m_session->isRunning())
            GTEST_SKIP() << "no session bus: " << m_session->why().toStdString();
        m_pet = std::make_unique<PemmoProcess>();
        ASSERT_TRUE(test::waitUntil([&] { return m_pet->ready(); }, startTimeoutMs))
            << "the pet's window never showed, or it never took its bus name";
    }

    std::unique_ptr<test::PrivateSessionBus> m_session;
    std::unique_ptr<PemmoProcess> m_pet;
};

TEST_F(PemmoOnItsBus, ASecondStartTogglesThePetAndTheWidgetsSignalDoesToo)
{
    PemmoProcess& pet = *m_pet;
    test::PrivateSessionBus& session = *m_session;

    EXPECT_EQ(pet.again({ QStringLiteral("--toggle") }), 0);
    EXPECT_TRUE(test::waitUntil([&] { return !pet.shown(); }, startTimeoutMs)) << "the pet did not hide";
    EXPECT_EQ(pet.again({}), 0);
    EXPECT_TRUE(test::waitUntil([&] { return pet.shown(); }, startTimeoutMs)) << "a plain start did not bring the pet back";

    QDBusConnection bus = session.connect(QStringLiteral("widget-of-the-test"));
    bus.send(QDBusMessage::createSignal(QString::fromLatin1(deskBus::deskPath), QString::fromLatin1(deskBus::deskInterface),
        QString::fromLatin1(deskBus::toggleSignal)));
    EXPECT_TRUE(test::waitUntil([&] { return !pet.shown(); }, startTimeoutMs)) << "the signal did not hide the pet";
    EXPECT_TRUE(pet.isRunning());
}

// The libraries of the parts a pet uses only once asked to (signed in, meetings on, a tab
// to close, a clip) come as modules, later: a pet as it starts loads none of them. Nor,
// off GNOME, GLib's settings, which only GNOME's do-not-disturb reads. The sound module
// comes with the senses' first question of who sounds, moments after the first frame.
TEST_F(PemmoOnItsBus, ANewPetStartsWithoutTheLibrariesOfPartsItHasNotUsed)
{
    std::vector<const char*> unused { "libsecret", "libical", "libQt6WebSockets", "libgif" };
    if (!qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        unused.insert(unused.end(), { "libgio-2.0", "libdconfsettings" });
    for (const char* library : unused)
        EXPECT_FALSE(test::isLoaded(QString::fromLatin1(library), m_pet->pid())) << library;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_pet->pid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("modules/pemmo-") && !line.contains(AudioOutput::module))
            ADD_FAILURE() << line.constData();
    }
    EXPECT_TRUE(test::isLoaded(QStringLiteral("libpemmo_app"), m_pet->pid())) << "the pet's libraries cannot be read";
}

TEST(Pemmo, WithoutADisplayThePetAndTheWidgetSaySoAndEndWithoutCrashing)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("PEMMO_HOME"), home.path());
    for (const QString& program : { pemmoProgram, QStringLiteral(PEMMO_BINARY_DIR "/pemmo-widget") }) {
        SCOPED_TRACE(program.toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, {});
        ASSERT_TRUE(process.waitForFinished(startTimeoutMs));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(process.readAllStandardError().contains("no X display (DISPLAY is not set)"));
    }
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
    EXPECT_EQ(windowSize(rooms.front()), panelSize(QGuiApplication::primaryScreen()->availableGeometry()));
    EXPECT_NE(panels.processId(), QCoreApplication::applicationPid());

    panels.open(PanelScreen::hunt, 3);
    EXPECT_TRUE(test::waitUntil([] { return !visibleWindows(QStringLiteral("Treasure Hunt")).isEmpty(); }, startTimeoutMs));
    EXPECT_TRUE(test::waitUntil([] { return visibleWindows(QStringLiteral("Room")).isEmpty(); }, startTimeoutMs));
    panels.close();
    EXPECT_TRUE(test::waitUntil([] { return visibleWindows(QStringLiteral("Treasure Hunt")).isEmpty(); }, startTimeoutMs));
    qunsetenv("PEMMO_HOME");
}

TEST(Pemmo, TheShareWindowIsTheGifEngineInAChildProcess)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    QTemporaryDir home;
    qputenv("PEMMO_HOME", home.path().toUtf8());
    const QString title = QStringLiteral("Share a Clip");
    ShareHost share(pemmoProgram);
    share.open();
    ASSERT_TRUE(test::waitUntil([&] { return !visibleWindows(title).isEmpty(); }, startTimeoutMs));
    const qint64 pid = share.processId();
    EXPECT_NE(pid, QCoreApplication::applicationPid());
    share.open(); // fronts the open one
    EXPECT_EQ(share.processId(), pid);
    EXPECT_EQ(visibleWindows(title).size(), 1);
    share.close();
    EXPECT_TRUE(test::waitUntil([&] { return visibleWindows(title).isEmpty(); }, startTimeoutMs));
    EXPECT_FALSE(share.isOpen());
    qunsetenv("PEMMO_HOME");
}

// A screen reader is on, and the accessibility bus the desktop names takes connections and
// never answers, whether its service on the session bus gives that bus out or the X display
// names it: the pet starts without the toolkit's accessibility bridge, says so once,
// answers a later start and ends on a stop.
TEST(Pemmo, AnAccessibilityBusThatNeverAnswersHoldsThePetUpNowhere)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    const test::SilentBus silent;
    ASSERT_TRUE(silent.isListening());
    const QString silentAddress = silent.address();
    const test::ScopedEnv accessibility("AT_SPI_BUS_ADDRESS", QByteArray());
    for (const bool namedByDisplay : { false, true }) {
        SCOPED_TRACE(namedByDisplay ? "named by the X display" : "given out on the session bus");
        test::PrivateSessionBus session(QProcessEnvironment::systemEnvironment());
        if (!session.isRunning())
            GTEST_SKIP() << "no session bus: " << session.why().toStdString();
        test::DBusMock service(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
            session.connect(QStringLiteral("accessibility-service")));
        if (!service.isRunning())
            GTEST_SKIP() << service.why().toStdString();
        ASSERT_TRUE(service.addProperties(QStringLiteral("org.a11y.Status"),
            { { QStringLiteral("IsEnabled"), true }, { QStringLiteral("ScreenReaderEnabled"), true } }));
        // Where the display names the silent bus, the service gives out one that answers.
        const QString givenOut = namedByDisplay ? session.address() : silentAddress;
        ASSERT_TRUE(service.addMethod(QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"), QString(),
            QStringLiteral("s"), QStringLiteral("ret = '%1'").arg(givenOut)));
        // A display of the test's own: one a program left naming its accessibility bus
        // would be where the pet looks first.
        test::OwnDisplay display(QSize(640, 480), test::OwnDisplay::Manager::none);
        ASSERT_TRUE(display.isRunning()) << display.why().toStdString();
        const test::ScopedEnv onDisplay("DISPLAY", display.name().toUtf8());
        if (namedByDisplay) {
            // A client that stays keeps the server from starting afresh, which would clear
            // the root window's properties, once the others have gone.
            display.start(QStringLiteral("xprop"), { "-root", "-spy", "AT_SPI_BUS" });
            ASSERT_TRUE(test::waitUntil([&] {
                const bool set = display.run(QStringLiteral("xprop"), { "-root", "-format", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", silentAddress }).has_value();
                const std::optional<QString> named = display.run(QStringLiteral("xprop"), { "-root", "AT_SPI_BUS" });
                return set && named && named->contains(silentAddress);
            }));
        }

        QTemporaryDir home;
        QProcess pet;
        QByteArray said;
        ASSERT_TRUE(test::startPemmo(pet, home, &said)) << said.toStdString();
        EXPECT_EQ(said.count("does not answer"), 1) << said.toStdString();
        QProcess later;
        later.setProcessEnvironment(pet.processEnvironment());
        later.start(test::pemmoPath(), {});
        ASSERT_TRUE(later.waitForFinished(startTimeoutMs));
        EXPECT_EQ(later.exitCode(), 0) << "a later start was not answered";
        ::kill(static_cast<pid_t>(pet.processId()), SIGTERM);
        ASSERT_TRUE(pet.waitForFinished(20'000));
        EXPECT_EQ(pet.exitCode(), 0);
    }
}

}
}

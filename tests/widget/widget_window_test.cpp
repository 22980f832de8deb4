#include "host/desk_bus_names.h"
#include "tests/build_paths.h"
#include "tests/support/event_loop.h"
#include "tests/support/private_session_bus.h"
#include "widget/desk_toggle.h"
#include "widget/widget_window.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// Counts the toggles heard on the bus, as the running pet hears them.
class ToggleListener : public QObject {
    Q_OBJECT
public:
    ToggleListener(test::PrivateSessionBus& session, const QString& name)
        : bus(session.connect(name))
    {
        listening = bus.connect(QString(), QString::fromLatin1(deskBus::deskPath), QString::fromLatin1(deskBus::deskInterface),
            QString::fromLatin1(deskBus::toggleSignal), this, SLOT(onToggle()));
        // The bus learns what we listen for without answering; one answered call after it
        // makes sure it has, before any other program sends.
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    }
    QDBusConnection bus;
    bool listening = false;
    int toggles = 0;

public slots:
    void onToggle() { ++toggles; }
};

TEST(WidgetWindowTest, EachPressSendsOneToggle)
{
    // A bus of its own: no running pet elsewhere hears these toggles.
    test::PrivateSessionBus session(QProcessEnvironment::systemEnvironment());
    if (!session.isRunning())
        GTEST_SKIP() << "no session bus: " << session.why().toStdString();
    ToggleListener pet(session, QStringLiteral("widget-test-pet"));
    ASSERT_TRUE(pet.listening);
    const QDBusConnection widgetBus = session.connect(QStringLiteral("widget-test-widget"));
    WidgetWindow window(QImage(), [&] { sendDeskToggle(widgetBus); });
    EXPECT_EQ(window.button().text(), QStringLiteral("Show / Hide"));
    window.button().click();
    EXPECT_TRUE(test::waitUntil([&] { return pet.toggles == 1; }));
    window.button().click();
    EXPECT_TRUE(test::waitUntil([&] { return pet.toggles == 2; }));
}

TEST(WidgetWindowTest, TheLaunchersActionTogglesAndNeverFailsWithoutAPet)
{
    const QString program = QStringLiteral(PEMMO_BINARY_DIR "/pemmo-widget");
    // The program finds the test's own bus through the environment.
    test::PrivateSessionBus session(QProcessEnvironment::systemEnvironment());
    if (!session.isRunning())
        GTEST_SKIP() << "no session bus: " << session.why().toStdString();
    // Nobody listens: nothing happens, and that is no error.
    EXPECT_EQ(QProcess::execute(program, { QStringLiteral("--toggle") }), 0);

    ToggleListener pet(session, QStringLiteral("widget-test-launcher"));
    ASSERT_TRUE(pet.listening);
    EXPECT_EQ(QProcess::execute(program, { QStringLiteral("--toggle") }), 0);
    EXPECT_TRUE(test::waitUntil([&] { return pet.toggles == 1; }));
}

// The window manager frames it (with its close button), and the usual keys close it.
TEST(WidgetWindowTest, HasAFrameAndClosesWithEscCtrlWAndCtrlQ)
{
    for (const QKeySequence& keys : { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_Q) }) {
        WidgetWindow window(QImage(), [] {});
        EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keySequence(&window, keys);
        EXPECT_TRUE(test::waitUntil([&] { return !window.isVisible(); })) << keys.toString().toStdString() << " left it open";
    }
}

TEST(WidgetWindowTest, ThePictureIsCroppedToThePetAndFitted)
{
    QImage picture(240, 240, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    EXPECT_TRUE(WidgetWindow::fitted(picture, 74).isNull());
    for (int y = 100; y < 150; ++y)
        for (int x = 60; x < 160; ++x)
            picture.setPixelColor(x, y, Qt::red);
    const QImage fitted = WidgetWindow::fitted(picture, 74);
    EXPECT_EQ(fitted.size(), QSize(148, 74));
    EXPECT_EQ(fitted.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(WidgetWindow::fitted(QImage(), 74).isNull());
}

}
}

#include "widget_window_test.moc"

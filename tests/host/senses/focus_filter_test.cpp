/*
 * Follows one on-off value, the focus sleep, from the desktop's do-not-disturb switch and from a
 * method other programs call on the session bus. FocusFilter reaches the value through a pair of
 * functions, so a plain bool or real HostSettings can stand behind it. The bus tests use a private
 * bus, with pet and caller as separate connections on one thread, so replies need the event loop
 * to run. The GNOME and KDE switches are tested against in-memory settings and a fake notification
 * server. Qt's signals macro is set aside around gio.h, whose headers use that word as a name.
 */
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "host/desk_bus_names.h"
#include "host/senses/do_not_disturb.h"
#include "host/host_settings.h"
#include "host/senses/focus_filter.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/wal_commits.h"
#include "toolkit/clock.h"
#include "toolkit/prefs_store.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

class FakeDoNotDisturb final : public DoNotDisturb {
public:
    std::optional<bool> isOn() const override { return on; }
    void set(bool value)
    {
        // Stored before the signal goes out, so a receiver that asks isOn() already gets the new
        // value.
        on = value;
        emit changed(value);
    }
    // No value means the state is unknown. Assigning it directly, without set, gives a state that
    // was there before anyone listened.
    std::optional<bool> on;
};

// A connection of its own, as another program on the bus would have.
QDBusConnection connectionTo(test::PrivateSessionBus& session, const QString& name)
{
    return session.connect(name);
}

QDBusMessage callPet(QDBusConnection otherProgram, const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(deskBus::service), QString::fromLatin1(deskBus::path), interface, method);
    call.setArguments(arguments);
    // Asked without blocking: the pet answers on this same thread's event loop.
    QDBusPendingCall pending = otherProgram.asyncCall(call);
    test::waitUntil([&] { return pending.isFinished(); });
    // If the wait ran out before the reply came, Qt returns an invalid message here, which fails
    // the callers' check for ReplyMessage.
    return pending.reply();
}

TEST(FocusFilterTest, TheDesktopsQuietTimeAndTheBusMethodSetTheFocusSleep)
{
    // A bus of its own, so the pet's name is free whatever else runs.
    test::PrivateSessionBus session(QProcessEnvironment::systemEnvironment());
    if (!session.isRunning())
        GTEST_SKIP() << "no session bus: " << session.why().toStdString();
    const QDBusConnection petBus = connectionTo(session, QStringLiteral("focus-pet"));
    const QDBusConnection client = connectionTo(session, QStringLiteral("focus-client"));
    bool focusQuiet = false;
    FakeDoNotDisturb desktop;
    desktop.on = true;
    // The constructor already applies the desktop's state: focusQuiet goes from false to true
    // before any change is signalled.
    FocusFilter filter({ [&] { return focusQuiet; }, [&](bool on) { focusQuiet = on; } }, &desktop, SystemClock::instance());
    EXPECT_TRUE(focusQuiet) << "the desktop's state at start";
    ASSERT_TRUE(filter.offer(petBus));

    struct Step {
        const char* what;
        std::function<void()> act;
        bool focusQuiet;
        const char* display;
    };
    const auto setFocusSleep = [&](bool sleep) {
        // sleep is copied because the step runs after setFocusSleep has returned; a reference to
        // the parameter would dangle.
        return [&, sleep] {
            const QDBusMessage reply = callPet(client, QString::fromLatin1(deskBus::focusInterface),
                QString::fromLatin1(deskBus::setFocusSleepMethod), { sleep });
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        };
    };
    // Each step flips the value left by the one before, starting from true, so a step without
    // effect fails. SetFocusSleep(false) works while the desktop's switch is still on: the latest
    // word wins, whichever side it comes from.
    const Step steps[] = {
        { "do-not-disturb off", [&] { desktop.set(false); }, false, "Pet stays awake" },
        { "do-not-disturb on", [&] { desktop.set(true); }, true, "Pet sleeps" },
        { "SetFocusSleep(false)", setFocusSleep(false), false, "Pet stays awake" },
        { "SetFocusSleep(true)", setFocusSleep(true), true, "Pet sleeps" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(focusQuiet, step.focusQuiet);
        const QDBusMessage display = callPet(client, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
            { QString::fromLatin1(deskBus::focusInterface), QStringLiteral("Display") });
        ASSERT_EQ(display.arguments().size(), 1);
        // Get wraps the property in a D-Bus variant, hence the two unwrappings before the text.
        EXPECT_EQ(display.arguments().constFirst().value<QDBusVariant>().variant().toString(), QLatin1String(step.display));
    }

    // A second pet cannot take the name; the first keeps answering.
    FocusFilter second({ [] { return false; }, [](bool) {} }, nullptr, SystemClock::instance());
    // The first filter is still in scope and holds the name on its own connection, so the offer
    // reports failure.
    EXPECT_FALSE(second.offer(connectionTo(session, QStringLiteral("focus-second-pet"))));
}

// Any program on the bus may call as fast as it can: beyond a focus mode's few calls the
// pet refuses them, and those it takes cost the disk one write for the lot.
TEST(FocusFilterTest, AFloodOfCallsIsRefusedBeyondABudgetAndWrittenOnce)
{
    test::PrivateSessionBus session(QProcessEnvironment::systemEnvironment());
    if (!session.isRunning())
        GTEST_SKIP() << "no session bus: " << session.why().toStdString();
    const QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("host.sqlite"));
    HostSettings settings(PrefsStore::open(path).value());
    // This clock stands still during the flood, so no budget is refilled meanwhile and the number
    // of refusals can be checked exactly.
    test::FakeClock clock(1'000'000);
    FocusFilter filter({ [&] { return settings.focusQuiet(); }, [&](bool on) { settings.setFocusQuiet(on); } }, nullptr, clock);
    ASSERT_TRUE(filter.offer(session.connect(QStringLiteral("flood-pet"))));
    QDBusConnection client = session.connect(QStringLiteral("flood-client"));
    // Counted after the store is opened and the filter is made, so their own commits are left out
    // of the comparison.
    const int commitsBefore = test::walCommits(path);

    std::vector<QDBusPendingCall> calls;
    for (int i = 0; i < 500; ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(deskBus::service), QString::fromLatin1(deskBus::path),
            QString::fromLatin1(deskBus::focusInterface), QString::fromLatin1(deskBus::setFocusSleepMethod));
        call.setArguments({ i % 2 == 0 });
        calls.push_back(client.asyncCall(call));
    }
    ASSERT_TRUE(test::waitUntil([&] { return std::all_of(calls.begin(), calls.end(), [](const auto& call) { return call.isFinished(); }); }, 60000));
    // Calls from one connection arrive in the order sent, so the last one not refused decides the
    // final setting. Even calls ask for true and odd ones for false; if call 7 were the last
    // taken, the setting would be false.
    std::optional<bool> lastTaken;
    int refused = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].isError()) {
            EXPECT_EQ(calls[i].error().type(), QDBusError::LimitsExceeded);
            ++refused;
        } else {
            lastTaken = i % 2 == 0;
        }
    }
    EXPECT_EQ(refused, 500 - FocusFilter::busBurst);
    ASSERT_TRUE(lastTaken);
    EXPECT_EQ(settings.focusQuiet(), *lastTaken);
    // The write may come some time after the calls, so the test waits for the first new commit, up
    // to ten times latestMs. The count must then be exactly one higher for all the calls taken.
    ASSERT_TRUE(test::waitUntil([&] { return test::walCommits(path) > commitsBefore; }, 10 * HostSettings::latestMs));
    EXPECT_EQ(test::walCommits(path), commitsBefore + 1);

    // A second later the bus is heard again.
    clock.advance(FocusFilter::busRefillMs);
    // Asks for the opposite of the last value taken, so the setting changes only if this call is
    // really carried out.
    const QDBusMessage reply = callPet(client, QString::fromLatin1(deskBus::focusInterface), QString::fromLatin1(deskBus::setFocusSleepMethod), { !*lastTaken });
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(settings.focusQuiet(), !*lastTaken);
}

TEST(GnomeDoNotDisturbTest, BannersOffIsDoNotDisturb)
{
    // Settings live in memory for this process only; set before the first use of GSettings.
    qputenv("GSETTINGS_BACKEND", "memory");
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    // g_settings_new ends the whole program when its schema is not installed, so the schema is
    // looked up first and the test skipped without it. TRUE extends the search to the parent
    // sources.
    GSettingsSchema* schema = schemas ? g_settings_schema_source_lookup(schemas, "org.gnome.desktop.notifications", TRUE) : nullptr;
    if (!schema)
        GTEST_SKIP() << "the GNOME notification settings are not installed (gsettings-desktop-schemas)";
    g_settings_schema_unref(schema);
    GSettings* settings = g_settings_new("org.gnome.desktop.notifications");
    g_settings_set_boolean(settings, "show-banners", TRUE);

    GnomeDoNotDisturb desktop;
    // Compared as an optional, so an unknown state would fail here as well as a true one.
    EXPECT_EQ(desktop.isOn(), false);
    std::vector<bool> changes;
    QObject::connect(&desktop, &DoNotDisturb::changed, [&](bool on) { changes.push_back(on); });
    // The sense is reversed: banners off means do-not-disturb on, so FALSE here must arrive as
    // true.
    g_settings_set_boolean(settings, "show-banners", FALSE);
    EXPECT_TRUE(test::waitUntil([&] { return !changes.empty(); }));
    g_settings_set_boolean(settings, "show-banners", TRUE);
    EXPECT_TRUE(test::waitUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes, (std::vector<bool> { true, false }));
    g_object_unref(settings);
}

// The pet reads the switch of the desktop it runs on, and GNOME's only under GNOME, where
// the libraries behind it are worth loading.
TEST(DesktopDoNotDisturbTest, ReadsTheSwitchOfTheDesktopItRunsOn)
{
    qputenv("GSETTINGS_BACKEND", "memory");
    enum class Switch { kde, gnome, other, none };
    // XDG_CURRENT_DESKTOP is a list separated by colons, and GNOME has to be a whole entry in it.
    // "ubuntu:GNOME" therefore matches, while "GNOME-Flashback-Unknown" merely begins with the
    // word and gets no switch.
    const struct {
        const char* desktop;
        Switch expected;
    } cases[] = {
        { "KDE", Switch::kde },
        { "GNOME", Switch::gnome },
        { "ubuntu:GNOME", Switch::gnome },
        { "Budgie:GNOME", Switch::gnome },
        { "XFCE", Switch::none },
        { "GNOME-Flashback-Unknown", Switch::none },
        { "", Switch::none },
    };
    const QByteArray kept = qgetenv("XDG_CURRENT_DESKTOP");
    for (const auto& example : cases) {
        SCOPED_TRACE(example.desktop);
        qputenv("XDG_CURRENT_DESKTOP", example.desktop);
        // No connection of this name has been opened, so the bus is a disconnected one and the
        // choice rests on the environment variable.
        const std::unique_ptr<DoNotDisturb> desktop = desktopDoNotDisturb(QDBusConnection(QStringLiteral("no-bus")));
        // A null pointer passes through both casts as null and ends as none; other would be a
        // switch of a class not expected here.
        const Switch found = dynamic_cast<KdeDoNotDisturb*>(desktop.get()) ? Switch::kde
            : dynamic_cast<GnomeDoNotDisturb*>(desktop.get())              ? Switch::gnome
            : desktop                                                       ? Switch::other
                                                                            : Switch::none;
        EXPECT_EQ(found, example.expected);
    }
    qputenv("XDG_CURRENT_DESKTOP", kept);
}

// A notification server of the kind Plasma runs, with its "Inhibited" property.
class FakeNotificationServer : public QObject {
public:
    void setInhibited(bool on)
    {
        // Set before the signal is sent, so a listener that reads the property in response finds
        // the same value the signal carries.
        inhibited = on;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.freedesktop.Notifications")
               << QVariantMap { { QStringLiteral("Inhibited"), on } } << QStringList {};
        bus.send(signal);
    }
    // Says the property changed without saying to what, as Plasma may.
    void invalidate()
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        // The map of new values is empty and the name stands in the list of invalidated
        // properties, so a listener has to read the value itself.
        signal << QStringLiteral("org.freedesktop.Notifications") << QVariantMap {}
               << QStringList { QStringLiteral("Inhibited") };
        bus.send(signal);
    }
    explicit FakeNotificationServer(QDBusConnection connection)
        : bus(std::move(connection))
    {
    }
    QDBusConnection bus;
    bool inhibited = true;
    int reads = 0;
};

// Puts the property on the bus under the interface named in the class info. Because Q_OBJECT is
// used in a source file, the generated moc file has to be included at the end.
class FakeNotificationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(bool Inhibited READ inhibited)
public:
    explicit FakeNotificationAdaptor(FakeNotificationServer& server)
        : QDBusAbstractAdaptor(&server)
        , m_server(server)
    {
    }
    bool inhibited() const
    {
        // Counts reads that come over the bus; the tests look at the server's fields directly and
        // so leave the count alone.
        ++m_server.reads;
        return m_server.inhibited;
    }

private:
    FakeNotificationServer& m_server;
};

TEST(KdeDoNotDisturbTest, FollowsTheNotificationServersInhibition)
{
    test::PrivateSessionBus session(QProcessEnvironment::systemEnvironment());
    if (!session.isRunning())
        GTEST_SKIP() << "no session bus: " << session.why().toStdString();
    FakeNotificationServer server(session.connect(QStringLiteral("fake-notifications")));
    // The server is the adaptor's parent and deletes it. It must be in place before
    // registerObject, which exports the adaptors of the object it is given.
    new FakeNotificationAdaptor(server);
    // The object is registered before the service name, so whoever sees the name appear can
    // already read the property.
    ASSERT_TRUE(server.bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAdaptors));
    ASSERT_TRUE(server.bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    KdeDoNotDisturb desktop(session.connect(QStringLiteral("kde-pet")));
    EXPECT_TRUE(test::waitUntil([&] { return desktop.isOn() == true; }));
    server.setInhibited(false);
    EXPECT_TRUE(test::waitUntil([&] { return desktop.isOn() == false; }));

    // A flood of invalidations is read once or twice, not once each: each read held
    // its call and its reply until answered.
    const int readsBefore = server.reads;
    // Changed without a signal that carries the value, so the pet can learn of it only by reading
    // the property after an invalidation.
    server.inhibited = true;
    for (int i = 0; i < 2'000; ++i)
        server.invalidate();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.isOn() == true; }));
    // Leaves time for late reads to arrive before they are counted; the limit of four is far below
    // the 2,000 invalidations.
    test::spinEvents(300);
    EXPECT_LE(server.reads - readsBefore, 4);
    EXPECT_EQ(desktop.isOn(), true);
}

}
}

#include "focus_filter_test.moc"

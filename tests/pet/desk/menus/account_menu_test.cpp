/*
 * Checks the account's menu rows and what picking them does, from plain row building up to a
 * running cloud server. The row tests call free functions with a fixed time and compare labels and
 * ids. The other tests pass an id to an AccountMenu, whose calls cross linked messengers to a host
 * that records them and answers from alertAnswer and picked. Those answers are read when a call
 * arrives, so a test sets them before the pick they belong to. Alerts are then taken one by one in
 * order of arrival.
 */
#include "pet/desk/menus/account_menu.h"

#include "pet/cloud/cloud.h"
#include "pet/host_link/desk_channel.h"
#include "tests/pet/cloud/cloud_device.h"
#include "tests/support/fake_clock.h"
#include "tests/support/menu_items.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_certificate.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <QSysInfo>
#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

// Milliseconds since the epoch, fixed so that the ages in the row tests do not depend on the day
// they run.
constexpr std::int64_t now = 1'700'000'000'000;

// Once the latest backup failed, the one before is not shown as this computer's state.
TEST(AccountMenuRows, TheBackupSubmenu)
{
    EXPECT_EQ(labelsOf(account_menu::backupItems("jo@example.test", std::nullopt, BackUpTry::wentThrough, now)),
        (std::vector<std::string> { "jo@example.test", "Not backed up yet", "-", "Back Up Now", "Restore…", "-", "Sign Out" }));
    const std::vector<MenuItem> items = account_menu::backupItems("jo@example.test", now - 3 * 3'600'000, BackUpTry::wentThrough, now);
    EXPECT_EQ(items[1].label, "Backed up 3 h ago");
    EXPECT_FALSE(items[1].isEnabled());
    EXPECT_EQ(items[3].id, "backup");
    EXPECT_EQ(items[4].id, "restore");
    EXPECT_EQ(items[6].id, "signout");

    EXPECT_EQ(account_menu::backupItems("jo@example.test", now - 3 * 3'600'000, BackUpTry::failed, now)[1].label,
        "Backup did not go through (last backed up 3 h ago)");
    EXPECT_EQ(account_menu::backupItems("jo@example.test", std::nullopt, BackUpTry::failed, now)[1].label,
        "Backup did not go through");
}

TEST(AccountMenuRows, ARefusedSignInOffersToSignInAgain)
{
    const std::vector<MenuItem> items = account_menu::refusedItems("jo@example.test");
    EXPECT_EQ(labelsOf(items),
        (std::vector<std::string> { "jo@example.test", "Signed out: sign in again", "-", "Sign In Again…", "-", "Sign Out" }));
    EXPECT_FALSE(items[1].isEnabled());
    EXPECT_EQ(items[3].id, "signin");
    EXPECT_EQ(items[5].id, "signout");
}

// A Linux computer is named by its host name, which its backups carry; other platforms,
// and computers whose backups say none, by their kind.
TEST(AccountMenuRows, RestoreNamesEachDeviceNewestFirst)
{
    const auto at = [](std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms); };
    // Each entry covers one way of naming. The Mac keeps its kind although it carries a name; the
    // name with blanks and a tab is trimmed at its ends and its tab becomes a space, giving "work
    // box"; a missing name and one of 65 characters both fall back to the kind. A backup without a
    // time gets no age.
    const std::vector<Backup> others { { "p", "android", at(now - 5 * 60'000), false },
        { "m", "macos", at(now - 2 * 86'400'000), false, "studio" }, { "w", "linux", at(now - 3'600'000), false, " work\tbox " },
        { "l", "linux", std::nullopt, false }, { "x", "linux", std::nullopt, false, std::string(65, 'x') } };
    // The rows follow the order of the list they are given: 5 min, 2 days, 1 h, then the two
    // without a time.
    const std::vector<MenuItem> items = account_menu::restoreItems(others, now);
    EXPECT_EQ(labelsOf(items),
        (std::vector<std::string> { "Restore From", "An Android phone, backed up 5 min ago", "A Mac, backed up 2 day(s) ago",
            "work box, backed up 1 h ago", "A Linux computer", "A Linux computer" }));
    EXPECT_FALSE(items[0].isEnabled());
    // An id is the place in the list of backups, not the row: the heading takes row 0, so row 1 is
    // backup 0 and row 3 is backup 2.
    EXPECT_EQ(items[1].id, "0");
    EXPECT_EQ(items[3].id, "2");
}

// A host that answers a pop-up menu and alerts as the test says.
class AnsweringHost {
protected:
    AnsweringHost()
    {
        // The handler holds this object's address, so the object has to stay where it was built.
        // As a base class it is ready before the fixtures build their menus.
        m_host.setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
            calls.push_back(call.method);
            if (call.method == deskCall::alert) {
                alerts.push_back(AlertRequest::fromValue(call.arguments));
                // The index of the pressed button: with Restore and Cancel, 0 restores and 1
                // cancels.
                responder.success(Value(alertAnswer));
            } else if (call.method == deskCall::menu) {
                menus.push_back(call.arguments);
                // A null value is a menu closed without a pick.
                responder.success(picked ? Value(*picked) : Value());
            } else {
                responder.success();
            }
        });
    }
    // Hands out the alerts in order of arrival, each once, waiting up to 10 s for the next. When
    // none comes it records a failure and returns an empty request, so the test goes on to its own
    // checks instead of reading past the end.
    AlertRequest nextAlert()
    {
        const std::size_t seen = m_taken;
        EXPECT_TRUE(waitUntil([&] { return alerts.size() > seen; }, 10'000)) << "an alert";
        return alerts.size() > seen ? alerts[m_taken++] : AlertRequest {};
    }

    // Declared before the two channels because both use its messengers: it is built first and
    // destroyed last.
    LinkedMessengers link;
    MethodChannel m_host { hostChannel::desk, link.host() };
    DeskChannel channel { link.engine() };
    std::vector<std::string> calls;
    std::vector<AlertRequest> alerts;
    std::vector<Value> menus;
    std::int64_t alertAnswer = 0;
    std::optional<std::string> picked;

private:
    std::size_t m_taken = 0;
};

class AccountOnAServer : public testing::Test, protected AnsweringHost {
protected:
    void SetUp() override { ASSERT_TRUE(server.isRunning()) << server.errors(); }

    PemmoServer server;
    // The order of the members matters: the device needs the server, and the menu further down
    // needs the channel of the base class and the device's cloud.
    CloudDevice here { server, "jo@example.test" };
    int remembered = 0;
    int restored = 0;
    AccountMenu menu { channel, here.cloud(), AccountDesk { .remember = [this] { ++remembered; }, .restored = [this] { ++restored; } },
        [] { return SystemClock::instance().nowMs(); } };
};

// A server of a friend's, serving TLS with a certificate that an authority of the
// friend's own signed, which this computer trusts only where SSL_CERT_FILE names it.
class AccountOnAPrivateServer : public testing::Test, protected AnsweringHost {
protected:
    void SetUp() override
    {
        if (!m_hasCertificates)
            GTEST_SKIP() << "the openssl program cannot make certificates here: run tools/install-deps test";
        ASSERT_TRUE(server.isRunning()) << server.errors();
        here.webAuth = [this](const WebAuthRequest& request, CloudHooks::WebAuthDone done) {
            browseSecurely(authority, "jo@example.test", request, std::move(done));
        };
    }

    QTemporaryDir m_dir;
    const QString authority = m_dir.filePath("authority.crt");
    // This initializer writes the certificate files, so it has to come after the folder and before
    // the server that is started with their paths.
    const bool m_hasCertificates = makeAuthorityAndCertificate(
        authority, m_dir.filePath("authority.key"), m_dir.filePath("server.crt"), m_dir.filePath("server.key"));
    // Members are built before SetUp can skip the test, so without certificates the server is
    // given arguments that name no missing files.
    PemmoServer server { {}, {},
        m_hasCertificates ? QStringList { "--dev-sign-in", "--tls-cert", m_dir.filePath("server.crt"), "--tls-key", m_dir.filePath("server.key") }
                          : QStringList { "--dev-sign-in" } };
    // Shared by the device and the menu, so one advance ages both the sign-in and the backup
    // shown.
    FakeClock clock { SystemClock::instance().nowMs() };
    CloudDevice here { server, "jo@example.test", clock };
    AccountMenu menu { channel, here.cloud(), AccountDesk {}, [this] { return clock.nowMs(); } };
};

// The README's own case of a pet started at login without the variable, or with it naming a
// file that is gone: a backup, or the renewal of the sign-in it needs, says that the
// server's certificate is not trusted and how to trust it, where it said the server could
// not be reached; and the menu no longer calls the backup before it this computer's state.
TEST_F(AccountOnAPrivateServer, AnUntrustedCertificateIsSaidAsSuchAndTheBackupBeforeIsNotCurrent)
{
    const auto trusted = [this] { return std::make_unique<ScopedEnv>("SSL_CERT_FILE", authority.toUtf8()); };
    {
        // The variable is set for this block alone; the first backup goes through and leaves a
        // time for the failures below to refer to.
        const auto trusting = trusted();
        ASSERT_EQ(here.signIn(), std::nullopt);
        menu.perform("backup");
        ASSERT_EQ(nextAlert().title, "Backed up");
    }
    clock.advance(60'000);
    const std::string untrusted = "The cloud server\u2019s certificate is not trusted on this computer. If an authority of "
                                  "your own signed it, add that authority to the computer\u2019s certificates with "
                                  "update-ca-certificates, or name it in SSL_CERT_FILE (a file) or SSL_CERT_DIR (a folder) in "
                                  "the environment Pemmo starts with, then try again.";
    struct Case {
        const char* what;
        QByteArray certFile;
        // How far the clock moves before the try. The moves add up: 60,000 ms from above plus
        // 7,200,000 ms make 2 h 1 min, which the last case shows as 2 h.
        std::int64_t laterMs;
        const char* state;
    };
    const Case cases[] = {
        { "without SSL_CERT_FILE", {}, 0, "Backup did not go through (last backed up 1 min ago)" },
        { "with SSL_CERT_FILE naming a file that is gone", m_dir.filePath("gone.pem").toUtf8(), 0,
            "Backup did not go through (last backed up 1 min ago)" },
        { "renewing the sign-in past its hour", {}, 2 * 3'600'000, "Backup did not go through (last backed up 2 h ago)" },
    };
    for (const Case& c : cases) {
        // Lives for one round, so a case does not inherit the variable from the one before. The
        // empty value stands for no variable at all.
        const ScopedEnv certFile("SSL_CERT_FILE", c.certFile);
        clock.advance(c.laterMs);
        menu.perform("backup");
        const AlertRequest failed = nextAlert();
        EXPECT_EQ(failed.title, "Backup did not go through") << c.what;
        EXPECT_EQ(failed.text, untrusted) << c.what;
        EXPECT_EQ(menu.items()[1].label, c.state) << c.what;
    }

    const auto trusting = trusted();
    // The same menu and device recover once the certificate is trusted again, with no new start.
    menu.perform("backup");
    EXPECT_EQ(nextAlert().title, "Backed up");
    EXPECT_EQ(menu.items()[1].label, "Backed up just now");
}

// The service refuses the sign-in for good (a sign-out elsewhere revoked it): from the
// next start on, the menu says so instead of a backup that no longer happens, and
// signing in again as the same person mends it with the account's records kept.
TEST_F(AccountOnAServer, ARefusedSignInSaysSignedOutUntilSignedInAgain)
{
    ASSERT_EQ(here.signIn(), std::nullopt);
    ASSERT_EQ(here.backUp(), std::nullopt);
    const std::optional<std::string> token = here.vault().read(Cloud::refreshSecret);
    ASSERT_TRUE(token);
    // Revoked directly at the server, so the device's own Cloud takes no part and the stored token
    // stays in the vault.
    const auto revoked = httplib::Client(server.baseText()).Post("/revoke", httplib::Params { { "token", *token } });
    ASSERT_TRUE(revoked && revoked->status == 200);

    CloudHooks hooks;
    hooks.webAuth = [base = server.baseText()](const WebAuthRequest& request, CloudHooks::WebAuthDone done) {
        browse(base, "jo@example.test", request, std::move(done));
    };
    // A second Cloud over the same preferences and vault acts as the next start of the program: it
    // finds the stored sign-in, which the server now refuses.
    Cloud started(here.prefs(), here.vault(), SystemClock::instance(), here.cloud().endpoints(), hooks);
    started.init();
    AccountMenu startedMenu(channel, started, AccountDesk {}, [] { return SystemClock::instance().nowMs(); });
    startedMenu.perform("backup");
    EXPECT_EQ(nextAlert().title, "Backup did not go through");
    EXPECT_EQ(labelsOf(startedMenu.items()),
        (std::vector<std::string> { "jo@example.test", "Signed out: sign in again", "-", "Sign In Again…", "-", "Sign Out" }));

    startedMenu.perform("signin");
    EXPECT_EQ(nextAlert().title, "Signed in");
    const std::vector<MenuItem> items = startedMenu.items();
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[1].label, "Backed up just now") << "the same account keeps its records";
    EXPECT_EQ(startedMenu.items()[3].id, "backup");
}

TEST_F(AccountOnAServer, SignInBackUpRestoreAndSignOut)
{
    // A cancelled sign-in says nothing; a failed one says why.
    here.webAuth = [](const WebAuthRequest&, CloudHooks::WebAuthDone done) { done(std::optional<std::string>()); };
    menu.perform("signin");
    // No alert is expected, so there is nothing to wait for; 300 ms of events give an unwanted one
    // time to arrive.
    spinEvents(300);
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(here.cloud().email());
    here.webAuth = [](const WebAuthRequest&, CloudHooks::WebAuthDone done) {
        done(Result<std::optional<std::string>>::failed("auth", "no browser"));
    };
    menu.perform("signin");
    const AlertRequest failed = nextAlert();
    EXPECT_EQ(failed.title, "Could not sign in");
    // One sentence of what happened and what to do, not the title again nor the host's words.
    EXPECT_EQ(failed.text,
        "The sign-in page could not be opened. Check that this computer has a web browser to open it, then try again.");

    here.webAuth = {};
    menu.perform("signin");
    const AlertRequest signedIn = nextAlert();
    EXPECT_EQ(signedIn.title, "Signed in");
    // Only both ends are compared, since the folder in between can differ from one run or computer
    // to another.
    EXPECT_TRUE(signedIn.text.starts_with(
        "Pemmo backs this computer\u2019s pets up every few hours. To bring another computer\u2019s pets here, choose Backup \u203a Restore\u2026 in the pet\u2019s menu. "
        "Your sign-in is kept in "))
        << signedIn.text;
    EXPECT_TRUE(signedIn.text.ends_with("secrets/cloud.refresh, which only you can read.")) << signedIn.text;
    ASSERT_TRUE(here.cloud().email());

    menu.perform("backup");
    const AlertRequest backedUp = nextAlert();
    EXPECT_EQ(backedUp.title, "Backed up");
    EXPECT_EQ(backedUp.text, "");
    EXPECT_EQ(menu.items()[1].label, "Backed up just now");

    // This device has a backup by now, yet its own does not count as something to restore. No menu
    // is opened either: the count of menus is still one after the next restore.
    menu.perform("restore");
    const AlertRequest nothing = nextAlert();
    EXPECT_EQ(nothing.title, "Nothing to restore");
    EXPECT_EQ(nothing.text, "No other device has backed up to this account yet.");

    // Another computer of the same account backs up; restoring it asks first.
    CloudDevice other(server, "jo@example.test");
    ASSERT_EQ(other.signIn(), std::nullopt);
    ASSERT_EQ(other.backUp(), std::nullopt);
    picked = "0";
    alertAnswer = 1;
    menu.perform("restore");
    const AlertRequest asked = nextAlert();
    EXPECT_EQ(asked.title, "Restore these pets here?");
    EXPECT_EQ(asked.buttons, (std::vector<std::string> { "Restore", "Cancel" }));
    ASSERT_EQ(menus.size(), 1u);
    const std::vector<MenuItem> offered = [&] {
        std::vector<MenuItem> items;
        for (const Value& item : *menus[0]["items"].asList())
            items.push_back(*MenuItem::fromValue(item));
        return items;
    }();
    // Both devices run on this machine, so the other's backup carries the same host name.
    const std::string hostName = QSysInfo::machineHostName().toStdString();
    EXPECT_EQ(labelsOf(offered),
        (std::vector<std::string> { "Restore From", (hostName.empty() ? "A Linux computer" : hostName) + ", backed up just now" }))
        << "the other computer by its host name";
    spinEvents(300);
    EXPECT_EQ(remembered, 0) << "a cancelled restore changes nothing";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), deskCall::relaunch), 0);

    alertAnswer = 0;
    menu.perform("restore");
    EXPECT_EQ(nextAlert().title, "Restore these pets here?");
    // The relaunch is the last step of a restore, so once it has arrived both counters can be read
    // without waiting.
    ASSERT_TRUE(waitUntil([&] { return std::count(calls.begin(), calls.end(), deskCall::relaunch) == 1; }, 10'000))
        << "the host starts the program again once the pets are written";
    EXPECT_EQ(remembered, 1);
    EXPECT_EQ(restored, 1) << "the pet takes in what came before the new start";
    spinEvents(200);
    // The six are the failed sign-in, the sign-in, the backup, nothing to restore, and the
    // question asked twice.
    EXPECT_EQ(alerts.size(), 6u) << "a restore that went through says nothing more";

    menu.perform("signout");
    EXPECT_FALSE(here.cloud().email());
    const AlertRequest signedOut = nextAlert();
    EXPECT_EQ(signedOut.title, "Signed out");
    EXPECT_EQ(signedOut.text, "The pets stay on this computer, no longer backed up.");
}

}
}

/*
 * Runs a secret vault against a real keyring daemon and against plain files. The first test builds
 * a throwaway session in layers, display, home folders, bus, keyring, and gathers their settings
 * in one environment that the keyring and a separate writer program share. It then dismisses the
 * prompt with xdotool and judges the outcome by the writer's output and the file's mode. The
 * second test works in-process on a file vault and swaps the secret's file for things that are not
 * regular files.
 */
#include "tests/build_paths.h"
#include "tests/support/event_loop.h"
#include "tests/support/own_display.h"
#include "tests/support/private_session_bus.h"
#include "toolkit/secret_vault.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pemmo {
namespace {

using test::OwnDisplay;

// Limits each wait by itself, not the test as a whole.
constexpr int promptTimeoutMs = 20000;

// A desktop whose keyring has never been set up, as on a first login under a bare window
// manager: keeping a secret makes the keyring ask for a new keyring's password. The
// user dismisses that prompt; the secret goes to its owner-only file, where it stays, and
// the prompt carried the program's name.
TEST(SecretVault, ADismissedKeyringPromptKeepsTheSecretInItsFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        GTEST_SKIP() << "gnome-keyring is not installed (tools/install-deps installs it)";
    const OwnDisplay display(QSize(1366, 768), OwnDisplay::Manager::openbox);
    if (!display.isRunning())
        GTEST_SKIP() << display.why().toStdString();
    const QTemporaryDir home;
    const QTemporaryDir runtime;
    QProcessEnvironment environment = display.environment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // Gets the environment as filled so far, so the display and folders have to be in it first;
    // the bus's own address can only be added afterwards.
    const test::PrivateSessionBus bus(environment);
    if (!bus.isRunning())
        GTEST_SKIP() << "no session bus: " << bus.why().toStdString();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    // The keyring runs from the session's start, as a desktop's login starts it.
    QProcess keyring;
    keyring.setProcessEnvironment(environment);
    keyring.start(QStringLiteral("gnome-keyring-daemon"), { "--foreground", "--components=secrets" });
    // Starts a new dbus-send on each poll. A failed or unfinished run counts as not yet, the same
    // as a reply of false.
    const auto keyringAnswers = [&] {
        QProcess ask;
        ask.setProcessEnvironment(environment);
        ask.start(QStringLiteral("dbus-send"), { "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                                                  "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets" });
        return ask.waitForFinished(promptTimeoutMs) && ask.readAllStandardOutput().contains("boolean true");
    };
    // The writer must not start earlier: without a keyring on the bus there would be no prompt to
    // dismiss.
    ASSERT_TRUE(test::waitUntil(keyringAnswers, promptTimeoutMs)) << "the keyring never took its bus name";

    QProcess writer;
    writer.setProcessEnvironment(environment);
    const QString folder = home.filePath(QStringLiteral("pemmo"));
    writer.start(QStringLiteral(PEMMO_VAULT_WRITER), { folder, QStringLiteral("cloud.refresh"), QStringLiteral("token") });

    QString prompt;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const std::optional<QString> found
                = display.run(QStringLiteral("xdotool"), { "search", "--onlyvisible", "--class", "gcr-prompter" });
            // xdotool prints one window id per line and the first is taken. The id outlives the
            // lambda because the key press below needs it.
            prompt = found ? found->section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
            // The title is part of the polled condition, so a window that shows before its name is
            // set is looked at again.
            return !prompt.isEmpty()
                && display.run(QStringLiteral("xdotool"), { "getwindowname", prompt }).value_or("").trimmed() == "Pemmo";
        },
        promptTimeoutMs))
        << "no keyring prompt named after the program showed";
    // --sync holds the key back until the window is active, so Escape reaches the prompt.
    ASSERT_TRUE(display.run(QStringLiteral("xdotool"), { "windowactivate", "--sync", prompt, "key", "Escape" }));

    // Nobody dismisses a second prompt, so a writer that raised one would still be waiting when
    // the time runs out.
    ASSERT_TRUE(writer.waitForFinished(promptTimeoutMs)) << "the second write asked again, or the first never ended";
    const QString said = QString::fromUtf8(writer.readAllStandardOutput());
    const QString file = QDir(folder).filePath(QStringLiteral("secrets/cloud.refresh"));
    EXPECT_TRUE(said.contains(QStringLiteral("kept=1,1"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("place=") + file)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("read=token2"))) << said.toStdString();
    keyring.terminate();
    keyring.waitForFinished(promptTimeoutMs);
    // Only group and other bits are kept: 0600 leaves nothing, while 0644 would leave two read
    // bits.
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());
}

TEST(SecretVault, ASecretsFileReplacedByAPipeOrADeviceIsNotRead)
{
    const QTemporaryDir dir;
    const std::unique_ptr<SecretVault> vault = SecretVault::inFiles(dir.path());
    ASSERT_TRUE(vault->write("cloud.refresh", "token"));
    // Shows that the vault does read this path, so the later nullopt comes from what lies there.
    EXPECT_EQ(vault->read("cloud.refresh"), "token");
    const QString path = QString::fromStdString(vault->place("cloud.refresh"));
    ASSERT_TRUE(QFile::remove(path));
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // plain open would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(vault->read("cloud.refresh"), std::nullopt);
    ASSERT_TRUE(QFile::remove(path));
    // /dev/zero never reaches an end, so reading it whole would not finish. The old entry is
    // removed first because a link cannot be made over an existing name.
    ASSERT_TRUE(QFile::link("/dev/zero", path));
    EXPECT_EQ(vault->read("cloud.refresh"), std::nullopt);
}

}
}

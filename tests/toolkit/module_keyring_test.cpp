/*
 * Checks that the keyring's module is loaded only when a secret is first asked for, and that a
 * module that cannot be loaded leaves a keyring that stores nothing and logs this once.
 */
#include "toolkit/module_keyring.h"

#include "tests/support/loaded_libraries.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

// No session bus: the keyring, once loaded, answers at once that it has nothing.
constexpr char noBus[] = "unix:path=/nonexistent/pemmo-test/bus";

TEST(ModuleKeyring, TheKeyringsLibraryLoadsAtTheFirstQuestion)
{
    const test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", noBus);
    // The load can be seen only in a process that does not have the module yet.
    if (test::isLoaded(QString::fromLatin1(keyringModule)))
        GTEST_SKIP() << "an earlier test of this run loaded the module";
    ModuleKeyring keyring;
    // Asking for the place must not load anything; the read below does, and brings in libsecret
    // with the module.
    EXPECT_EQ(keyring.place("cloud.refresh"), keyringPlace);
    EXPECT_FALSE(test::isLoaded(QStringLiteral("libsecret")));
    EXPECT_FALSE(keyring.read("cloud.refresh"));
    EXPECT_TRUE(test::isLoaded(QString::fromLatin1(keyringModule)));
    EXPECT_TRUE(test::isLoaded(QStringLiteral("libsecret")));
}

TEST(ModuleKeyring, AMissingModuleKeepsNothingAndSaysSoOnce)
{
    const test::LogCapture log;
    ModuleKeyring keyring(QStringLiteral("pemmo-no-such-module.so"));
    // Three calls meet the missing module, yet each message is counted once.
    EXPECT_FALSE(keyring.write("cloud.refresh", "token"));
    EXPECT_FALSE(keyring.read("cloud.refresh"));
    keyring.remove("cloud.refresh");
    EXPECT_EQ(log.countStartingWith("Module pemmo-no-such-module.so is not available"), 1u);
    EXPECT_EQ(log.countContaining("keyring cannot be used without its module"), 1u);
}

}
}

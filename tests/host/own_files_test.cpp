/*
 * Has each writer of the program put one file into a folder that is open to everyone, then looks
 * for anything there that other users could reach. The files come from unrelated classes, so a new
 * writer has to be added both to the calls and to the list of names.
 */
#include "host/crash_log_file.h"
#include "host/guard/closed_tabs.h"
#include "host/login_item.h"
#include "pet/panels/gif_cache.h"
#include "pet/services/service_settings.h"
#include "tests/support/open_folder.h"
#include "tests/support/scoped_env.h"
#include "toolkit/prefs_store.h"
#include "toolkit/secret_vault.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

// Each file the program writes is the user's alone, though its folder was made
// beforehand open to everyone.
TEST(OwnFiles, EveryFileWrittenIntoAnOpenFolderIsTheUsersAlone)
{
    const test::OpenFolder open;
    // LoginItem takes no folder, only this variable, so this is what brings its autostart entry
    // under the folder being examined.
    const test::ScopedEnv config("XDG_CONFIG_HOME", open.path.toUtf8());
    {
        // The block closes the database before the permissions are read.
        const auto prefs = PrefsStore::open(open.file(QStringLiteral("prefs.sqlite")));
        ASSERT_TRUE(prefs);
        EXPECT_TRUE((*prefs)->put("key", PrefValue(std::string("value"))));
    }
    ClosedTabs(open.file(QStringLiteral("closed-tabs.json")))
        .add({ QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC), "https://feed.example/", "Feed", "Chromium" });
    CrashLogFile crashes(open.file(QStringLiteral("crash.log")));
    ASSERT_TRUE(crashes.append("[1] a crash"));
    ASSERT_TRUE(ServiceSettings::write(open.file(QStringLiteral("services.conf")),
        { { servicekey::store, QStringLiteral("https://pets.example") } }));
    ASSERT_TRUE(SecretVault::inFiles(open.path)->write("cloud.refresh", "a token"));
    ASSERT_TRUE(GifCache(open.file(QStringLiteral("gifs"))).storeShared("GIF89a"));
    ASSERT_TRUE(LoginItem(QStringLiteral("/usr/bin/pemmo")).setEnabled(true));

    const QStringList written { "prefs.sqlite", "closed-tabs.json", "crash.log", "services.conf",
        "secrets/cloud.refresh", "gifs/shared.gif", "autostart/pemmo.desktop" };
    // Existence is checked first, because a file that was not written would pass the permission
    // check unnoticed.
    for (const QString& name : written)
        EXPECT_TRUE(QFileInfo::exists(open.file(name))) << name.toStdString();
    EXPECT_EQ(test::openToOthers(open.path).join(", ").toStdString(), "");
}

}
}

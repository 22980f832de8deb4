#include "toolkit/app_folders.h"
#include "toolkit/prefs_store.h"
#include "tests/support/scoped_env.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(AppFolders, FollowTheXdgPlacesUnlessPemmoHomeIsSet)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray data = root.filePath("data").toUtf8();
    const QByteArray config = root.filePath("config").toUtf8();
    const QByteArray home = root.filePath("home/nested").toUtf8();

    struct Case {
        QByteArray pemmoHome;
        QString dataFolder;
        QString configFolder;
    };
    const Case cases[] = {
        { {}, root.filePath("data/pemmo"), root.filePath("config/pemmo") },
        { home, home, home },
    };
    const test::ScopedEnv dataHome("XDG_DATA_HOME", data);
    const test::ScopedEnv configHome("XDG_CONFIG_HOME", config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pemmoHome.constData());
        const test::ScopedEnv pemmoHome("PEMMO_HOME", c.pemmoHome);
        EXPECT_EQ(appDataFolder(), c.dataFolder);
        EXPECT_EQ(appConfigFolder(), c.configFolder);
        EXPECT_EQ(PrefsStore::defaultPath(), c.dataFolder + QStringLiteral("/prefs.sqlite"));
        // The pets' records and the user's tokens are the user's alone.
        for (const QString& folder : { c.dataFolder, c.configFolder }) {
            const QFileInfo made(folder);
            EXPECT_TRUE(made.isDir()) << folder.toStdString();
            EXPECT_EQ(made.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0) << folder.toStdString();
        }
    }
}

}
}

/*
 * Checks which asset names a bundle accepts and where the shared bundle finds its root. The
 * fixture puts one sound inside a temporary root and one file just outside it, so a name that
 * climbs out would reach a real file. The first test works on a bundle of its own; the second
 * changes the shared instance and the environment, and has to put both back.
 */
#include "toolkit/asset_bundle.h"
#include "toolkit/build_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

class AssetBundleTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("assets/sounds")));
        QFile sound(m_root.filePath(QStringLiteral("assets/sounds/x.m4a")));
        ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
        sound.write("sound bytes");
        // A file beside the root that no name may reach.
        QFile secret(m_outside.filePath(QStringLiteral("secret")));
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
    }

    // Runs before the temporary folders are deleted, so the shared instance does not outlive the
    // root it was given.
    void TearDown() override { AssetBundle::resetInstance(); }

    QTemporaryDir m_outside;
    // Must stay declared after m_outside, whose path it needs when it is built. Lying inside that
    // folder is what makes "../secret" name an existing file.
    QTemporaryDir m_root { m_outside.filePath(QStringLiteral("root-XXXXXX")) };
};

TEST_F(AssetBundleTest, ResolvesInsideTheRootAndRefusesEscapes)
{
    const AssetBundle bundle(m_root.path());
    const std::string outsideAbsolute = m_outside.filePath(QStringLiteral("secret")).toStdString();
    struct Case {
        std::string name;
        bool isSafe;
        bool resolves;
    };
    // isSafe judges the form of the name alone: a path through ".." that ends inside the root is
    // still refused. A well-formed name resolves only to an existing file, so the folder
    // "assets/sounds" does not. The explicit length 24 keeps the text after the zero byte, 19 + 1
    // + 4.
    const Case cases[] = {
        { "assets/sounds/x.m4a", true, true },
        { "assets/sounds/missing.m4a", true, false },
        { "assets/sounds", true, false },
        { "", false, false },
        { "../secret", false, false },
        { "assets/../../secret", false, false },
        { "assets/../assets/sounds/x.m4a", false, false },
        { "./assets/sounds/x.m4a", false, false },
        { "assets//sounds/x.m4a", false, false },
        { "assets/sounds/", false, false },
        { "assets\\sounds\\x.m4a", false, false },
        { "..\\secret", false, false },
        { outsideAbsolute, false, false },
        { "/etc/passwd", false, false },
        { std::string("assets/sounds/x.m4a\0.txt", 24), false, false },
        { "..", false, false },
        { "...", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AssetBundle::isSafeName(c.name), c.isSafe);
        const std::optional<QString> path = bundle.resolve(c.name);
        EXPECT_EQ(path.has_value(), c.resolves);
        if (path) {
            EXPECT_TRUE(path->startsWith(bundle.root() + QLatin1Char('/')));
        }
        EXPECT_EQ(bundle.read(c.name).has_value(), c.resolves);
    }
    EXPECT_EQ(bundle.read("assets/sounds/x.m4a"), QByteArray("sound bytes"));
}

TEST_F(AssetBundleTest, InstanceFollowsOverrideEnvironmentAndBuildTree)
{
    AssetBundle::overrideInstanceRoot(m_root.path());
    EXPECT_EQ(AssetBundle::instance().read("assets/sounds/x.m4a"), QByteArray("sound bytes"));

    // The environment step below uses the same root, so an override left in place could pass it
    // unnoticed.
    AssetBundle::resetInstance();
    const QByteArray saved = qgetenv("PEMMO_ASSETS");
    qunsetenv("PEMMO_ASSETS");
    // Tests run from the build tree, so its assets are the ones found.
    EXPECT_EQ(QDir(AssetBundle::defaultRoot()).canonicalPath(), QDir(QStringLiteral(PEMMO_ASSET_ROOT)).canonicalPath());
    qputenv("PEMMO_ASSETS", m_root.path().toUtf8());
    EXPECT_EQ(AssetBundle::instance().root(), m_root.path());
    // Null means the variable was not set at all, which differs from set but empty.
    if (saved.isNull())
        qunsetenv("PEMMO_ASSETS");
    else
        qputenv("PEMMO_ASSETS", saved);
}

}
}

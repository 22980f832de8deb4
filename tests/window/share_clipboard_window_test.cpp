#include "host/native_handlers.h"
#include "host/share_host.h"
#include "pet/panels/gif_cache.h"

#include "tests/build_paths.h"
#include "tests/support/event_loop.h"
#include "tests/support/tiny_gif.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace pemmo {
namespace {

constexpr int shareTimeoutMs = 20000;

// The share window shares, and its process ends; another program pastes afterwards.
class SharedClipboard : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(m_home.isValid());
        qputenv("PEMMO_HOME", m_home.path().toUtf8());
        // Made on the data folder above, where the share window keeps its clips.
        m_host = std::make_unique<ShareHost>(QStringLiteral(PEMMO_SHARE_CHILD));
    }
    void TearDown() override
    {
        m_host.reset();
        qunsetenv("PEMMO_HOME");
        qunsetenv("PEMMO_TEST_SHARE");
    }

    // Opens the share window on what it is to share and waits until its process has ended.
    void shareAndClose(const QByteArray& what)
    {
        qputenv("PEMMO_TEST_SHARE", what);
        QSignalSpy closed(m_host.get(), &ShareHost::closed);
        m_host->open();
        ASSERT_NE(m_host->processId(), 0);
        ASSERT_TRUE(test::waitUntil([&] { return closed.count() == 1; }, shareTimeoutMs));
        EXPECT_FALSE(m_host->isOpen());
    }

    // What xclip, another X client, pastes in that form. This process keeps serving the
    // clipboard meanwhile, as the pet's host does.
    static QByteArray pasted(const QString& target)
    {
        QProcess paste;
        paste.start(QStringLiteral("xclip"), { "-o", "-selection", "clipboard", "-t", target });
        EXPECT_TRUE(paste.waitForStarted()) << "xclip is missing (tools/install-deps installs it)";
        EXPECT_TRUE(test::waitUntil([&] { return paste.state() == QProcess::NotRunning; }, shareTimeoutMs));
        EXPECT_EQ(paste.exitCode(), 0) << paste.readAllStandardError().toStdString();
        return paste.readAllStandardOutput();
    }

    QTemporaryDir m_home;
    std::unique_ptr<ShareHost> m_host;
};

TEST_F(SharedClipboard, ASharedTextStaysPasteableAfterTheShareWindowHasGone)
{
    shareAndClose("text");
    EXPECT_EQ(pasted("UTF8_STRING"), "Meet Marmalade, my pet on Pemmo: https://pemmo.test/");
}

TEST_F(SharedClipboard, TheShareWindowNamesItsClipsByTheProgramsVersion)
{
    shareAndClose("version");
    EXPECT_EQ(pasted("UTF8_STRING").toStdString(), "version " + NativeHandlers::appVersion());
}

TEST_F(SharedClipboard, ASharedGifStaysPasteableAsFileGifAndPicture)
{
    const QString saved = m_home.filePath("pip.gif");
    shareAndClose("gif:" + saved.toUtf8());
    EXPECT_TRUE(QFileInfo(saved).isFile());
    EXPECT_EQ(pasted("image/gif"), test::tinyGif());
    EXPECT_EQ(pasted("text/uri-list").trimmed(), QUrl::fromLocalFile(saved).toEncoded());
    EXPECT_EQ(QImage::fromData(pasted("image/png"), "png").size(), QSize(8, 8));
    // The clip handed over is not left behind.
    EXPECT_FALSE(QFileInfo::exists(QDir(GifCache::defaultFolder()).filePath(GifCache::sharedName)));
}

}
}

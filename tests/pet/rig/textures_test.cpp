#include "pet/rig/textures.h"

#include "tests/support/event_loop.h"
#include "tests/support/log_capture.h"
#include "tests/support/mind_fixtures.h"
#include "toolkit/asset_bundle.h"

#include <QBuffer>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pemmo {
namespace {

class TexturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath(QStringLiteral("assets/textures"));
        QImage picture(8, 4, QImage::Format_ARGB32);
        picture.fill(0xFF20A040);
        ASSERT_TRUE(picture.save(m_root.filePath(QStringLiteral("assets/textures/leaf.png")), "PNG"));
    }

    QTemporaryDir m_root;
    AssetBundle m_bundle { m_root.path() };
    test::FakeClock m_clock { 1'000'000 };
    Textures m_textures { m_bundle, m_clock };
};

TEST_F(TexturesTest, TwoRequestsStartOneLoadAndAnnounceOneArrival)
{
    const QSignalSpy arrived(&m_textures, &Textures::changed);
    EXPECT_EQ(m_textures.get("assets/textures/leaf.png"), nullptr);
    EXPECT_EQ(m_textures.get("assets/textures/leaf.png"), nullptr);
    EXPECT_EQ(m_textures.loadsInFlight(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return m_textures.loadsInFlight() == 0; }));
    const QImage* first = m_textures.get("assets/textures/leaf.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(8, 4));
    EXPECT_EQ(first->pixel(3, 2), 0xFF20A040u);
    EXPECT_EQ(m_textures.get("assets/textures/leaf.png"), first);
    EXPECT_EQ(arrived.count(), 1);
}

TEST_F(TexturesTest, AnEmptyPathStartsNothing)
{
    EXPECT_EQ(m_textures.get(""), nullptr);
    EXPECT_EQ(m_textures.getFile(""), nullptr);
    EXPECT_EQ(m_textures.loadsInFlight(), 0);
}

// A failure is written once and the path rests for ten seconds before a request retries it.
TEST_F(TexturesTest, AFailedPathIsLoggedAndRetriedNoSoonerThanTenSeconds)
{
    const test::LogCapture log;
    EXPECT_EQ(m_textures.get("assets/textures/missing.png"), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return m_textures.loadsInFlight() == 0; }));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("Textures: could not load assets/textures/missing.png: ")) << log.lines()[0];

    EXPECT_EQ(m_textures.get("assets/textures/missing.png"), nullptr);
    EXPECT_EQ(m_textures.loadsInFlight(), 0);
    m_clock.advance(Textures::retryMs - 1);
    EXPECT_EQ(m_textures.get("assets/textures/missing.png"), nullptr);
    EXPECT_EQ(m_textures.loadsInFlight(), 0);
    m_clock.advance(1);
    EXPECT_EQ(m_textures.get("assets/textures/missing.png"), nullptr);
    EXPECT_EQ(m_textures.loadsInFlight(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return m_textures.loadsInFlight() == 0; }));
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(TexturesTest, LoadJoinsARunningLoadAndReportsTheOutcome)
{
    EXPECT_EQ(m_textures.get("assets/textures/leaf.png"), nullptr);
    int calls = 0;
    bool loaded = false;
    m_textures.load("assets/textures/leaf.png", [&](bool ok) {
        ++calls;
        loaded = ok;
    });
    EXPECT_EQ(m_textures.loadsInFlight(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
    EXPECT_TRUE(loaded);

    // An explicit load does not wait out a failure.
    const test::LogCapture log;
    m_textures.load("assets/textures/missing.png", [](bool) {});
    ASSERT_TRUE(test::waitUntil([&] { return m_textures.loadsInFlight() == 0; }));
    bool again = true;
    m_textures.load("assets/textures/missing.png", [&](bool ok) { again = ok; });
    EXPECT_EQ(m_textures.loadsInFlight(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !again; }));
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(TexturesTest, PutBytesReplacesInPlaceAndRefusesGarbage)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage red(2, 2, QImage::Format_ARGB32);
        red.fill(0xFFFF0000);
        red.save(&buffer, "PNG");
    }
    EXPECT_FALSE(m_textures.putBytes("a.png", png).has_value());
    const QImage* first = m_textures.get("a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(m_textures.putBytes("a.png", QByteArray("not a picture")).has_value());
    EXPECT_EQ(m_textures.get("a.png"), first);
    EXPECT_EQ(first->pixel(0, 0), 0xFFFF0000u);
}

TEST(TexturesMissingFolder, AMissingAssetFolderIsSaidOnce)
{
    QTemporaryDir outside;
    const AssetBundle bundle(outside.filePath(QStringLiteral("no-such-folder")));
    test::FakeClock clock { 1'000'000 };
    Textures textures(bundle, clock);
    const test::LogCapture log;
    int failed = 0;
    for (const char* name : { "assets/a.png", "assets/b.png", "assets/c.png" })
        textures.load(name, [&](bool ok) { failed += ok ? 0 : 1; });
    ASSERT_TRUE(test::waitUntil([&] { return failed == 3; }));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no-such-folder is missing"), std::string::npos) << log.lines()[0];
}

// The wallpaper is read only from a regular image file named by an absolute path.
TEST_F(TexturesTest, FilesMustBeRegularImageFiles)
{
    const QString picture = m_root.filePath(QStringLiteral("assets/textures/leaf.png"));
    const QString pipe = m_root.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const test::LogCapture log;
    const std::string refused[] = { m_root.path().toStdString(), pipe.toStdString(), "assets/textures/leaf.png",
        m_root.filePath(QStringLiteral("nothing.png")).toStdString() };
    for (const std::string& path : refused)
        EXPECT_EQ(m_textures.getFile(path), nullptr);
    EXPECT_EQ(m_textures.getFile(picture.toStdString()), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return m_textures.loadsInFlight() == 0; }));
    EXPECT_EQ(log.lines().size(), 4u);
    for (const std::string& path : refused)
        EXPECT_EQ(m_textures.getFile(path), nullptr) << path;
    const QImage* loaded = m_textures.getFile(picture.toStdString());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), QSize(8, 4));
    // Assets and files are kept apart.
    EXPECT_EQ(m_textures.get(picture.toStdString()), nullptr);
}

}
}

/*
 * Checks the picture cache: requests that answer at once with what is kept and load the rest in
 * the background, explicit loads with a callback, and pictures handed in as bytes. A test
 * typically asks once to start a load, runs the event loop until none is in flight, then asks
 * again for the result. A fake clock steps through the rest period after a failure, and captured
 * log lines show how many attempts were reported.
 */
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

// Gives each test its own cache over a temporary asset folder with two plain pictures: a small
// leaf of 8 x 4 and a wide one of 300 x 150, large enough to be kept scaled down. Each is a single
// colour, so a pixel can still be compared after scaling.
class TexturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath(QStringLiteral("assets/textures"));
        QImage picture(8, 4, QImage::Format_ARGB32);
        picture.fill(0xFF20A040);
        ASSERT_TRUE(picture.save(m_root.filePath(QStringLiteral("assets/textures/leaf.png")), "PNG"));
        QImage wide(300, 150, QImage::Format_ARGB32);
        wide.fill(0xFF2050A0);
        ASSERT_TRUE(wide.save(m_root.filePath(QStringLiteral("assets/textures/wide.png")), "PNG"));
    }

    // The picture once no load runs, asked for at `shown` device pixels.
    const QImage* settled(std::string_view path, QSizeF shown)
    {
        (void)m_textures.get(path, shown);
        // An expectation and not an assertion, because an assertion cannot return from a function
        // that has a result. If the request started no load, the wait ends at once.
        EXPECT_TRUE(test::waitUntil([&] { return m_textures.loadsInFlight() == 0; }));
        return m_textures.get(path, shown);
    }

    // The order of these members matters: the bundle is built from the folder's path, and the
    // cache from the bundle and the clock. They are destroyed in reverse, so the cache goes first.
    QTemporaryDir m_root;
    AssetBundle m_bundle { m_root.path() };
    test::FakeClock m_clock { 1'000'000 };
    Textures m_textures { m_bundle, m_clock };
};

TEST_F(TexturesTest, TwoRequestsStartOneLoadAndAnnounceOneArrival)
{
    // Listens before the first request, so that no arrival can be missed.
    const QSignalSpy arrived(&m_textures, &Textures::changed);
    EXPECT_EQ(m_textures.get("assets/textures/leaf.png"), nullptr);
    EXPECT_EQ(m_textures.get("assets/textures/leaf.png"), nullptr);
    // The second request found the first one's load still running and joined it.
    EXPECT_EQ(m_textures.loadsInFlight(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return m_textures.loadsInFlight() == 0; }));
    const QImage* first = m_textures.get("assets/textures/leaf.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(8, 4));
    EXPECT_EQ(first->pixel(3, 2), 0xFF20A040u);
    // Asking again hands out the same image, not a new copy.
    EXPECT_EQ(m_textures.get("assets/textures/leaf.png"), first);
    EXPECT_EQ(arrived.count(), 1);
}

// A picture asked for at the size it is shown is kept at that size and a half, read again
// only once it is asked for larger than it is kept, and never kept above its own size.
TEST_F(TexturesTest, APictureIsKeptAtTheSizeItIsShownAtAndGrowsWhenShownLarger)
{
    const std::string_view path = "assets/textures/wide.png";
    const QImage* small = settled(path, QSizeF(60, 30));
    ASSERT_NE(small, nullptr);
    // One and a half times the 60 x 30 it is shown at.
    EXPECT_EQ(small->size(), QSize(90, 45));
    EXPECT_EQ(small->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(small->pixel(45, 22), 0xFF2050A0u);

    // Smaller, or larger within what is kept: nothing is read again.
    (void)m_textures.get(path, QSizeF(30, 15));
    (void)m_textures.get(path, QSizeF(90, 40));
    // 90 x 40 still fits within the kept 90 x 45; the spare half is only used up beyond that.
    EXPECT_EQ(m_textures.loadsInFlight(), 0);

    // Larger than kept: the kept picture is handed out until the larger one arrives.
    const QSignalSpy arrived(&m_textures, &Textures::changed);
    // 100 is wider than the kept 90. The new size follows the tighter side: 100 of 300 is a third,
    // and half as much again is 150 x 75.
    const QImage* meanwhile = m_textures.get(path, QSizeF(100, 40));
    EXPECT_EQ(meanwhile, small);
    EXPECT_EQ(meanwhile->size(), QSize(90, 45));
    EXPECT_EQ(m_textures.loadsInFlight(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return m_textures.loadsInFlight() == 0; }));
    EXPECT_EQ(arrived.count(), 1);
    // The old pointer now shows the larger picture, so a holder sees the size change under it once
    // the event loop has run.
    EXPECT_EQ(small->size(), QSize(150, 75)) << "replaced in place";

    // A width of 1000 would call for more than the file has, so the size stops at the picture's
    // own 300 x 150.
    EXPECT_EQ(settled(path, QSizeF(1000, 10))->size(), QSize(300, 150));
    (void)m_textures.get(path, QSizeF(2000, 2000));
    EXPECT_EQ(m_textures.loadsInFlight(), 0) << "kept at its own size, a picture has no more to give";
}

TEST_F(TexturesTest, APictureAskedForWithoutASizeOrLoadedIsKeptAtItsOwn)
{
    // A size left unset asks for the picture at its own size.
    EXPECT_EQ(settled("assets/textures/wide.png", QSizeF())->size(), QSize(300, 150));
    bool loaded = false;
    m_textures.load("assets/textures/leaf.png", [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(test::waitUntil([&] { return loaded; }));
    // A later request for a tiny size does not shrink what is already kept.
    EXPECT_EQ(m_textures.get("assets/textures/leaf.png", QSizeF(1, 1))->size(), QSize(8, 4));

    // Asked small first, an explicit load brings the picture to its own size.
    Textures fresh(m_bundle, m_clock);
    (void)fresh.get("assets/textures/wide.png", QSizeF(10, 5));
    ASSERT_TRUE(test::waitUntil([&] { return fresh.loadsInFlight() == 0; }));
    // 10 x 5 and a half more is 15 x 7.5, and the height is rounded to 8. A separate cache is
    // needed here because the shared one already holds this picture at full size.
    EXPECT_EQ(fresh.get("assets/textures/wide.png", QSizeF(10, 5))->size(), QSize(15, 8));
    bool done = false;
    fresh.load("assets/textures/wide.png", [&](bool) { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(fresh.get("assets/textures/wide.png", QSizeF(10, 5))->size(), QSize(300, 150));
}

// A picture whose file went missing after it was kept is not read again on every request.
TEST_F(TexturesTest, AKeptPictureThatCannotGrowIsRetriedNoSoonerThanAFailure)
{
    const std::string_view path = "assets/textures/wide.png";
    ASSERT_NE(settled(path, QSizeF(60, 30)), nullptr);
    // The small version stays in the cache; only the file it would grow from is gone.
    ASSERT_TRUE(QFile::remove(m_root.filePath(QStringLiteral("assets/textures/wide.png"))));
    const test::LogCapture log;
    // Answers with the kept picture and starts a load for a larger one, which then fails.
    EXPECT_EQ(m_textures.get(path, QSizeF(200, 100))->size(), QSize(90, 45));
    ASSERT_TRUE(test::waitUntil([&] { return m_textures.loadsInFlight() == 0; }));
    // The failed attempt neither drops the kept picture nor starts another load while the clock
    // stands still.
    EXPECT_EQ(m_textures.get(path, QSizeF(200, 100))->size(), QSize(90, 45));
    EXPECT_EQ(m_textures.loadsInFlight(), 0);
    m_clock.advance(Textures::retryMs);
    (void)m_textures.get(path, QSizeF(200, 100));
    EXPECT_EQ(m_textures.loadsInFlight(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return m_textures.loadsInFlight() == 0; }));
    // One line for each of the two attempts; the request made in between added none.
    EXPECT_EQ(log.lines().size(), 2u);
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
    // Asserted, since the next line reads the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("Textures: could not load assets/textures/missing.png: ")) << log.lines()[0];

    EXPECT_EQ(m_textures.get("assets/textures/missing.png"), nullptr);
    EXPECT_EQ(m_textures.loadsInFlight(), 0);
    // One millisecond short of the rest period still starts nothing; the next one does, so the
    // limit itself counts as rested.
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
    // Still one load: the explicit call attached its callback to the one started by the request
    // above.
    EXPECT_EQ(m_textures.loadsInFlight(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
    EXPECT_TRUE(loaded);

    // An explicit load does not wait out a failure.
    const test::LogCapture log;
    m_textures.load("assets/textures/missing.png", [](bool) {});
    ASSERT_TRUE(test::waitUntil([&] { return m_textures.loadsInFlight() == 0; }));
    // Starts out true, so that turning false can only come from the callback reporting a failure.
    bool again = true;
    m_textures.load("assets/textures/missing.png", [&](bool ok) { again = ok; });
    // The clock has not moved since the failure, yet a new load runs at once.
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
    // The result holds an error when the bytes are refused, so no value means success.
    EXPECT_FALSE(m_textures.putBytes("a.png", png).has_value());
    const QImage* first = m_textures.get("a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(m_textures.putBytes("a.png", QByteArray("not a picture")).has_value());
    // Refused bytes leave the earlier picture in place, at the same address and with the same
    // pixels.
    EXPECT_EQ(m_textures.get("a.png"), first);
    EXPECT_EQ(first->pixel(0, 0), 0xFFFF0000u);
}

TEST(TexturesMissingFolder, AMissingAssetFolderIsSaidOnce)
{
    QTemporaryDir outside;
    // The temporary folder exists but this folder inside it is never created, so the path is sure
    // to be missing.
    const AssetBundle bundle(outside.filePath(QStringLiteral("no-such-folder")));
    test::FakeClock clock { 1'000'000 };
    Textures textures(bundle, clock);
    const test::LogCapture log;
    int failed = 0;
    for (const char* name : { "assets/a.png", "assets/b.png", "assets/c.png" })
        textures.load(name, [&](bool ok) { failed += ok ? 0 : 1; });
    // Each of the three loads must still report its own failure, although only one line is written
    // for them all.
    ASSERT_TRUE(test::waitUntil([&] { return failed == 3; }));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no-such-folder is missing"), std::string::npos) << log.lines()[0];
}

// The wallpaper is read only from a regular image file named by an absolute path.
TEST_F(TexturesTest, FilesMustBeRegularImageFiles)
{
    const QString picture = m_root.filePath(QStringLiteral("assets/textures/leaf.png"));
    const QString pipe = m_root.filePath(QStringLiteral("pipe"));
    // A pipe without a writer blocks whoever opens it for reading, so it has to be refused before
    // it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const test::LogCapture log;
    // A folder, a pipe, a relative path and a file that does not exist. The relative path names a
    // real picture in the asset folder, but is refused when asked for as a file.
    const std::string refused[] = { m_root.path().toStdString(), pipe.toStdString(), "assets/textures/leaf.png",
        m_root.filePath(QStringLiteral("nothing.png")).toStdString() };
    for (const std::string& path : refused)
        EXPECT_EQ(m_textures.getFile(path), nullptr);
    EXPECT_EQ(m_textures.getFile(picture.toStdString()), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return m_textures.loadsInFlight() == 0; }));
    // One line for each refused path and none for the real picture.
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

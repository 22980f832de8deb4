/*
 * Checks how the pet's clips are made, cached and chosen, using temporary folders and a real event
 * loop. The GifCache tests plant links and foreign files among the clips and confirm that pruning
 * and storing leave what lies behind them untouched. The ClipMaker test follows one clip from the
 * request through drawing and encoding to the cached file, then asks again to see that file
 * returned. The ClipChooser test compares two offers made for the same eyes.
 */
#include "pet/panels/clip_chooser.h"
#include "pet/panels/clip_maker.h"
#include "pet/panels/gif_cache.h"
#include "pet/panels/moments.h"

#include "tests/support/event_loop.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace pemmo {
namespace {

void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Closing first flushes the bytes, so that no later write replaces the time set here.
    // Reopening with WriteOnly would empty the file; ReadWrite keeps what was written.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QString clipName(const char* version, int n, const char* suffix = ".gif")
{
    // Pads n to 20 digits, so "aaaaaaaa" and 7 give "aaaaaaaa_00000000000000000007.gif", the same
    // shape as the cache keys used further down.
    return QString("%1_%2%3").arg(version).arg(n, 20, 10, QChar('0')).arg(suffix);
}

TEST(GifCache, PruningKeepsTheNewestClipsOfThisVersionAndNothingThatIsNotAClip)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    ASSERT_TRUE(dir.isValid() && outside.isValid());
    // Clip i is dated i * 10 seconds after this, which makes 44 the newest and 0 the oldest of
    // this version.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 0; i < 45; ++i)
        writeFile(dir.filePath(clipName("aaaaaaaa", i)), "GIF89a", start.addSecs(i * 10));
    // A part left over by an earlier run, newer than every clip: it counts as one.
    writeFile(dir.filePath(clipName("aaaaaaaa", 99, ".gif.part")), "GIF8", start.addSecs(1000));
    // Other versions' clips, older and newer than this version's: none of them takes
    // the place of one of this version's.
    for (int i = 0; i < 3; ++i) {
        writeFile(dir.filePath(clipName("bbbbbbbb", i)), "GIF89a", start.addSecs(-100 + i));
        writeFile(dir.filePath(clipName("cccccccc", i)), "GIF89a", start.addSecs(2000 + i));
    }
    // Not ours to delete: a foreign file, and a link named like a clip.
    writeFile(dir.filePath("notes.txt"), "mine", start);
    writeFile(outside.filePath("precious.gif"), "keep me", start);
    // Its version is one that pruning clears out, so only being a link can save it.
    ASSERT_TRUE(QFile::link(outside.filePath("precious.gif"), dir.filePath(clipName("bbbbbbbb", 7))));

    ASSERT_TRUE(GifCache(dir.path()).prune("aaaaaaaa"));

    // System and Hidden widen the listing to broken links and dot files, so nothing left in the
    // folder escapes the count.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    // removeOne both proves that the name is still there and takes it off the list, leaving just
    // this version's finished clips to count.
    EXPECT_TRUE(left.removeOne("notes.txt"));
    EXPECT_TRUE(left.removeOne(clipName("bbbbbbbb", 7)));
    EXPECT_TRUE(left.removeOne(clipName("aaaaaaaa", 99, ".gif.part")));
    // The part and the 38 newest clips make 39; the 7 oldest and the other version's are gone.
    ASSERT_EQ(left.size(), 38);
    for (int i = 7; i < 45; ++i)
        EXPECT_TRUE(left.contains(clipName("aaaaaaaa", i))) << i;
    QFile precious(outside.filePath("precious.gif"));
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), "keep me");
}

TEST(GifCache, StoringRenamesAFinishedPartAndNeverWritesThroughALink)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    ASSERT_TRUE(dir.isValid() && outside.isValid());
    const std::string key = "0123abcd_0123456789abcdef0123";
    const GifCache cache(dir.path());
    EXPECT_FALSE(cache.read(key));

    writeFile(outside.filePath("precious"), "keep me", QDateTime::currentDateTimeUtc());
    // Puts a link exactly where store writes its unfinished part. Opening that name for writing
    // would follow the link and overwrite the file outside.
    ASSERT_TRUE(QFile::link(outside.filePath("precious"), dir.filePath(QString::fromStdString(key) + ".gif.part")));
    ASSERT_TRUE(cache.store(key, "GIF89a-bytes"));
    EXPECT_EQ(cache.read(key), QByteArray("GIF89a-bytes"));
    // The part has been renamed to the finished clip, so no file remains under its old name.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromStdString(key) + ".gif.part")));
    QFile precious(outside.filePath("precious"));
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), "keep me");

    // A clip name that is a link is not read as a clip.
    const std::string linked = "0123abcd_ffffffffffffffffffff";
    ASSERT_TRUE(QFile::link(outside.filePath("precious"), dir.filePath(QString::fromStdString(linked) + ".gif")));
    EXPECT_FALSE(cache.read(linked));
    // A folder that cannot be made gives up caching.
    EXPECT_FALSE(GifCache(outside.filePath("precious") + "/gifs").prune("0123abcd"));
}

TEST(GifCache, TheSharedClipReplacesALinkInItsPlaceAndOutlivesPruning)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    ASSERT_TRUE(dir.isValid() && outside.isValid());
    const QString folder = dir.filePath("gifs");
    const GifCache cache(folder);
    // The folder has to exist before the link can be placed in it.
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(outside.filePath("precious"), "keep me", QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(QFile::link(outside.filePath("precious"), QDir(folder).filePath("shared.gif")));

    const std::optional<QString> path = cache.storeShared("GIF89a-shared");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, QDir(folder).filePath("shared.gif"));
    // Storing must put a regular file in place of the link, not fill the file it points to.
    EXPECT_FALSE(QFileInfo(*path).isSymLink());
    ASSERT_TRUE(cache.prune("0123abcd"));
    QFile shared(*path);
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    EXPECT_EQ(shared.readAll(), "GIF89a-shared");
    QFile precious(outside.filePath("precious"));
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), "keep me");
    // No folder, no hand-off.
    EXPECT_FALSE(GifCache(outside.filePath("precious") + "/gifs").storeShared("GIF89a"));
}

ClipMaker::VersionSource fixedVersion(std::string version)
{
    // Answers at once, within the call. The version is captured by value because the returned
    // function outlives the parameter.
    return [version](std::function<void(std::string)> answer) { answer(version); };
}

TEST(ClipMaker, AClipIsDrawnEncodedOffTheLoopAndReadBackFromTheCache)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ClipMaker maker(GifCache(dir.path()), fixedVersion("1.0.0+1"));
    const EyeConfig config;
    const EyeGesture gesture = EyeGesture::nod;

    // The loop keeps turning while the clip is made.
    int turns = 0;
    // A timer of 0 ms fires whenever the loop is free, so turns measures how often it got to run
    // while the clip was being made.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(0);
    std::optional<Result<QByteArray>> made;
    maker.make(config, gesture, [&](Result<QByteArray> gif) { made = std::move(gif); });
    ASSERT_TRUE(test::waitUntil([&] { return made.has_value(); }, 60000));
    ticker.stop();
    // The message is read only if the assertion fails, so a successful result is never asked for
    // its failure.
    ASSERT_TRUE(*made) << made->failure().message;

    const std::size_t frames = moments::frameFractions(moments::gestureSeconds(config, gesture)).size();
    // More turns than frames means that the work did not hold the loop from the first frame to the
    // last.
    EXPECT_GT(turns, static_cast<int>(frames));
    // QBuffer needs a byte array it can point to, and this copy stays alive as long as the reader
    // does.
    QByteArray bytes = made->value();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "gif");
    EXPECT_EQ(reader.imageCount(), static_cast<int>(frames));
    // Qt reports -1 for an animation that repeats forever.
    EXPECT_EQ(reader.loopCount(), -1);
    for (std::size_t i = 0; i < frames; ++i) {
        const QImage image = reader.read();
        ASSERT_EQ(image.size(), QSize(360, 360)) << i;
        // GIF stores delays in hundredths of a second, so 60 ms is exactly 6 units.
        EXPECT_EQ(reader.nextImageDelay(), 60);
    }

    const QString name = QString::fromStdString(moments::gifKey("1.0.0+1", config, gesture)) + ".gif";
    QFile file(dir.filePath(name));
    // Opened right after the answer, so the clip must already be in the cache when the callback
    // runs.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), made->value());
    file.close();

    // A second ask is a file read: what the cache holds comes back.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Replaces the clip with bytes that no encoder would produce; getting them back proves that
    // the second request drew nothing.
    file.write("cached");
    file.close();
    std::optional<Result<QByteArray>> again;
    maker.make(config, gesture, [&](Result<QByteArray> gif) { again = std::move(gif); });
    ASSERT_TRUE(test::waitUntil([&] { return again.has_value(); }, 5000));
    ASSERT_TRUE(*again);
    EXPECT_EQ(again->value(), "cached");
    // Both requests have been answered, so none may still be counted.
    EXPECT_EQ(maker.inFlight(), 0);
}

TEST(ClipChooser, OffersAtLeastThreeClipsOfTheListTheSameEachTime)
{
    ClipChooser chooser;
    std::vector<std::vector<Clip>> offers;
    // Starts both runs before waiting for either, so the second request may arrive while the first
    // is still at work.
    for (int run = 0; run < 2; ++run)
        chooser.choose(EyeConfig {}, [&](std::vector<Clip> clips) { offers.push_back(std::move(clips)); });
    ASSERT_TRUE(test::waitUntil([&] { return offers.size() == 2; }, 60000));
    EXPECT_EQ(offers[0], offers[1]);
    ASSERT_GE(offers[0].size(), 3u);
    // Chosen in list order: each offered clip comes later in the list than the one before.
    std::vector<std::size_t> positions;
    for (const Clip& clip : offers[0]) {
        const auto at = std::find(moments::clips.begin(), moments::clips.end(), clip);
        // Stops at a clip that is not in the list; its position would otherwise be one past the
        // last and could still look sorted.
        ASSERT_NE(at, moments::clips.end());
        positions.push_back(static_cast<std::size_t>(at - moments::clips.begin()));
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

}
}

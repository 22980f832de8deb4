/*
 * Tries readFileInFolder against a temporary tree with one acceptable file and several paths that
 * must be refused, then checks its size limit at the edge. A path passes only if it names a plain
 * file directly in the folder, and each refusal must come back as a failure value.
 */
#include "toolkit/file_in_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pemmo {
namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(FileInFolder, ReadsOnlyAPlainFileOfTheFolderItself)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath("gifs");
    const QString outside = root.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(outside) && QDir().mkpath(folder + "/inner"));
    writeFile(folder + "/clip.gif", "GIF89a-clip");
    writeFile(folder + "/inner/deeper.gif", "GIF89a-deeper");
    writeFile(outside + "/secret.txt", "secret");
    ASSERT_TRUE(QFile::link(outside + "/secret.txt", folder + "/link.gif"));
    ASSERT_TRUE(QFile::link(folder, root.filePath("gifs-link")));
    // Opening a pipe for reading normally blocks until a writer comes, so a reader that did this
    // before looking at the file's type would hang here.
    ASSERT_EQ(mkfifo(QFile::encodeName(folder + "/pipe.gif").constData(), 0600), 0);

    const Result<QByteArray> clip = readFileInFolder(folder, folder + "/clip.gif", 64);
    ASSERT_TRUE(clip) << clip.failure().message;
    EXPECT_EQ(*clip, "GIF89a-clip");
    // A trailing separator on the folder names the same folder.
    EXPECT_TRUE(readFileInFolder(folder + "/", folder + "/clip.gif", 64));

    // The path with "/./" leads to the good file and is still refused: the spelling counts, not
    // only the place it leads to.
    const QString refused[] = {
        outside + "/secret.txt",
        folder + "/../outside/secret.txt",
        folder + "/./clip.gif",
        "gifs/clip.gif",
        folder + "/inner/deeper.gif",
        folder + "/inner",
        folder + "/link.gif",
        folder + "/pipe.gif",
        folder + "/missing.gif",
        folder,
    };
    for (const QString& path : refused) {
        // The limit of 64 bytes exceeds the size of every file written above, so size is never the
        // reason for a refusal.
        const Result<QByteArray> read = readFileInFolder(folder, path, 64);
        EXPECT_FALSE(read) << path.toStdString();
        if (!read) {
            EXPECT_EQ(read.failure().code, "file");
        }
    }
    // Through a link standing for the folder: the folder is not followed either.
    EXPECT_FALSE(readFileInFolder(root.filePath("gifs-link"), root.filePath("gifs-link") + "/clip.gif", 64));
    EXPECT_FALSE(readFileInFolder("", "/clip.gif", 64));
}

TEST(FileInFolder, AFileLargerThanTheLimitIsRefused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeFile(folder.filePath("clip.gif"), QByteArray(100, 'x'));
    // The limit is inclusive: 100 bytes pass at 100 and fail at 99. A refusal would show as size 0
    // through valueOr.
    EXPECT_EQ(readFileInFolder(folder.path(), folder.filePath("clip.gif"), 100).valueOr({}).size(), 100);
    const Result<QByteArray> tooLarge = readFileInFolder(folder.path(), folder.filePath("clip.gif"), 99);
    ASSERT_FALSE(tooLarge);
    EXPECT_NE(tooLarge.failure().message.find("larger than 99 bytes"), std::string::npos);
}

}
}

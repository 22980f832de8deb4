/*
 * Keeps made GIFs as files in one folder and hands them back by key. There is no index: a path is
 * worked out from the key, and names and modification times decide what is kept. A caller reads
 * first, prunes on a miss and stores only if the prune succeeded, because store does not make the
 * folder itself. The shared clip goes through the same writing step under a fixed name.
 */
#include "pet/panels/gif_cache.h"

#include "pet/ui/labels.h"

#include "toolkit/app_folders.h"
#include "toolkit/file_in_folder.h"
#include "toolkit/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

namespace pemmo {

namespace {

constexpr char partSuffix[] = ".part";

// Writes beside the path as ".part", flushed, then renames it into place, so a reader
// never sees half a clip and writing never follows a link.
bool writeInPlace(const QString& path, const QByteArray& bytes)
{
    // The part is looked for in two ways because QFileInfo::exists follows links and misses one
    // whose target is gone.
    const QString part = path + partSuffix;
    // A leftover part (or whatever took its name) goes first.
    if (QFileInfo(part).isSymLink() || QFileInfo::exists(part))
        QFile::remove(part);
    QFile file(part);
    // NewOnly makes the open fail if something still has that name. A short write or a failed
    // flush returns before the rename, so a clip already in place stays as it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    std::error_code error;
    // Unlike QFile::rename, this replaces a file that already has the name.
    std::filesystem::rename(part.toStdString(), path.toStdString(), error);
    return !error;
}

}

GifCache::GifCache(QString folder)
    : m_folder(std::move(folder))
{
}

QString GifCache::defaultFolder()
{
    return QDir(appDataFolder()).filePath(QStringLiteral("gifs"));
}

bool GifCache::isClipName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{8}_[0-9a-f]{20}\\.gif(\\.part)?$"));
    return pattern.match(name).hasMatch();
}

QString GifCache::pathOf(std::string_view key) const
{
    return QDir(m_folder).filePath(qtext(key) + ".gif");
}

std::optional<QByteArray> GifCache::read(std::string_view key) const
{
    const QString path = pathOf(key);
    // A key that does not give a clip's name counts as a miss, just like a file that is not there.
    if (!isClipName(QFileInfo(path).fileName()))
        return std::nullopt;
    Result<QByteArray> clip = readFileInFolder(m_folder, path, largestClipBytes);
    if (!clip)
        return std::nullopt;
    return std::move(clip).value();
}

bool GifCache::prune(std::string_view versionPart) const
{
    if (m_folder.isEmpty() || !makePrivateFolder(m_folder))
        return false;
    // The "_" closes the prefix, so the version part has to match whole.
    const QString prefix = qtext(versionPart) + "_";
    const QFileInfoList entries
        = QDir(m_folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Time);
    // The running version's clips are counted newest first; other versions' all go.
    int kept = 0;
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !isClipName(entry.fileName()))
            continue;
        // Unfinished parts have a clip's name too and take up places among the 39. Once `kept` is
        // 39, the next older file of this version is deleted like one of another version.
        const bool ours = entry.fileName().startsWith(prefix) && kept < keptClips;
        if (ours)
            ++kept;
        else if (!QFile::remove(entry.filePath()))
            return false;
    }
    return true;
}

bool GifCache::store(std::string_view key, const QByteArray& bytes) const
{
    return writeInPlace(pathOf(key), bytes);
}

std::optional<QString> GifCache::storeShared(const QByteArray& bytes) const
{
    if (m_folder.isEmpty() || !makePrivateFolder(m_folder))
        return std::nullopt;
    // Whole and clean, as the host takes it.
    const QString path = QDir(QDir(m_folder).absolutePath()).filePath(QString::fromLatin1(sharedName));
    if (!writeInPlace(path, bytes))
        return std::nullopt;
    // Absolute even when the folder was given as a relative path.
    return path;
}

}

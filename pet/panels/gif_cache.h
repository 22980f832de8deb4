#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

namespace pemmo {

// The folder of made GIF clips, named by their keys. Only what is named like a clip (or
// a clip's unfinished ".part") is ever read or deleted there: other files and symbolic
// links that turn up in the folder are left alone. The clip being shared is handed to
// the host through the same folder, under a name of its own.
class GifCache {
public:
    // Clips kept of the running version, besides the one being made.
    static constexpr int keptClips = 39;
    // The clip being shared; never a clip's name, so pruning leaves it alone.
    static constexpr char sharedName[] = "shared.gif";
    // A file in a clip's place that is larger than this is no clip of ours (nor one the
    // host would take to share).
    static constexpr qint64 largestClipBytes = qint64(32) << 20;

    explicit GifCache(QString folder);
    // "gifs" in the program's data folder.
    [[nodiscard]] static QString defaultFolder();
    // Whether a file name is a clip's: 8 and 20 lower-case hex digits joined by "_",
    // then ".gif", or ".gif.part" while it is written.
    [[nodiscard]] static bool isClipName(const QString& name);

    [[nodiscard]] const QString& folder() const { return m_folder; }
    // The cached clip of that key; none when there is no such plain file of the folder
    // itself (a link, a pipe, a device), it is too large, or it cannot be read.
    [[nodiscard]] std::optional<QByteArray> read(std::string_view key) const;
    // Makes the folder and deletes the clips of other versions and all but the newest
    // 39; false when caching cannot be used this time (no folder, a clip not deletable).
    [[nodiscard]] bool prune(std::string_view versionPart) const;
    // Writes the clip as ".part", flushed, then renames it into place; false on failure.
    [[nodiscard]] bool store(std::string_view key, const QByteArray& bytes) const;
    // Writes the clip being shared in the same way, replacing the one shared before, and
    // makes the folder first; its path, none on failure.
    [[nodiscard]] std::optional<QString> storeShared(const QByteArray& bytes) const;

private:
    [[nodiscard]] QString pathOf(std::string_view key) const;

    QString m_folder;
};

}

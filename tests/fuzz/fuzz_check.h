#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace pemmo::fuzz {

// Stops the run with a message the fuzzer reports as a crash, with its input kept.
inline void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// Hands the input after its first byte to `take` in pieces, as a stream arrives:
// the first byte picks the pieces' size. `take` returns false to stop.
template<typename Take>
void inPieces(const std::uint8_t* data, std::size_t size, const Take& take)
{
    if (size == 0)
        return;
    const std::size_t piece = std::size_t { data[0] } + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    for (std::size_t at = 0; at < length; at += piece) {
        if (!take(QByteArray(bytes + at, static_cast<qsizetype>(std::min(piece, length - at)))))
            return;
    }
}

// Writes the input as the file `name` in a folder of the run's own, emptied first of
// whatever the inputs before left there; its path, or nothing when it cannot be written.
inline std::optional<QString> inputAsFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    // In memory where the system has such a folder: the stores under test wait for each write to reach the disk.
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/pemmo-fuzz-XXXXXX")
                                                                                 : QDir::tempPath() + QStringLiteral("/pemmo-fuzz-XXXXXX"));
    for (const QString& left : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(left));
    const QString path = folder.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        return std::nullopt;
    return path;
}

}

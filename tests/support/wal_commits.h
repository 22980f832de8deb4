#pragma once

#include <QFile>
#include <QString>
#include <cstdint>

namespace pemmo::test {

// How many transactions a SQLite file in write-ahead logging has committed since its log
// last started over: the log's frames that end a commit, read from the "-wal" file
// beside it (https://www.sqlite.org/fileformat.html, "The WAL File Format"). Frames
// left from before the log started over carry other salts and are not counted.
inline int walCommits(const QString& databasePath)
{
    QFile log(databasePath + QStringLiteral("-wal"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = log.readAll();
    constexpr qsizetype headerBytes = 32;
    constexpr qsizetype frameHeaderBytes = 24;
    if (bytes.size() < headerBytes)
        return 0;
    const auto bigEndian = [&bytes](qsizetype at) {
        std::uint32_t value = 0;
        for (qsizetype i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    const std::uint32_t pageBytes = bigEndian(8);
    const std::uint32_t salt1 = bigEndian(16);
    const std::uint32_t salt2 = bigEndian(20);
    int commits = 0;
    for (qsizetype frame = headerBytes; frame + frameHeaderBytes + pageBytes <= bytes.size();
         frame += frameHeaderBytes + pageBytes) {
        if (bigEndian(frame + 8) != salt1 || bigEndian(frame + 12) != salt2)
            break;
        // A commit's last frame holds the database's size in pages after it; others hold 0.
        if (bigEndian(frame + 4) != 0)
            ++commits;
    }
    return commits;
}

}

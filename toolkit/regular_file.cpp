/*
 * Reads a whole file into memory under a size limit and turns each refusal into a Failure with a
 * code and a message. readRegularFile opens the path and hands the descriptor to readOpenedFile,
 * which checks it and reads it. OutsideFileReader wraps the two and logs a refusal, keeping the
 * paths already logged in a set guarded by its mutex.
 */
#include "toolkit/regular_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pemmo {

namespace {

constexpr char missingCode[] = "missing";
constexpr char refusedCode[] = "file";

Failure refused(const QString& path, const std::string& why)
{
    return Failure { refusedCode, QFile::encodeName(path).toStdString() + ": " + why };
}

Failure tooLarge(const QString& path, qint64 maxBytes)
{
    return refused(path, "larger than " + std::to_string(maxBytes) + " bytes");
}

}

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<QByteArray> readRegularFile(const QString& path, qint64 maxBytes)
{
    // Not blocking, so a pipe put in the file's place cannot hold the reader up.
    const FileDescriptor opened(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.isOpen()) {
        // A path that runs through something other than a folder (ENOTDIR) also counts as missing,
        // so OutsideFileReader stays quiet about it.
        if (errno == ENOENT || errno == ENOTDIR)
            return Failure { missingCode, QFile::encodeName(path).toStdString() + ": no such file" };
        return refused(path, std::strerror(errno));
    }
    return readOpenedFile(opened.fd(), path, maxBytes);
}

Result<QByteArray> readOpenedFile(int fd, const QString& path, qint64 maxBytes)
{
    // Asked of the descriptor, not the path, so the file checked is the one read even if the path
    // is replaced meanwhile.
    struct stat status { };
    if (::fstat(fd, &status) != 0)
        return refused(path, std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return refused(path, "not a plain file");
    if (status.st_size > maxBytes)
        return tooLarge(path, maxBytes);

    // The file may grow while it is read: no more than the limit is taken, and one byte past it fails.
    QByteArray bytes;
    // One spare byte lets end of file show without growing: a 10-byte file under a limit of 100
    // gets 11 bytes, reads 10, then reads 0 into the spare one.
    bytes.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, status.st_size + 1)));
    qsizetype filled = 0;
    for (;;) {
        // A full buffer must grow first, since a read of zero bytes would return 0 and pass for
        // end of file. From 11 bytes it grows to 23, capped at maxBytes + 1.
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return tooLarge(path, maxBytes);
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, qint64(filled) * 2 + 1)));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused(path, std::strerror(errno));
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

Result<QByteArray> OutsideFileReader::read(const QString& path) const
{
    Result<QByteArray> bytes = readRegularFile(path, m_maxBytes);
    if (!bytes && bytes.failure().code == refusedCode) {
        const std::lock_guard lock(m_mutex);
        if (!m_said.contains(path)) {
            m_said.insert(path);
            qWarning("%s: %s; such a file is not read", m_topic, bytes.failure().message.c_str());
        }
    }
    return bytes;
}

}

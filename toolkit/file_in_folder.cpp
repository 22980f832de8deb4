#include "toolkit/file_in_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pemmo {

namespace {

constexpr char failureCode[] = "file";

// Closes a file descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

Failure failed(const QString& path, const std::string& why)
{
    return Failure { failureCode, QFile::encodeName(path).toStdString() + ": " + why };
}

std::string lastError()
{
    return errno == ELOOP ? std::string("a symbolic link") : std::string(std::strerror(errno));
}

}

Result<QByteArray> readFileInFolder(const QString& folder, const QString& path, qint64 maxBytes)
{
    const QFileInfo file(path);
    const QString folderPath = QDir::cleanPath(QDir(folder).absolutePath());
    if (folder.isEmpty() || !file.isAbsolute() || QDir::cleanPath(path) != path || file.absolutePath() != folderPath)
        return failed(path, "not a file of " + QFile::encodeName(folderPath).toStdString());

    const Descriptor dir(::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.isOpen())
        return failed(folderPath, lastError());
    // Not blocking, so a pipe put in the file's place cannot hold the reader up.
    const Descriptor opened(::openat(dir.fd(), QFile::encodeName(file.fileName()).constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.isOpen())
        return failed(path, lastError());
    struct stat status { };
    if (::fstat(opened.fd(), &status) != 0)
        return failed(path, lastError());
    if (!S_ISREG(status.st_mode))
        return failed(path, "not a plain file");
    if (status.st_size > maxBytes)
        return failed(path, "larger than " + std::to_string(maxBytes) + " bytes");

    // The file may grow while it is read: no more than the limit is taken, and one byte past it fails.
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, status.st_size + 1)));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return failed(path, "larger than " + std::to_string(maxBytes) + " bytes");
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, qint64(filled) * 2 + 1)));
        }
        const ssize_t got = ::read(opened.fd(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(path, lastError());
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

}

#include "toolkit/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pemmo {

namespace {

constexpr QFile::Permissions ownerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

}

bool makePrivateFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (folder.isDir())
        return true;
    if (folder.exists() || folder.isSymLink())
        return false;
    const QString parent = folder.absolutePath();
    if (parent != folder.absoluteFilePath() && !makePrivateFolder(parent))
        return false;
    // Another process may make it meanwhile.
    return QDir().mkdir(folder.absoluteFilePath(), ownerFolder) || QFileInfo(path).isDir();
}

bool writePrivately(const QString& path, const QByteArray& bytes, QString* error)
{
    const auto failed = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // A link (to a file the user keeps elsewhere) stays a link: its file is replaced.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QFileInfo target(canonical.isEmpty() ? path : canonical);
    if (!makePrivateFolder(target.absolutePath()))
        return failed(QStringLiteral("cannot make the folder ") + target.absolutePath());
    // A temporary file is made 0600; renamed over the old one, it takes its place whole.
    QTemporaryFile file(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return failed(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return failed(file.errorString());
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    file.setAutoRemove(false);
    return true;
}

bool makePrivateFile(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return false;
    struct stat status {};
    const bool narrowed = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
        && ((status.st_mode & 077) == 0 || ::fchmod(descriptor, status.st_mode & 0700) == 0);
    ::close(descriptor);
    return narrowed;
}

}

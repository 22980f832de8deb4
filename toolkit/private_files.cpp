/*
 * Creates or narrows files and folders so that only their owner has access, through direct POSIX
 * calls where the mode must hold from creation. Writing goes through a temporary file beside the
 * target: folder first, then bytes, sync and rename, so a failure before the rename leaves the old
 * contents in place.
 */
#include "toolkit/private_files.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pemmo {

bool makePrivateFolder(const QString& path, QString* why)
{
    const QFileInfo folder(path);
    if (folder.isDir())
        return true;
    const auto failed = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // A link whose target is missing does not exist to QFileInfo, so it is asked about separately.
    if (folder.exists() || folder.isSymLink())
        return failed(folder.absoluteFilePath() + QStringLiteral(" is not a folder"));
    const QString parent = folder.absolutePath();
    // Parents come first, since mkdir makes one level only; the recursion ends at a folder that
    // exists or at the root, which is its own parent.
    if (parent != folder.absoluteFilePath() && !makePrivateFolder(parent, why))
        return false;
    const QByteArray name = QFile::encodeName(folder.absoluteFilePath());
    // Another process may make it meanwhile.
    if (::mkdir(name.constData(), 0700) == 0 || (errno == EEXIST && QFileInfo(path).isDir()))
        return true;
    return failed(folder.absoluteFilePath() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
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
    // The canonical path is empty when nothing exists there yet; the path is then taken as given.
    const QFileInfo target(canonical.isEmpty() ? path : canonical);
    if (!makePrivateFolder(target.absolutePath()))
        return failed(QStringLiteral("cannot make the folder ") + target.absolutePath());
    // A temporary file is made 0600; renamed over the old one, it takes its place whole.
    QTemporaryFile file(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return failed(file.errorString());
    // flush() hands Qt's buffer to the system, which fsync() then puts on the disk; renaming
    // earlier could expose an incomplete file after a crash.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return failed(file.errorString());
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    // Until here, each early return lets the destructor delete the temporary file.
    file.setAutoRemove(false);
    return true;
}

bool makePrivateFile(const QString& path)
{
    // O_CREAT without O_TRUNC keeps existing contents; O_NOFOLLOW refuses a link as the last part
    // of the path.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return false;
    struct stat status {};
    // Checking and changing through the descriptor keeps both on the same file: 0644 & 077 is 044,
    // so the mode becomes 0600, while 0400 stays untouched.
    const bool narrowed = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
        && ((status.st_mode & 077) == 0 || ::fchmod(descriptor, status.st_mode & 0700) == 0);
    ::close(descriptor);
    return narrowed;
}

}

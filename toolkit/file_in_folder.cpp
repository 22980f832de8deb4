/*
 * Opens the folder first and then the file relative to that descriptor, so the folder whose name
 * was checked is the one the file is read from. Path checks come before either open, and both
 * descriptors close on return.
 */
#include "toolkit/file_in_folder.h"

#include "toolkit/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace pemmo {

namespace {

constexpr char failureCode[] = "file";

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
    // An empty folder would otherwise stand for the current directory. A path like /a/b/../c
    // cleans to /a/c, differs from itself and is refused.
    if (folder.isEmpty() || !file.isAbsolute() || QDir::cleanPath(path) != path || file.absolutePath() != folderPath)
        return failed(path, "not a file of " + QFile::encodeName(folderPath).toStdString());

    // Once this is open, renaming or replacing the folder cannot redirect the openat below.
    const FileDescriptor dir(::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.isOpen())
        return failed(folderPath, lastError());
    // Not blocking, so a pipe put in the file's place cannot hold the reader up.
    const FileDescriptor opened(::openat(dir.fd(), QFile::encodeName(file.fileName()).constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.isOpen())
        return failed(path, lastError());
    return readOpenedFile(opened.fd(), path, maxBytes);
}

}

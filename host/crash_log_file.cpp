#include "host/crash_log_file.h"

#include "toolkit/app_folders.h"
#include "toolkit/private_files.h"
#include "toolkit/regular_file.h"
#include "toolkit/value.h"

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

// The entry as UTF-8 of at most maxEntryBytes, never cut inside a character.
QByteArray boundedEntry(const std::string& entry)
{
    QByteArray bytes = QString::fromStdString(entry).toUtf8();
    if (bytes.size() <= CrashLogFile::maxEntryBytes)
        return bytes;
    qsizetype end = CrashLogFile::maxEntryBytes;
    // Back off continuation bytes (10xxxxxx) to the start of a character.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xc0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

}

CrashLogFile::CrashLogFile(QString path)
    : m_path(std::move(path))
{
}

QString CrashLogFile::defaultPath()
{
    return QDir(appDataFolder()).filePath(QStringLiteral("crash.log"));
}

bool CrashLogFile::append(const std::string& entry)
{
    QByteArray record = boundedEntry(entry);
    record.append('\n');
    if (!makePrivateFolder(QFileInfo(m_path).absolutePath()))
        return false;
    // Not blocking: a pipe in the file's place without a reader fails at once, rather
    // than holding the pet's thread until one comes.
    const FileDescriptor file(::open(QFile::encodeName(m_path).constData(),
        O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    if (!file.isOpen())
        return refuse(std::strerror(errno));
    struct stat status { };
    if (::fstat(file.fd(), &status) != 0)
        return refuse(std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return refuse("not a plain file");
    if (status.st_size + record.size() > maxBytes)
        return dropOldestHalf(file.fd(), status.st_size, record);
    qsizetype written = 0;
    while (written < record.size()) {
        const ssize_t wrote = ::write(file.fd(), record.constData() + written, static_cast<size_t>(record.size() - written));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        written += wrote;
    }
    return true;
}

bool CrashLogFile::appendFromCall(const Value& argument)
{
    const std::string* entry = argument["entry"].asText();
    return entry && append(*entry);
}

bool CrashLogFile::dropOldestHalf(int fd, std::int64_t size, const QByteArray& record)
{
    // Only the newer half of what the file may hold is read: a file grown past its bound
    // (a sparse file of gigabytes, say) is read no further.
    const std::int64_t tail = std::min(size, maxBytes) / 2;
    QByteArray newer(static_cast<qsizetype>(tail), '\0');
    qsizetype filled = 0;
    while (filled < newer.size()) {
        const ssize_t got = ::pread(fd, newer.data() + filled, static_cast<size_t>(newer.size() - filled), size - tail + filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += got;
    }
    newer.truncate(filled);
    // Keep from the first entry that starts in the newer half; entries begin with "[".
    qsizetype start = newer.indexOf("\n[");
    start = start < 0 ? newer.size() : start + 1;
    return writePrivately(m_path, newer.mid(start) + record);
}

bool CrashLogFile::refuse(const std::string& why)
{
    if (!std::exchange(m_saidRefused, true))
        qWarning("Host: %s: %s; crash entries are not kept", qUtf8Printable(m_path), why.c_str());
    return false;
}

}

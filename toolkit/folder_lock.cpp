#include "toolkit/folder_lock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pemmo {

namespace {

constexpr int retryStepMs = 100;
// A file replaced between opening and locking it is opened again, a few times at most.
constexpr int mostOpenings = 4;

int openLockFile(const QByteArray& path)
{
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor >= 0 || (errno != EROFS && errno != EACCES))
        return descriptor;
    // A folder that cannot be written may still hold the file: a lock needs no writing.
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

// The path still names the file behind the descriptor: nobody replaced it meanwhile.
bool stillNamed(int descriptor, const QByteArray& path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(descriptor, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}

// Whoever looks into the folder sees which process holds it; nothing reads it back.
void noteHolder(int descriptor)
{
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(descriptor, 0) == 0)
        (void)!::write(descriptor, pid.constData(), static_cast<std::size_t>(pid.size()));
}

}

FolderLock::FolderLock(QString path)
    : m_path(std::move(path))
{
}

FolderLock::~FolderLock()
{
    unlock();
}

FolderLock::Outcome FolderLock::tryLock()
{
    if (isLocked())
        return Outcome::taken;
    const QByteArray path = QFile::encodeName(m_path);
    bool removedOnce = false;
    for (int opening = 0; opening < mostOpenings; ++opening) {
        const int descriptor = openLockFile(path);
        if (descriptor < 0) {
            // A file this user may not open, or a link put in its place, is no lock of
            // ours: we make the file readable by its user. It goes, once.
            if ((errno == EACCES || errno == ELOOP) && !removedOnce && ::unlink(path.constData()) == 0) {
                removedOnce = true;
                continue;
            }
            return Outcome::cannotMake;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(descriptor);
            return error == EWOULDBLOCK ? Outcome::held : Outcome::cannotMake;
        }
        if (!stillNamed(descriptor, path)) {
            ::close(descriptor);
            continue;
        }
        noteHolder(descriptor);
        m_descriptor = descriptor;
        return Outcome::taken;
    }
    return Outcome::cannotMake;
}

FolderLock::Outcome FolderLock::lockWithin(int waitMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const Outcome outcome = tryLock();
        if (outcome != Outcome::held || waited.elapsed() >= waitMs)
            return outcome;
        QThread::msleep(retryStepMs);
    }
}

void FolderLock::unlock()
{
    // The file stays: removing it could let two processes lock two different files.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

}

#pragma once

#include <QString>
#include <cstdint>

namespace pemmo {

// A lock one process at a time holds over something in a folder (the folder itself,
// a secret that changes): an advisory lock (flock) on a file. The kernel lets go of it
// when its process ends, however it ends, so a lock left behind by a process that
// crashed, was killed or lost its power is free again whatever the file holds: empty,
// garbage, or the number of a process long gone.
class FolderLock {
public:
    enum class Outcome : std::uint8_t {
        // This process holds the lock.
        taken,
        // A live process holds it.
        held,
        // The file can neither be made nor opened (a read-only folder without it, say).
        cannotMake,
    };

    explicit FolderLock(QString path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    [[nodiscard]] Outcome tryLock();
    // Tries again until the lock is free or the wait is over.
    [[nodiscard]] Outcome lockWithin(int waitMs);
    void unlock();

    bool isLocked() const { return m_descriptor >= 0; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_descriptor = -1;
};

}

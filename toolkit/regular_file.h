#pragma once

#include "toolkit/result.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <mutex>

namespace pemmo {

// Reading files that a user or another program can put anything in the place of: a pipe
// that never ends, a device, a link to /dev/zero, a file of gigabytes. Only a regular file
// of at most `maxBytes` is read, opened without waiting for a writer. A missing file
// fails with the code "missing"; every other refusal with "file", saying why.
[[nodiscard]] Result<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);
// The same for a file the caller opened (without blocking); the descriptor stays open.
[[nodiscard]] Result<QByteArray> readOpenedFile(int fd, const QString& path, qint64 maxBytes);

// Closes a file descriptor when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// One kind of such file as its reader sees them: a refused file is said in the log once
// per path under the reader's topic ("Services: <path>: not a plain file; ..."), however
// often it is read, a missing one not at all. Readers on several threads may share one.
class OutsideFileReader {
public:
    OutsideFileReader(const char* topic, qint64 maxBytes)
        : m_topic(topic)
        , m_maxBytes(maxBytes)
    {
    }

    // As readRegularFile.
    [[nodiscard]] Result<QByteArray> read(const QString& path) const;
    [[nodiscard]] qint64 maxBytes() const { return m_maxBytes; }

private:
    const char* m_topic;
    qint64 m_maxBytes;
    mutable std::mutex m_mutex;
    // The paths said; a reader reads a few.
    mutable QSet<QString> m_said;
};

}

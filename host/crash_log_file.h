#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace pemmo {

class Value;

// The crash log in the program's data folder: entries appended one after another,
// kept under 1 MB by dropping the oldest half when the next entry would not fit. Like
// every file the pet keeps, it is only a plain file: a pipe, a device or a folder in its
// place is left alone (said once in the log), and no more of it than it may hold is read,
// however large it has grown.
class CrashLogFile {
public:
    explicit CrashLogFile(QString path);

    // "crash.log" in the program's data folder.
    static QString defaultPath();

    // Appends one entry; false when the file could not be written.
    bool append(const std::string& entry);
    // Answers a "crashLogAppend" call: appends its "entry" text; false when the
    // argument has none or the write failed.
    bool appendFromCall(const Value& argument);

    const QString& path() const { return m_path; }

    static constexpr std::int64_t maxBytes = 1024 * 1024;
    // A longer entry is cut, so one entry can never push the others out.
    static constexpr std::int64_t maxEntryBytes = 16 * 1024;

private:
    // Replaces the file, whose descriptor is open, with its newest half and the record.
    bool dropOldestHalf(int fd, std::int64_t size, const QByteArray& record);
    bool refuse(const std::string& why);

    QString m_path;
    bool m_saidRefused = false;
};

}

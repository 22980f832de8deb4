#include "host/crash_log_file.h"

#include "toolkit/app_folders.h"
#include "toolkit/private_files.h"
#include "toolkit/value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    if (QFileInfo(m_path).size() + record.size() > maxBytes && !dropOldestHalf())
        return false;
    if (!makePrivateFolder(QFileInfo(m_path).absolutePath()))
        return false;
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    return file.write(record) == record.size() && file.flush();
}

bool CrashLogFile::appendFromCall(const Value& argument)
{
    const std::string* entry = argument["entry"].asText();
    return entry && append(*entry);
}

bool CrashLogFile::dropOldestHalf()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = file.readAll();
    file.close();
    // Keep from the first entry that starts in the newer half; entries begin with "[".
    qsizetype start = all.indexOf("\n[", all.size() / 2);
    start = start < 0 ? all.size() : start + 1;
    return writePrivately(m_path, all.mid(start));
}

}

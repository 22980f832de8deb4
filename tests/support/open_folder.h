#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace pemmo::test {

inline constexpr QFile::Permissions openFolderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
inline constexpr QFile::Permissions ownerFolderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
inline constexpr QFile::Permissions ownerFileMode = QFile::ReadOwner | QFile::WriteOwner;

// A file's mode as the system has it, without Qt's bits for the user asking.
inline QFile::Permissions modeOf(const QString& path)
{
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// A folder made beforehand that anyone may look into (0755, as `mkdir` makes one), in a
// temporary folder of its own.
struct OpenFolder {
    QTemporaryDir root;
    QString path;

    explicit OpenFolder(const QString& name = QStringLiteral("pemmo"))
        : path(root.filePath(name))
    {
        QDir().mkpath(path);
        QFile::setPermissions(path, openFolderMode);
    }
    QString file(const QString& name) const { return QDir(path).filePath(name); }
};

// Everything under `folder` that others may read, write or enter, but `folder` itself.
inline QStringList openToOthers(const QString& folder)
{
    constexpr QFile::Permissions others
        = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QStringList open;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        // A socket is guarded by its own mode, set apart (see QLocalServer).
        if (!entry.isSymLink() && (entry.isFile() || entry.isDir()) && (modeOf(entry.filePath()) & others))
            open << QDir(folder).relativeFilePath(entry.filePath());
    }
    return open;
}

}

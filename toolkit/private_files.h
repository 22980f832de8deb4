#pragma once

#include <QByteArray>
#include <QString>

namespace pemmo {

// The program's own files are the user's alone, whatever the folder they are in (one the
// user made beforehand may let others look in): files are mode 0600 from their first
// byte, and the folders the program makes 0700.

// Makes the folder and every missing folder above it, each 0700; true when `path` is a
// folder afterwards. A folder that exists keeps its mode. False, with the reason in `why`
// when given (the folder or file in the way, and what the system said), when it could not.
[[nodiscard]] bool makePrivateFolder(const QString& path, QString* why = nullptr);

// Replaces the file's contents at once (a reader sees the old contents or the new, never
// a part) with a new file of mode 0600, on the disk before it returns; makes its folder
// as makePrivateFolder does. False, with the reason in `error` when given, when it could not.
[[nodiscard]] bool writePrivately(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// For a file another library opens and writes (SQLite's): made empty with mode 0600 when
// missing, else closed to the group and others (the user's own access stays as it is).
// False when it is no regular file the user may open.
[[nodiscard]] bool makePrivateFile(const QString& path);

}

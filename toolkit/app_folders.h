#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace pemmo {

// Where the program keeps its files, after the XDG base directories. $PEMMO_HOME,
// when set, holds every file of the program instead (tests, a second pet on one
// account). Both folders are made on first use, readable by the user alone.

// Preferences, the pets' records and logs: $XDG_DATA_HOME/pemmo (~/.local/share/pemmo).
QString appDataFolder();
// The host's settings: $XDG_CONFIG_HOME/pemmo (~/.config/pemmo).
QString appConfigFolder();
// What keeps the two folders from being made, a line for each folder (one where
// $PEMMO_HOME holds both), with the cause; none when both are there. The folders are
// used quietly everywhere else, so a program says these once, as it starts.
[[nodiscard]] std::vector<std::string> appFolderProblems();
// What keeps $PEMMO_HOME from naming its folder, when anything does: the program's
// paths are text, and bytes that are not UTF-8 would name another folder than the one
// given. A program refuses to start on it.
[[nodiscard]] std::optional<std::string> appHomeProblem();

// The folder $PEMMO_HOME names, made absolute; none while it is unset or empty.
[[nodiscard]] std::optional<QString> appHomeFolder();

// A short name for a folder, the same for every path to it (links followed), so that what
// belongs to one data folder outside it (a socket, a login entry) is told apart: 16 hex
// digits of its path's hash.
[[nodiscard]] QString folderKey(const QString& folder);

// A local socket of the program that belongs to one data folder: in the user's runtime
// folder (mode 0700, so nobody else can put a socket of that name there first), named
// after the folder's canonical path and the socket's role ("" for the pet itself).
QString runtimeSocketPath(const QString& dataFolder, const QString& role = {});

}

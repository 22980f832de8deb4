#pragma once

#include <QString>

namespace pemmo {

// Where the program keeps its files, after the XDG base directories. $PEMMO_HOME,
// when set, holds every file of the program instead (tests, a second pet on one
// account). Both folders are made on first use, readable by the user alone.

// Preferences, the pets' records and logs: $XDG_DATA_HOME/pemmo (~/.local/share/pemmo).
QString appDataFolder();
// The host's settings: $XDG_CONFIG_HOME/pemmo (~/.config/pemmo).
QString appConfigFolder();

}

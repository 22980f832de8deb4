#pragma once

#include "toolkit/regular_file.h"
#include "toolkit/result.h"

#include <QString>

#include <optional>

namespace pemmo {

// Starting the pet at login: an XDG autostart entry in the user's configuration
// folder, where the session looks for it. The entry counts as on while its file is there
// and not marked Hidden; it is switched off by marking it Hidden, which also overrides a
// system-wide entry. Only a regular file of an entry's size is read: anything else in its
// place counts as off.
//
// A pet kept in a folder of its own ($PEMMO_HOME) has an entry of its own, which starts
// the program with that folder: each pet turned on starts at login, and turning one off
// leaves the others as they were.
class LoginItem {
public:
    // The program the entry starts, named in it by its absolute path, and the pet's own
    // folder, when it has one (absolute).
    explicit LoginItem(const QString& program, std::optional<QString> home = std::nullopt);

    // $XDG_CONFIG_HOME/autostart (~/.config when the variable is unset), pemmo.desktop; a
    // pet in its own folder "pemmo-" and the folder's key (`folderKey`) and ".desktop".
    [[nodiscard]] QString entryPath() const;

    bool isEnabled() const;
    // Writes the entry; a failure says why.
    [[nodiscard]] Result<bool> setEnabled(bool on) const;

    // One argument of an Exec line, quoted where the Desktop Entry rules ask for it
    // and escaped as a string value of the file.
    static QString execArgument(const QString& argument);

private:
    QString m_program;
    std::optional<QString> m_home;
    OutsideFileReader m_reader { "Host", 64 * 1024 };
};

}

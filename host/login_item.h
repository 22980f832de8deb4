#pragma once

#include "toolkit/regular_file.h"
#include "toolkit/result.h"

#include <QString>

namespace pemmo {

// Starting the pet at login: an XDG autostart entry in the user's configuration
// folder. The entry counts as on while its file is there and not marked Hidden; it
// is switched off by marking it Hidden, which also overrides a system-wide entry. Only a
// regular file of an entry's size is read: anything else in its place counts as off.
class LoginItem {
public:
    // The program the entry starts, named in it by its absolute path.
    explicit LoginItem(const QString& program);

    // $XDG_CONFIG_HOME/autostart/pemmo.desktop (~/.config when the variable is unset).
    static QString entryPath();

    bool isEnabled() const;
    // Writes the entry; a failure says why.
    [[nodiscard]] Result<bool> setEnabled(bool on) const;

    // One argument of an Exec line, quoted where the Desktop Entry rules ask for it
    // and escaped as a string value of the file.
    static QString execArgument(const QString& argument);

private:
    QString m_program;
    OutsideFileReader m_reader { "Host", 64 * 1024 };
};

}

#pragma once

#include <QString>

namespace pemmo {

// Where the program finds what it was installed with: `installed`, relative to the
// program's own folder (such as "../share/pemmo"), or `built`, when the program runs
// from inside the build tree, which keeps it elsewhere.
[[nodiscard]] QString installedPath(const QString& installed, const QString& built);

}

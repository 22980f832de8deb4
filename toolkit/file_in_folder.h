#pragma once

#include "toolkit/result.h"

#include <QByteArray>
#include <QString>

namespace pemmo {

// Reads a regular file that lies directly in `folder`, named by its full path (clean and
// absolute), through neither a symbolic link at the folder nor one at the file. Anything
// else (another folder, "..", a link, a device or a pipe, a file of more than `maxBytes`)
// fails with the code "file" and says why.
[[nodiscard]] Result<QByteArray> readFileInFolder(const QString& folder, const QString& path, qint64 maxBytes);

}

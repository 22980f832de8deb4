/*
 * Picks one of two locations by comparing canonical folders: that of the running executable and
 * the asset root.
 */
#include "toolkit/installed_path.h"
#include "toolkit/build_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pemmo {

namespace {

// The folder of the running program, also before a QCoreApplication exists.
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

bool isInside(const QString& path, const QString& folder)
{
    const QString base = QDir(folder).canonicalPath();
    // The added slash keeps /a/bc from counting as inside /a/b. A folder that does not exist has
    // an empty canonical path, and without the first test every absolute path would match the bare
    // slash.
    return !base.isEmpty() && (path == base || path.startsWith(base + QLatin1Char('/')));
}

}

QString installedPath(const QString& installed, const QString& built)
{
    const QString program = QDir(programFolder()).canonicalPath();
    if (isInside(program, QStringLiteral(PEMMO_ASSET_ROOT)))
        return built;
    return QDir::cleanPath(program + QLatin1Char('/') + installed);
}

}

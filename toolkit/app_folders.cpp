#include "toolkit/app_folders.h"

#include "toolkit/private_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace pemmo {

namespace {

constexpr const char* homeVariable = "PEMMO_HOME";

// Named for the program rather than for the running executable, so the host, its
// child engines and the widget all share one folder.
QString folderPath(QStandardPaths::StandardLocation base)
{
    return appHomeFolder().value_or(QStandardPaths::writableLocation(base) + QStringLiteral("/pemmo"));
}

// A folder that cannot be made is not said here: every file the program keeps asks for
// it, and the program says it once at its start (appFolderProblems).
QString folderIn(QStandardPaths::StandardLocation base)
{
    const QString folder = folderPath(base);
    (void)makePrivateFolder(folder);
    return folder;
}

}

std::vector<std::string> appFolderProblems()
{
    std::vector<std::string> problems;
    QStringList tried;
    for (const QStandardPaths::StandardLocation base : { QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation }) {
        const QString folder = folderPath(base);
        if (tried.contains(folder))
            continue;
        tried << folder;
        if (QString why; !makePrivateFolder(folder, &why))
            problems.push_back(qUtf8Printable(QStringLiteral("The program's folder %1 cannot be used (%2); nothing will be kept").arg(folder, why)));
    }
    return problems;
}

std::optional<std::string> appHomeProblem()
{
    const QByteArray home = qgetenv(homeVariable);
    if (QString::fromUtf8(home).toUtf8() == home)
        return std::nullopt;
    return std::string(homeVariable) + " is not valid UTF-8; name the folder in UTF-8";
}

QString appDataFolder()
{
    return folderIn(QStandardPaths::GenericDataLocation);
}

QString appConfigFolder()
{
    return folderIn(QStandardPaths::GenericConfigLocation);
}

std::optional<QString> appHomeFolder()
{
    const QString home = qEnvironmentVariable(homeVariable);
    if (home.isEmpty())
        return std::nullopt;
    return QDir(home).absolutePath();
}

QString folderKey(const QString& folder)
{
    // A folder not made yet keeps its path.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir(folder).absolutePath() : canonical;
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

QString runtimeSocketPath(const QString& dataFolder, const QString& role)
{
    const QString suffix = role.isEmpty() ? QString() : QLatin1Char('-') + role;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/pemmo-")
        + folderKey(dataFolder) + suffix + QStringLiteral(".socket");
}

}

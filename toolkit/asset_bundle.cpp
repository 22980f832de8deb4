/*
 * Finds and reads the program's asset files below one root folder, and keeps the bundle the whole
 * process shares. A name is first checked as text, then joined to the root and looked up on disk;
 * read() opens only what resolve() returned. The shared bundle is made at the first instance()
 * call and lasts until it is overridden or reset.
 */
#include "toolkit/asset_bundle.h"

#include "toolkit/build_paths.h"
#include "toolkit/installed_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace pemmo {

namespace {

std::unique_ptr<AssetBundle>& installedBundle()
{
    static std::unique_ptr<AssetBundle> bundle;
    return bundle;
}

}

AssetBundle::AssetBundle(QString root)
    : m_root(QDir(root).absolutePath())
{
}

const AssetBundle& AssetBundle::instance()
{
    std::unique_ptr<AssetBundle>& bundle = installedBundle();
    if (!bundle)
        bundle = std::make_unique<AssetBundle>(defaultRoot());
    return *bundle;
}

void AssetBundle::overrideInstanceRoot(const QString& root)
{
    // The former bundle is destroyed here, so references taken from instance() before must not be
    // used afterwards.
    installedBundle() = std::make_unique<AssetBundle>(root);
}

void AssetBundle::resetInstance()
{
    // The next instance() call works out the default root afresh, environment included.
    installedBundle().reset();
}

QString AssetBundle::defaultRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("PEMMO_ASSETS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return installedPath(QStringLiteral("../share/pemmo"), QStringLiteral(PEMMO_ASSET_ROOT));
}

bool AssetBundle::isSafeName(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    std::size_t start = 0;
    // The bound includes the size itself so that a trailing slash is caught: "a/" leaves start at
    // 2, equal to its size, and the empty last part is refused.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (const char c : part) {
            if (c == '\\' || c == '\0')
                return false;
        }
        start = end + 1;
    }
    return true;
}

std::optional<QString> AssetBundle::resolve(std::string_view name) const
{
    if (!isSafeName(name))
        return std::nullopt;
    // The length is passed because a string_view need not end in a null byte.
    const QString path = m_root + QLatin1Char('/') + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // A folder's name resolves to nothing too.
    if (!QFileInfo(path).isFile()) {
        // Says once when the whole folder is missing, rather than once per asset.
        (void)hasRoot();
        return std::nullopt;
    }
    return path;
}

bool AssetBundle::hasRoot() const
{
    if (QFileInfo(m_root).isDir())
        return true;
    // The flag belongs to the bundle, so a replacement warns anew; the folder itself is looked up
    // at every call.
    if (!m_toldMissingRoot) {
        m_toldMissingRoot = true;
        qWarning("AssetBundle: the asset folder %s is missing; no pictures or sounds will load", qUtf8Printable(m_root));
    }
    return false;
}

std::optional<QByteArray> AssetBundle::read(std::string_view name) const
{
    const std::optional<QString> path = resolve(name);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty file gives an empty array, distinct from the nullopt of a failure to open.
    return file.readAll();
}

}

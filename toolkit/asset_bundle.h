#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>

namespace pemmo {

// The program's read-only assets, named by relative paths such as
// "assets/sounds/x.m4a" under one root folder. Names that would reach outside the
// root (absolute, "..", backslashes, empty parts) are refused.
class AssetBundle {
public:
    explicit AssetBundle(QString root);

    // The process-wide bundle at defaultRoot(), or at the root set for tests.
    static const AssetBundle& instance();
    static void overrideInstanceRoot(const QString& root);
    static void resetInstance();

    // $PEMMO_ASSETS when set; the build tree when the program runs from it;
    // else <program folder>/../share/pemmo.
    static QString defaultRoot();

    // True for a relative name made only of plain parts.
    [[nodiscard]] static bool isSafeName(std::string_view name);

    // The path of an existing asset file; nothing for a refused or missing name.
    [[nodiscard]] std::optional<QString> resolve(std::string_view name) const;
    // The bytes of an asset; nothing for a refused, missing or unreadable one.
    [[nodiscard]] std::optional<QByteArray> read(std::string_view name) const;

    const QString& root() const { return m_root; }
    // False when the root folder is missing: every name then resolves to nothing,
    // and the bundle has said so once in the log.
    [[nodiscard]] bool hasRoot() const;

private:
    QString m_root;
    mutable bool m_toldMissingRoot = false;
};

}

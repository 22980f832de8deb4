/*
 * Runs the install-browser-host script against a throwaway home folder and checks the native
 * messaging manifests it leaves there. The expected extension ids come from the extension's own
 * manifest.json, so the script and the extension cannot drift apart unnoticed. Each browser's
 * manifest must name the relay program by its full path and admit exactly one extension.
 */
#include "tests/build_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

QJsonObject jsonFile(const QString& path)
{
    QFile file(path);
    // EXPECT, since gtest's ASSERT macros need a function returning void. A file that does not
    // open reads as empty and gives an empty object, so the caller then compares missing values.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Chromium names an extension after its key: the first 32 hex digits of the key's
// SHA-256, each written as a letter from 'a' to 'p'.
QString extensionIdOf(const QString& base64Key)
{
    const QByteArray hex = QCryptographicHash::hash(QByteArray::fromBase64(base64Key.toLatin1()), QCryptographicHash::Sha256).toHex().left(32);
    QString id;
    // Digit '0' becomes 'a', and 'f', worth 15, becomes 'p'.
    for (const char digit : hex)
        id += QLatin1Char(static_cast<char>('a' + QByteArray(1, digit).toInt(nullptr, 16)));
    return id;
}

TEST(InstallBrowserHost, TellsTheBrowsersWhereTheRelayIsForOurExtensionAlone)
{
    QTemporaryDir home;
    // The space in the folder name must come through the script unbroken into the manifest's path.
    QFile program(home.filePath(QStringLiteral("bin dir/pemmo-browser-host")));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("bin dir"))));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Brave has a config folder beforehand and Chrome has none, which the last check relies on.
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".config/BraveSoftware/Brave-Browser"))));

    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // A value inherited from the session could lead the script away from the temporary home.
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    install.setProcessEnvironment(environment);
    install.start(QStringLiteral(PEMMO_SOURCE_DIR "/tools/install-browser-host"), { program.fileName() });
    ASSERT_TRUE(install.waitForFinished(10000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QJsonObject extension = jsonFile(QStringLiteral(PEMMO_SOURCE_DIR "/extension/manifest.json"));
    const QString chromiumOrigin = QStringLiteral("chrome-extension://%1/").arg(extensionIdOf(extension[QLatin1String("key")].toString()));
    const QString firefoxId = extension[QLatin1String("browser_specific_settings")][QLatin1String("gecko")][QLatin1String("id")].toString();
    const struct {
        const char* folder;
        const char* allowedKey;
        QString allowed;
    } cases[] = {
        { ".mozilla/native-messaging-hosts", "allowed_extensions", firefoxId },
        { ".config/chromium/NativeMessagingHosts", "allowed_origins", chromiumOrigin },
        { ".config/BraveSoftware/Brave-Browser/NativeMessagingHosts", "allowed_origins", chromiumOrigin },
    };
    for (const auto& c : cases) {
        const QJsonObject manifest = jsonFile(home.filePath(QLatin1String(c.folder) + QStringLiteral("/com.tarnwelly.pet.shoo.json")));
        EXPECT_EQ(manifest[QLatin1String("path")].toString(), program.fileName()) << c.folder;
        // Whole arrays are compared, so a second allowed extension fails as surely as a wrong one.
        EXPECT_EQ(manifest[QLatin1String(c.allowedKey)].toArray(), QJsonArray { c.allowed }) << c.folder;
    }
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral(".config/google-chrome")))) << "no folder for a browser that is not there";
}

}
}

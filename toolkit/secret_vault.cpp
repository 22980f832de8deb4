/*
 * Keeps named secrets in the desktop keyring, in files, or in both places by turns.
 * SecretVault::open picks the implementation once, by whether the secret service is registered at
 * that moment. Both implementations use the same "secrets" subfolder, so a secret written by the
 * file vault is found first by the keyring vault later. For each name, the existence of its file
 * decides where the keyring vault reads and writes.
 */
#include "toolkit/secret_vault.h"

#include "toolkit/module_keyring.h"
#include "toolkit/private_files.h"
#include "toolkit/regular_file.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace pemmo {

namespace {

class FileVault final : public SecretVault {
public:
    explicit FileVault(const QString& folder)
        : m_folder(QDir(folder).filePath(QStringLiteral("secrets")))
    {
    }

    std::optional<std::string> read(const std::string& name) override
    {
        const Result<QByteArray> secret = m_reader.read(pathOf(name));
        // A missing file and a refused one look the same to the caller; the reader logs only the
        // refused one.
        if (!secret)
            return std::nullopt;
        return secret->toStdString();
    }

    bool write(const std::string& name, const std::string& secret) override
    {
        if (!makePrivateFolder(m_folder))
            return false;
        // Set on every write, so a folder that already existed with wider permissions is narrowed
        // to its owner as well.
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return writePrivately(pathOf(name), QByteArray::fromStdString(secret));
    }

    void remove(const std::string& name) override { QFile::remove(pathOf(name)); }

    std::string place(const std::string& name) const override { return pathOf(name).toStdString(); }

    QString turnFile(const std::string& name) override
    {
        if (!makePrivateFolder(m_folder))
            return {};
        // Only the folder is made here; the lock file itself is left to whoever takes the lock.
        return pathOf(name) + QStringLiteral(".lock");
    }

    bool holds(const std::string& name) const { return QFile::exists(pathOf(name)); }

private:
    QString pathOf(const std::string& name) const
    {
        // Names are ours ("cloud.refresh"); anything else is made a plain file name.
        QString file = QString::fromStdString(name);
        // A slash becomes an underscore, so a name cannot lead into another folder:
        // "cloud/refresh" gives "cloud_refresh". Names must stay distinct after this, or they
        // share a file.
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
        return QDir(m_folder).filePath(file);
    }

    QString m_folder;
    // A token is a few kilobytes at most.
    OutsideFileReader m_reader { "secrets", 64 * 1024 };
};

// The keyring, and the secret's file where the keyring does not take it. A secret once
// in its file stays there, so the keyring does not ask for its password at every write.
class KeyringOrFileVault final : public SecretVault {
public:
    explicit KeyringOrFileVault(const QString& folder)
        : m_file(folder)
    {
    }

    std::optional<std::string> read(const std::string& name) override
    {
        // The file wins because writes skip the keyring once it exists, so a copy left in the
        // keyring may be older.
        if (m_file.holds(name))
            return m_file.read(name);
        return m_keyring.read(name);
    }

    bool write(const std::string& name, const std::string& secret) override
    {
        // The order matters: with a file present the keyring is not even asked, and otherwise the
        // file is written only after the keyring declines.
        if (!m_file.holds(name) && m_keyring.write(name, secret))
            return true;
        if (!m_file.write(name, secret))
            return false;
        qInfo("secrets: %s is kept in %s, readable by this user alone", name.c_str(), m_file.place(name).c_str());
        return true;
    }

    void remove(const std::string& name) override
    {
        // Both places are cleared, since with only the file gone read() would fall back to an
        // older copy in the keyring.
        m_file.remove(name);
        m_keyring.remove(name);
    }

    std::string place(const std::string& name) const override
    {
        return m_file.holds(name) ? m_file.place(name) : m_keyring.place(name);
    }

    // Beside the secret's file, wherever the secret is.
    QString turnFile(const std::string& name) override { return m_file.turnFile(name); }

private:
    ModuleKeyring m_keyring;
    FileVault m_file;
};

bool secretServiceRuns()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // A failed query yields false from value(), which leads open() to the file vault.
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

}

std::unique_ptr<SecretVault> SecretVault::open(const QString& folder)
{
    if (secretServiceRuns())
        return std::make_unique<KeyringOrFileVault>(folder);
    return inFiles(folder);
}

std::unique_ptr<SecretVault> SecretVault::inFiles(const QString& folder)
{
    return std::make_unique<FileVault>(folder);
}

}

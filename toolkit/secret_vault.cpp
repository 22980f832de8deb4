#include "toolkit/secret_vault.h"

#include "toolkit/keyring_prompt_title.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace pemmo {

namespace {

const SecretSchema* schema()
{
    static const SecretSchema value = {
        "org.pemmo.Secret",
        SECRET_SCHEMA_NONE,
        { { "name", SECRET_SCHEMA_ATTRIBUTE_STRING }, { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &value;
}

// The keyring may ask the user for a password while a call waits: its prompt then
// bears this program's name.
constexpr const char* promptTitle = "Pemmo";

class ServiceVault final : public SecretVault {
public:
    std::optional<std::string> read(const std::string& name) override
    {
        const KeyringPromptTitle titled(promptTitle);
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
        if (error)
            g_error_free(error);
        if (!secret)
            return std::nullopt;
        std::string out(secret);
        secret_password_free(secret);
        return out;
    }

    bool write(const std::string& name, const std::string& secret) override
    {
        const KeyringPromptTitle titled(promptTitle);
        GError* error = nullptr;
        const std::string label = "Pemmo " + name;
        const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
            secret.c_str(), nullptr, &error, "name", name.c_str(), nullptr);
        if (error) {
            qInfo("secrets: the keyring did not keep %s: %s", name.c_str(), error->message);
            g_error_free(error);
        }
        return stored;
    }

    void remove(const std::string& name) override
    {
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
        if (error)
            g_error_free(error);
    }

    std::string place(const std::string&) const override { return "your desktop\u2019s keyring"; }
};

class FileVault final : public SecretVault {
public:
    explicit FileVault(const QString& folder)
        : m_folder(QDir(folder).filePath(QStringLiteral("secrets")))
    {
    }

    std::optional<std::string> read(const std::string& name) override
    {
        QFile file(pathOf(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll().toStdString();
    }

    bool write(const std::string& name, const std::string& secret) override
    {
        if (!QDir().mkpath(m_folder))
            return false;
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSaveFile file(pathOf(name));
        // The new file is made owner-only before a byte of the secret goes in.
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            return false;
        file.write(QByteArray::fromStdString(secret));
        return file.commit();
    }

    void remove(const std::string& name) override { QFile::remove(pathOf(name)); }

    std::string place(const std::string& name) const override { return pathOf(name).toStdString(); }

    bool holds(const std::string& name) const { return QFile::exists(pathOf(name)); }

private:
    QString pathOf(const std::string& name) const
    {
        // Names are ours ("cloud.refresh"); anything else is made a plain file name.
        QString file = QString::fromStdString(name);
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
        return QDir(m_folder).filePath(file);
    }

    QString m_folder;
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
        if (m_file.holds(name))
            return m_file.read(name);
        return m_keyring.read(name);
    }

    bool write(const std::string& name, const std::string& secret) override
    {
        if (!m_file.holds(name) && m_keyring.write(name, secret))
            return true;
        if (!m_file.write(name, secret))
            return false;
        qInfo("secrets: %s is kept in %s, readable by this user alone", name.c_str(), m_file.place(name).c_str());
        return true;
    }

    void remove(const std::string& name) override
    {
        m_file.remove(name);
        m_keyring.remove(name);
    }

    std::string place(const std::string& name) const override
    {
        return m_file.holds(name) ? m_file.place(name) : m_keyring.place(name);
    }

private:
    ServiceVault m_keyring;
    FileVault m_file;
};

bool secretServiceRuns()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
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

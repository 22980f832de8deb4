#include "toolkit/secret_vault.h"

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

class ServiceVault final : public SecretVault {
public:
    std::optional<std::string> read(const std::string& name) override
    {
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
        GError* error = nullptr;
        const std::string label = "Pemmo " + name;
        const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
            secret.c_str(), nullptr, &error, "name", name.c_str(), nullptr);
        if (error)
            g_error_free(error);
        return stored;
    }

    void remove(const std::string& name) override
    {
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
        if (error)
            g_error_free(error);
    }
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
        return std::make_unique<ServiceVault>();
    return inFiles(folder);
}

std::unique_ptr<SecretVault> SecretVault::inFiles(const QString& folder)
{
    return std::make_unique<FileVault>(folder);
}

}

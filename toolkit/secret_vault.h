#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>

namespace pemmo {

// Where long-lived secrets (a refresh token) are kept: the desktop's secret store
// (Secret Service) when one answers on the session bus, else a file of mode 0600 in a
// folder of mode 0700. Never the preferences store.
class SecretVault {
public:
    virtual ~SecretVault() = default;

    virtual std::optional<std::string> read(const std::string& name) = 0;
    // False when the secret could not be kept.
    [[nodiscard]] virtual bool write(const std::string& name, const std::string& secret) = 0;
    virtual void remove(const std::string& name) = 0;
    // Where a kept secret is, as the user reads it: "your desktop's keyring", or its file.
    [[nodiscard]] virtual std::string place(const std::string& name) const = 0;
    // The file whose lock (see FolderLock) the processes that replace the secret take in
    // turn, its folder made; "" where there is none.
    [[nodiscard]] virtual QString turnFile(const std::string& name)
    {
        (void)name;
        return {};
    }

    // The Secret Service when it runs, else files under `folder`/secrets. A secret the
    // keyring does not take (its password prompt dismissed, the keyring locked) goes to
    // its file instead, and stays there until removed.
    [[nodiscard]] static std::unique_ptr<SecretVault> open(const QString& folder);
    // Files under `folder`/secrets, whatever the desktop has.
    [[nodiscard]] static std::unique_ptr<SecretVault> inFiles(const QString& folder);
};

}

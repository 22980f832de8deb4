#pragma once

#include "toolkit/keyring_vault.h"
#include "toolkit/module_library.h"

#include <QString>

namespace pemmo {

// The desktop's secret store read through its module, which is loaded at the first
// question, not with the program. Without the module nothing is read from the store and
// nothing kept there (so a secret goes to its file), and the log says why once.
class ModuleKeyring final : public SecretVault {
public:
    explicit ModuleKeyring(QString fileName = QString::fromLatin1(keyringModule));
    ~ModuleKeyring() override;
    ModuleKeyring(const ModuleKeyring&) = delete;
    ModuleKeyring& operator=(const ModuleKeyring&) = delete;

    std::optional<std::string> read(const std::string& name) override;
    [[nodiscard]] bool write(const std::string& name, const std::string& secret) override;
    void remove(const std::string& name) override;
    [[nodiscard]] std::string place(const std::string&) const override { return keyringPlace; }

private:
    ModuleMade<SecretVault> m_keyring;
};

}

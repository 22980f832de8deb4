#pragma once

#include "toolkit/secret_vault.h"

namespace pemmo::test {

// A vault that reads what it holds and keeps nothing more: a keyring locked, a disk full.
class VaultThatStopsKeeping final : public SecretVault {
public:
    explicit VaultThatStopsKeeping(SecretVault& held)
        : m_held(held)
    {
    }
    std::optional<std::string> read(const std::string& name) override { return m_held.read(name); }
    bool write(const std::string&, const std::string&) override { return false; }
    void remove(const std::string&) override { }
    std::string place(const std::string& name) const override { return m_held.place(name); }

private:
    SecretVault& m_held;
};

}

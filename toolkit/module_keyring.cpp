/*
 * Forwards each request to a vault that the first request makes from the module and later ones
 * reuse.
 */
#include "toolkit/module_keyring.h"

namespace pemmo {

ModuleKeyring::ModuleKeyring(QString fileName)
    : m_keyring(std::move(fileName), keyringEntry, "secrets: the desktop's keyring cannot be used without its module")
{
}

ModuleKeyring::~ModuleKeyring() = default;

std::optional<std::string> ModuleKeyring::read(const std::string& name)
{
    SecretVault* const loaded = m_keyring.get();
    return loaded ? loaded->read(name) : std::nullopt;
}

bool ModuleKeyring::write(const std::string& name, const std::string& secret)
{
    // A null result is kept too: after a failed load every later write returns false without
    // another try.
    SecretVault* const loaded = m_keyring.get();
    return loaded && loaded->write(name, secret);
}

void ModuleKeyring::remove(const std::string& name)
{
    if (SecretVault* const loaded = m_keyring.get())
        loaded->remove(name);
}

}

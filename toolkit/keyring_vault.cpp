/*
 * Stores each secret as one item in the desktop's Secret Service, through libsecret calls that
 * block until the service answers. Store, lookup and clear pass the same schema and name
 * attribute, which is how one finds what another wrote. No failure throws: a failed read looks
 * like a missing secret, a failed write returns false and a failed removal is silent.
 */
#include "toolkit/keyring_vault.h"

#include "toolkit/keyring_prompt_title.h"

#include <QtGlobal>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace pemmo {

namespace {

const SecretSchema* schema()
{
    // The null name ends the attribute list; static storage keeps the returned pointer valid.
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
        // A named local lives until the function returns, so it spans the blocking lookup; an
        // unnamed temporary would be gone before it.
        const KeyringPromptTitle titled(promptTitle);
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
        if (error)
            g_error_free(error);
        // Null comes back both when no item matches and after an error.
        if (!secret)
            return std::nullopt;
        std::string out(secret);
        // The buffer is libsecret's to free, and only after the copy above.
        secret_password_free(secret);
        return out;
    }

    bool write(const std::string& name, const std::string& secret) override
    {
        const KeyringPromptTitle titled(promptTitle);
        GError* error = nullptr;
        const std::string label = "Pemmo " + name;
        // Storing under a name already present replaces that item's secret.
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

    std::string place(const std::string&) const override { return keyringPlace; }
};

}

}

// The module's entry point (keyring_vault.h).
extern "C" Q_DECL_EXPORT pemmo::SecretVault* pemmoMakeKeyringVault()
{
    return std::make_unique<pemmo::ServiceVault>().release();
}

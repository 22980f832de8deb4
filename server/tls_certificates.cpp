/*
 * Builds a TLS server context from a certificate and a key file and holds the current one for new
 * connections. The first load and each reload pass through the same checks, and a context is
 * stored only after all of them succeed. The mutex guards just the pointer; a connection that
 * copied the old one keeps that context alive after a swap.
 */
#include "server/tls_certificates.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace pemmo::server {

namespace ssl = boost::asio::ssl;

namespace {

Result<std::shared_ptr<ssl::context>> contextOf(const std::filesystem::path& certFile,
    const std::filesystem::path& keyFile)
{
    auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
    // TLS 1.2 and later; in TLS 1.2 only suites with forward secrecy and authenticated
    // encryption (TLS 1.3 has no others).
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3
        | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    if (SSL_CTX_set_cipher_list(context->native_handle(), "ECDHE+AESGCM:ECDHE+CHACHA20") != 1) {
        // OpenSSL's error queue belongs to the thread, so an entry left here could be taken for
        // the failure of a later call.
        ERR_clear_error();
        return Result<std::shared_ptr<ssl::context>>::failed("tls", "OpenSSL offers no forward-secret AEAD suite");
    }
    boost::system::error_code ec;
    if (context->use_certificate_chain_file(certFile.string(), ec); ec)
        return Result<std::shared_ptr<ssl::context>>::failed("tls", "cannot use the certificate " + certFile.string() + ": " + ec.message());
    if (context->use_private_key_file(keyFile.string(), ssl::context::pem, ec); ec)
        return Result<std::shared_ptr<ssl::context>>::failed("tls", "cannot use the key " + keyFile.string() + ": " + ec.message());
    // Each file can be valid and the pair still not match, for example when only one was replaced.
    if (SSL_CTX_check_private_key(context->native_handle()) != 1) {
        ERR_clear_error();
        return Result<std::shared_ptr<ssl::context>>::failed("tls", "the key " + keyFile.string() + " does not match the certificate " + certFile.string());
    }
    return context;
}

}

TlsCertificates::TlsCertificates(std::filesystem::path certFile, std::filesystem::path keyFile,
    std::shared_ptr<ssl::context> context)
    : m_certFile(std::move(certFile))
    , m_keyFile(std::move(keyFile))
    , m_context(std::move(context))
{
}

Result<std::unique_ptr<TlsCertificates>> TlsCertificates::load(std::filesystem::path certFile,
    std::filesystem::path keyFile)
{
    auto context = contextOf(certFile, keyFile);
    if (!context)
        return context.failure();
    return std::make_unique<TlsCertificates>(std::move(certFile), std::move(keyFile), std::move(*context));
}

std::shared_ptr<ssl::context> TlsCertificates::current() const
{
    const std::lock_guard lock(m_mutex);
    return m_context;
}

std::optional<Failure> TlsCertificates::reload()
{
    // Read before the lock is taken, so current() does not wait for the files, and a failure
    // returns with m_context untouched.
    auto context = contextOf(m_certFile, m_keyFile);
    if (!context)
        return context.failure();
    const std::lock_guard lock(m_mutex);
    m_context = std::move(*context);
    return std::nullopt;
}

}

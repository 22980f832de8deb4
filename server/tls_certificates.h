#pragma once

#include "toolkit/result.h"

#include <boost/asio/ssl/context.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace pemmo::server {

// The certificate and key the server serves HTTPS with, read again on demand (SIGHUP):
// each connection keeps the one it began with, so a reload drops nothing in flight, and
// a reload that fails keeps the ones before.
class TlsCertificates {
public:
    // Reads them; a failure names the file and OpenSSL's reason.
    [[nodiscard]] static Result<std::unique_ptr<TlsCertificates>> load(std::filesystem::path certFile,
        std::filesystem::path keyFile);
    // Those files, read already into `context`.
    TlsCertificates(std::filesystem::path certFile, std::filesystem::path keyFile,
        std::shared_ptr<boost::asio::ssl::context> context);

    // What new connections are served with.
    [[nodiscard]] std::shared_ptr<boost::asio::ssl::context> current() const;
    // Reads the files again: nothing when done; on failure the ones before stay.
    [[nodiscard]] std::optional<Failure> reload();

private:
    std::filesystem::path m_certFile;
    std::filesystem::path m_keyFile;
    mutable std::mutex m_mutex;
    std::shared_ptr<boost::asio::ssl::context> m_context;
};

}

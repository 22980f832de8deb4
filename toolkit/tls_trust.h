#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>

#include <string>
#include <vector>

class QSslConfiguration;

namespace pemmo {

// The certificate authorities a secure connection trusts beyond the system's store: those
// that SSL_CERT_FILE (one file of PEM certificates) and SSL_CERT_DIR (folders of them,
// separated by ':') name, as OpenSSL's own programs read them. So a pet trusts a
// self-hosted server whose certificate a private authority signed, without that
// authority in the system's store.
class TlsTrust {
public:
    // A certificate bundle is a few hundred kilobytes; more is no bundle.
    static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

    // What the two variables' values give: the certificates found, and what could not be
    // read, one sentence each.
    struct Read {
        QList<QSslCertificate> certificates;
        std::vector<std::string> problems;
    };
    [[nodiscard]] static Read readNamed(const QByteArray& certFile, const QByteArray& certDirs);

    // Makes `configuration` trust the system's store and what the environment names now.
    // The environment is read again only when its values change, and each problem is said
    // once in the log; with nothing named the configuration is left as it is.
    void apply(QSslConfiguration& configuration);

private:
    bool m_isRead = false;
    QByteArray m_certFile;
    QByteArray m_certDirs;
    // The system's store and the environment's certificates, once read.
    QList<QSslCertificate> m_trusted;
};

}

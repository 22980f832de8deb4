#pragma once

#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pemmo::test {

enum class KeyKind { ec, rsa };

// Runs the openssl program; false when it cannot run or fails.
inline bool runOpenssl(const QStringList& arguments)
{
    QProcess openssl;
    openssl.start("openssl", arguments);
    return openssl.waitForFinished(30'000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

// A self-signed certificate for `host` (127.0.0.1 unless named) and its key, made by the
// openssl program; false when it cannot run.
inline bool makeCertificate(const QString& cert, const QString& key, KeyKind kind = KeyKind::ec,
    const QString& host = QStringLiteral("127.0.0.1"))
{
    const QString altName = (QHostAddress(host).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + host;
    const QStringList newKey = kind == KeyKind::ec ? QStringList { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256" }
                                                   : QStringList { "-newkey", "rsa:2048" };
    return runOpenssl(QStringList { "req", "-x509" } + newKey + QStringList { "-nodes", "-days", "1", "-subj", "/CN=" + host,
                          "-addext", "subjectAltName=" + altName, "-keyout", key, "-out", cert });
}

// A certificate authority of the test's own, as someone running a server for friends
// makes one, and a certificate for 127.0.0.1 that it signed; false when openssl cannot.
inline bool makeAuthorityAndCertificate(const QString& authority, const QString& authorityKey, const QString& cert, const QString& key)
{
    const QStringList ecKey { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "1" };
    return runOpenssl(QStringList { "req", "-x509" } + ecKey
               + QStringList { "-subj", "/CN=Test authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                   "keyUsage=critical,keyCertSign", "-keyout", authorityKey, "-out", authority })
        && runOpenssl(QStringList { "req", "-x509", "-CA", authority, "-CAkey", authorityKey } + ecKey
            + QStringList { "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-addext",
                "basicConstraints=CA:FALSE", "-keyout", key, "-out", cert });
}

}

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pemmo::test {

enum class KeyKind { ec, rsa };

// A self-signed certificate for 127.0.0.1 and its key, made by the openssl program;
// false when it cannot run.
inline bool makeCertificate(const QString& cert, const QString& key, KeyKind kind = KeyKind::ec)
{
    const QStringList newKey = kind == KeyKind::ec ? QStringList { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256" }
                                                   : QStringList { "-newkey", "rsa:2048" };
    QProcess openssl;
    openssl.start("openssl", QStringList { "req", "-x509" } + newKey + QStringList { "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                                 "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert });
    return openssl.waitForFinished(30'000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

}

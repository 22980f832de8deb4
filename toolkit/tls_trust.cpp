/*
 * Collects extra certificate authorities from the file and folders that two environment variables
 * name, and adds them to a TLS configuration. Applying compares the variables' current values with
 * those kept from the last reading; on a change they go through readNamed, which reads the one
 * file itself and hands each folder to readFolder. Problems come back as sentences beside the
 * certificates, so one bad name does not stop the others from being used. The merged list is kept
 * in the object and serves later calls until a value changes.
 */
#include "toolkit/tls_trust.h"

#include "toolkit/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSslConfiguration>

namespace pemmo {

namespace {

constexpr char certFileVariable[] = "SSL_CERT_FILE";
constexpr char certDirsVariable[] = "SSL_CERT_DIR";

QList<QSslCertificate> certificatesIn(const QByteArray& pem)
{
    return QSslCertificate::fromData(pem, QSsl::Pem);
}

void readFolder(const QString& folder, TlsTrust::Read& read)
{
    // A path that does not exist fails this test as well, so it is reported with the same
    // sentence.
    if (!QFileInfo(folder).isDir()) {
        read.problems.push_back(std::string(certDirsVariable) + " names " + folder.toStdString() + ", which is not a folder");
        return;
    }
    // Every plain file, as OpenSSL's hashed names are links to them; files that hold no
    // certificate are passed over, as OpenSSL passes them over.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        const Result<QByteArray> bytes = readRegularFile(file.absoluteFilePath(), TlsTrust::maxFileBytes);
        // A file that cannot be read is skipped without a problem, unlike the one SSL_CERT_FILE
        // names outright.
        if (bytes)
            read.certificates += certificatesIn(*bytes);
    }
}

}

TlsTrust::Read TlsTrust::readNamed(const QByteArray& certFile, const QByteArray& certDirs)
{
    Read read;
    if (!certFile.isEmpty()) {
        const QString path = QFile::decodeName(certFile);
        const Result<QByteArray> bytes = readRegularFile(path, maxFileBytes);
        if (!bytes) {
            read.problems.push_back(std::string(certFileVariable) + " names a file that cannot be read ("
                + bytes.failure().message + ")");
        } else if (const QList<QSslCertificate> found = certificatesIn(*bytes); found.isEmpty()) {
            read.problems.push_back(
                std::string(certFileVariable) + " names " + path.toStdString() + ", which holds no certificate in PEM form");
        } else {
            read.certificates += found;
        }
    }
    // An empty piece names no folder: "/a::/b" splits into "/a", "" and "/b", and only the first
    // and last are read.
    for (const QByteArray& folder : certDirs.split(':')) {
        if (!folder.isEmpty())
            readFolder(QFile::decodeName(folder), read);
    }
    return read;
}

void TlsTrust::apply(QSslConfiguration& configuration)
{
    const QByteArray certFile = qgetenv(certFileVariable);
    const QByteArray certDirs = qgetenv(certDirsVariable);
    if (!m_isRead || certFile != m_certFile || certDirs != m_certDirs) {
        // The values are kept before reading, so a failed reading is not tried again, nor its
        // warnings repeated, until a variable changes. New contents under an unchanged name do not
        // cause another reading.
        m_isRead = true;
        m_certFile = certFile;
        m_certDirs = certDirs;
        // Clearing first matters when the variables have become empty: the branch below is then
        // skipped and nothing of the earlier reading may remain.
        m_trusted.clear();
        if (!certFile.isEmpty() || !certDirs.isEmpty()) {
            Read read = readNamed(certFile, certDirs);
            for (const std::string& problem : read.problems)
                qWarning("TlsTrust: %s; secure connections trust the system's certificates without it", problem.c_str());
            // Naming certificates of one's own replaces the system's store in Qt's
            // configuration: the store is read here and kept beside them.
            if (!read.certificates.isEmpty())
                m_trusted = QSslConfiguration::systemCaCertificates() + read.certificates;
        }
    }
    if (!m_trusted.isEmpty())
        configuration.setCaCertificates(configuration.caCertificates() + m_trusted);
}

}

#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>

namespace pemmo::test {

// A throwaway PostgreSQL cluster in a temporary folder, listening on a unix socket in
// that folder only, started once per test program and stopped when it ends. As root
// the cluster runs as the "postgres" user, since PostgreSQL refuses to run as root.
class PostgresCluster {
public:
    // The shared cluster, started on first use; null when it cannot start, with the
    // reason in skipReason().
    static PostgresCluster* shared();
    static std::string skipReason();

    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Makes a new empty database and gives its connection text.
    std::string newDatabase();
    // Stops the cluster at once, cutting every connection, and starts it again; true once
    // it takes connections.
    bool restart();
    // The end of the cluster's log, for a test's failure message.
    std::string logTail() const;

private:
    PostgresCluster() = default;
    bool start(std::string& whyNot);
    std::string conninfo(const std::string& database) const;

    std::string m_dir;
    std::string m_runAs; // "" or "postgres"
    int m_databases = 0;
};

// pemmo-server started from the build tree on 127.0.0.1 at a free port, with its data
// in a temporary folder (and in PostgreSQL when a connection text is given); stopped
// when the object goes. Servers that share a database share one data folder too (it
// holds the key that signs their tokens); the first one started makes the key.
class PemmoServer {
public:
    // With `arguments` given, they replace the development sign-in that tests use. With
    // `descriptorLimit`, the server may open no more descriptors than that.
    explicit PemmoServer(const std::string& database = {}, const QString& dataFolder = {},
        const QStringList& arguments = { "--dev-sign-in" }, int descriptorLimit = 0);
    ~PemmoServer();
    PemmoServer(const PemmoServer&) = delete;
    PemmoServer& operator=(const PemmoServer&) = delete;

    bool isRunning() const { return m_port > 0; }
    // What the server wrote to its error output so far, for failure messages.
    std::string errors();
    // The same, read until `text` shows or 10 s pass.
    std::string errorsUntil(const std::string& text);
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" ("https" when it serves TLS)
    QUrl baseUrl() const;
    std::string baseText() const;
    // Where clients reach it: the --public-url it was given, else baseUrl().
    QUrl publicUrl() const;
    QString dataFolder() const { return m_dataFolder; }
    // The PostgreSQL connection text it was started with; "" for SQLite.
    const std::string& database() const { return m_database; }
    qint64 processId() const { return m_process->processId(); }
    // The documents root the store answers under, without a leading "/".
    static std::string documentsRoot() { return "projects/pemmo-test/databases/(default)/documents"; }

private:
    QTemporaryDir m_data;
    QString m_dataFolder;
    std::string m_database;
    std::unique_ptr<QProcess> m_process;
    QUrl m_publicUrl;
    std::string m_scheme = "http";
    int m_port = 0;
};

// An account signed in on a server through the whole PKCE flow, as a program would.
struct ServerAccount {
    std::string uid;
    std::string email;
    std::string idToken;
    std::string refreshToken;
};

// What a browser holds once it has shown a page with forms: the cookie it was given and
// the token the forms carry, which a post must send back together.
struct FormPass {
    std::string cookie;
    std::string token;
};
[[nodiscard]] FormPass formPassOf(const std::string& baseText, const std::string& pagePathAndQuery);

// Signs in (making the account when the e-mail is new) through the sign-in page, the
// code exchange and the account exchange; nothing when any step fails.
[[nodiscard]] std::optional<ServerAccount> signInOnServer(const std::string& baseText, const std::string& email);

// A sign-in through the sign-in page up to the code the page sends the program, and what
// its exchange needs: the code and the PKCE verifier; nothing when the page refuses.
struct PendingSignIn {
    std::string code;
    std::string verifier;
};
[[nodiscard]] std::optional<PendingSignIn> codeOnServer(const std::string& baseText, const std::string& email);
// The form of that code's exchange at POST /token, as the program sends it.
[[nodiscard]] std::string codeExchangeForm(const PendingSignIn& pending);
// The same through the server's OpenID Connect provider at `issuer`, signing in there as
// `login` (see OpenIdProviderProcess).
[[nodiscard]] std::optional<ServerAccount> signInThroughOpenId(const std::string& baseText, const std::string& issuer,
    const std::string& login);

}

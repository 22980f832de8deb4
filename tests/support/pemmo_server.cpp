/*
 * Runs a PostgreSQL cluster and a pemmo-server process for tests, and signs in on that server as
 * the desktop program would. A cluster hands out connection strings for new databases, and a
 * PemmoServer passes one to its child through the environment, then learns the child's port from
 * the first line it prints. The free functions take that address and go from a page's form token
 * to a code and from the code to an account, with the PKCE verifier carried along in
 * PendingSignIn. One cluster is shared by the whole test process and is started at most once.
 */
#include "tests/support/pemmo_server.h"

#include <sys/resource.h>

#include "tests/build_paths.h"
#include "tests/support/openid_provider_process.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrlQuery>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <regex>
#include <unistd.h>

namespace pemmo::test {

namespace {

namespace fs = std::filesystem;

// Finds the folder by looking for initdb in it; empty when there is none. Paths are compared as
// text, so /usr/lib/postgresql/16/bin wins over /usr/lib/postgresql/15/bin. With the error code
// given, a missing parent folder means no entries rather than an exception.
std::string postgresBin()
{
    // Debian keeps the server programs out of PATH, one folder per major version.
    std::error_code ec;
    std::string best;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const auto bin = entry.path() / "bin";
        if (fs::exists(bin / "initdb") && bin.string() > best)
            best = bin.string();
    }
    return best;
}

// Runs a program (as `runAs` when not empty), waiting for it; its output goes to `output`.
int runProgram(const std::string& runAs, const QStringList& command, QString& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The command needs at least one item, its program. For the user postgres, { "initdb", "-D",
    // "x" } becomes runuser -u postgres -- initdb -D x, where "--" keeps runuser from reading the
    // command's options as its own.
    QStringList arguments = command;
    QString program = arguments.takeFirst();
    if (!runAs.empty()) {
        arguments.prepend(program);
        arguments.prepend("--");
        arguments.prepend(QString::fromStdString(runAs));
        arguments.prepend("-u");
        program = "runuser";
    }
    process.start(program, arguments);
    // Also false when the program could not be started, so -1 stands for no start, no end within a
    // minute, and, below, a crash.
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
        output = process.readAll() + " (did not finish)";
        return -1;
    }
    output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Guards the three variables below, which shared() writes and skipReason() reads.
std::mutex sharedMutex;
std::unique_ptr<PostgresCluster> sharedCluster;
std::string sharedReason;
bool sharedTried = false;

// Base64 with the URL alphabet and no padding, as PKCE wants it: 32 bytes give 43 characters.
std::string base64Url(const unsigned char* bytes, int size)
{
    return QByteArray(reinterpret_cast<const char*>(bytes), size)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

}

PostgresCluster* PostgresCluster::shared()
{
    const std::lock_guard lock(sharedMutex);
    if (!sharedTried) {
        // Set before the attempt, so a failed start is not tried again by each test: later calls
        // return null at once. The local cluster then cleans up after itself as it goes out of
        // scope.
        sharedTried = true;
        std::unique_ptr<PostgresCluster> cluster(new PostgresCluster);
        if (cluster->start(sharedReason))
            sharedCluster = std::move(cluster);
    }
    return sharedCluster.get();
}

std::string PostgresCluster::skipReason()
{
    // The reason is empty before the first shared() as well as after a good start, so it means
    // something only once shared() has returned null.
    const std::lock_guard lock(sharedMutex);
    return sharedReason;
}

bool PostgresCluster::start(std::string& whyNot)
{
    const std::string bin = postgresBin();
    if (bin.empty()) {
        whyNot = "PostgreSQL is not installed (no initdb under /usr/lib/postgresql; tools/install-deps installs it)";
        return false;
    }
    // PostgreSQL refuses to run as root, so root runs its programs through runuser as another
    // user.
    if (geteuid() == 0) {
        if (QStandardPaths::findExecutable("runuser").isEmpty() || getpwnam("postgres") == nullptr) {
            whyNot = "running as root, and there is no unprivileged \"postgres\" user to run PostgreSQL as";
            return false;
        }
        m_runAs = "postgres";
    }
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer. The path stays
    // short because the server's Unix socket goes into this folder, and a socket's path may have
    // only about a hundred characters.
    std::array<char, 64> pattern {};
    std::snprintf(pattern.data(), pattern.size(), "/tmp/pemmo-pg-XXXXXX");
    if (!mkdtemp(pattern.data())) {
        whyNot = "cannot make a temporary folder";
        return false;
    }
    // From here on the destructor has a folder to remove, whichever later step fails.
    m_dir = pattern.data();
    QString output;
    // mkdtemp gives the folder to its maker alone, so without the chown postgres could not enter
    // it.
    if (!m_runAs.empty() && runProgram({}, { "chown", QString::fromStdString(m_runAs), QString::fromStdString(m_dir) }, output) != 0) {
        whyNot = "cannot hand the cluster folder to postgres: " + output.toStdString();
        return false;
    }
    const QString data = QString::fromStdString(m_dir + "/data");
    if (runProgram(m_runAs, { QString::fromStdString(bin + "/initdb"), "-D", data, "-A", "trust", "-U", "postgres", "-E", "UTF8", "--no-sync" },
            output)
        != 0) {
        whyNot = "initdb failed: " + output.toStdString();
        return false;
    }
    // The server opens no TCP port, so clusters of several test processes cannot clash over one;
    // its socket lies in m_dir, where conninfo() points. pg_ctl hands these options through a
    // shell, so the folder's name must need no quoting, as the mkdtemp pattern ensures.
    const QString options = QString("-c listen_addresses='' -k %1 -c fsync=off -c full_page_writes=off -c synchronous_commit=off")
                                .arg(QString::fromStdString(m_dir));
    if (runProgram(m_runAs, { QString::fromStdString(bin + "/pg_ctl"), "-D", data, "-o", options, "-l",
                                QString::fromStdString(m_dir + "/log"), "-w", "start" },
            output)
        != 0) {
        whyNot = "pg_ctl start failed: " + output.toStdString();
        return false;
    }
    return true;
}

PostgresCluster::~PostgresCluster()
{
    if (m_dir.empty())
        return;
    // After a start that failed half way there may be nothing to stop, so the result is ignored.
    // An immediate stop skips the final checkpoint, which costs nothing as the files are deleted
    // next.
    QString output;
    (void)runProgram(m_runAs, { QString::fromStdString(postgresBin() + "/pg_ctl"), "-D", QString::fromStdString(m_dir + "/data"), "-m", "immediate", "-w", "stop" }, output);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

bool PostgresCluster::restart()
{
    // The cluster commits without waiting for its log, so an immediate stop would lose what
    // was committed a moment before, even the tables a server made at its start on a loaded
    // machine. A checkpoint first puts every commit in the files; the stop still cuts every
    // connection at once, as a crash does.
    PGconn* before = PQconnectdb(conninfo("postgres").c_str());
    if (PQstatus(before) == CONNECTION_OK)
        PQclear(PQexec(before, "CHECKPOINT"));
    // libpq wants PQfinish even for a connection that failed. Without a connection the restart
    // goes on with no checkpoint.
    PQfinish(before);
    QString output;
    if (runProgram(m_runAs, { QString::fromStdString(postgresBin() + "/pg_ctl"), "-D", QString::fromStdString(m_dir + "/data"),
                                "-l", QString::fromStdString(m_dir + "/log"), "-m", "immediate", "-w", "restart" },
            output)
        != 0)
        return false;
    // pg_ctl's wait reads the cluster's own word that it is ready; a loaded machine has
    // been seen to refuse connections a while after, so the restart ends at the first
    // connection taken.
    for (QDeadlineTimer deadline(30'000); !deadline.hasExpired(); QThread::msleep(50)) {
        // A connection that failed stays failed, so each try makes a new one and frees it whatever
        // came of it.
        PGconn* conn = PQconnectdb(conninfo("postgres").c_str());
        const bool up = PQstatus(conn) == CONNECTION_OK;
        PQfinish(conn);
        if (up)
            return true;
    }
    return false;
}

std::string PostgresCluster::logTail() const
{
    QFile log(QString::fromStdString(m_dir + "/log"));
    if (!log.open(QIODevice::ReadOnly))
        return "(no log)";
    const qint64 tail = 4096;
    // Keeps the last 4096 bytes, so the first line returned may be cut.
    if (log.size() > tail)
        log.seek(log.size() - tail);
    return log.readAll().toStdString();
}

std::string PostgresCluster::conninfo(const std::string& database) const
{
    // libpq takes a host that begins with a slash as the folder of a Unix socket.
    return "host=" + m_dir + " user=postgres dbname=" + database;
}

std::string PostgresCluster::newDatabase()
{
    // Process 4242 gets pemmo_4242_1, then pemmo_4242_2. With only lower-case letters, digits and
    // underscores, the name can stand unquoted in the SQL below.
    const std::string name = "pemmo_" + std::to_string(getpid()) + "_" + std::to_string(++m_databases);
    PGconn* conn = PQconnectdb(conninfo("postgres").c_str());
    if (PQstatus(conn) == CONNECTION_OK)
        PQclear(PQexec(conn, ("CREATE DATABASE " + name).c_str()));
    PQfinish(conn);
    // Returned whether or not the database was made; a failure shows when someone connects.
    return conninfo(name);
}

PemmoServer::PemmoServer(const std::string& database, const QString& dataFolder, const QStringList& arguments,
    int descriptorLimit)
    : m_dataFolder(dataFolder.isEmpty() ? m_data.filePath("data") : dataFolder)
    , m_database(database)
    , m_process(std::make_unique<QProcess>())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Taken out first, so an empty `database` means none at all and not the one set in the
    // tester's own environment.
    environment.remove("PEMMO_SERVER_DATABASE");
    if (!database.empty())
        environment.insert("PEMMO_SERVER_DATABASE", QString::fromStdString(database));
    m_process->setProcessEnvironment(environment);
    if (descriptorLimit > 0) {
        // Runs in the child between fork and exec, so the limit holds for the server and not for
        // the test. Only calls allowed after a fork belong here. Soft and hard limit are both set,
        // which keeps an unprivileged server from raising its own again.
        m_process->setChildProcessModifier([descriptorLimit] {
            const rlimit limit { rlim_t(descriptorLimit), rlim_t(descriptorLimit) };
            (void)setrlimit(RLIMIT_NOFILE, &limit);
        });
    }
    // Found only as two separate arguments, the option and then its value.
    if (const auto given = arguments.indexOf("--public-url"); given >= 0 && given + 1 < arguments.size())
        m_publicUrl = QUrl(arguments.at(given + 1));
    // Port 0 lets the system pick a free port, which is why the address has to be read back below.
    m_process->start(PEMMO_SERVER_PROGRAM,
        QStringList { "--listen", "127.0.0.1:0", "--data", m_dataFolder, "--threads", "4" } + arguments);
    if (!m_process->waitForStarted(10'000))
        return;
    // The first line is the address it listens on.
    QByteArray line;
    // Ends with a whole line, after ten seconds without output, or when the server exits.
    while (!line.endsWith('\n') && m_process->state() == QProcess::Running) {
        if (!m_process->canReadLine() && !m_process->waitForReadyRead(10'000))
            break;
        if (m_process->canReadLine())
            line = m_process->readLine();
    }
    const QUrl url(QString::fromUtf8(line.trimmed()).section(' ', 2));
    if ((url.scheme() == "http" || url.scheme() == "https") && url.host() == "127.0.0.1" && url.port() > 0) {
        m_scheme = url.scheme().toStdString();
        m_port = url.port();
    }
}

PemmoServer::~PemmoServer()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    // A server that has to be killed returns before the check below, so only one that ends by
    // itself here is judged by its exit code.
    if (!m_process->waitForFinished(5'000)) {
        m_process->kill();
        m_process->waitForFinished();
        return;
    }
    // A server asked to stop ends cleanly; a sanitizer's report at its exit shows here.
    EXPECT_TRUE(m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0)
        << "pemmo-server ended with " << m_process->exitCode() << ": " << m_process->readAllStandardError().toStdString();
}

std::string PemmoServer::errors()
{
    // Nothing reads the pipe without an event loop: what is waiting is taken now.
    m_process->waitForReadyRead(100);
    return m_process->readAllStandardError().toStdString();
}

std::string PemmoServer::errorsUntil(const std::string& text)
{
    std::string seen;
    const QDeadlineTimer deadline(10'000);
    // Each errors() call empties the buffer, so the pieces are joined and the whole is searched: a
    // text split over two reads is still found. After ten seconds the result may lack the text, so
    // the caller has to look for it.
    while (seen.find(text) == std::string::npos && !deadline.hasExpired())
        seen += errors();
    return seen;
}

QUrl PemmoServer::baseUrl() const
{
    return QUrl(QString::fromStdString(baseText()));
}

QUrl PemmoServer::publicUrl() const
{
    return m_publicUrl.isEmpty() ? baseUrl() : m_publicUrl;
}

std::string PemmoServer::baseText() const
{
    return m_scheme + "://127.0.0.1:" + std::to_string(m_port);
}

namespace {

// A PKCE verifier and its S256 challenge.
std::optional<std::pair<std::string, std::string>> newVerifier()
{
    std::array<unsigned char, 32> random {};
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
        return std::nullopt;
    const std::string verifier = base64Url(random.data(), static_cast<int>(random.size()));
    // The hash is over the verifier's 43 characters, not the 32 random bytes, since the characters
    // are what the server later gets to hash.
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256);
    return std::pair(verifier, base64Url(reinterpret_cast<const unsigned char*>(digest.data()), digest.size()));
}

// The pet's own: its client id, and its loopback redirect at the port its host listens on.
const std::string programClient = "pemmo-desktop";
// Nothing has to listen there: the code is read from the redirect's address, which is never
// opened. The code request and the exchange must name the same address.
const std::string programRedirect = "http://127.0.0.1:9/oauthredirect";

std::string codeOf(const std::string& location)
{
    // Fully decoded, because codeExchangeForm encodes the code again. Empty when the address has
    // none.
    return QUrlQuery(QUrl(QString::fromStdString(location))).queryItemValue("code", QUrl::FullyDecoded).toStdString();
}

// The code exchanged, and the sign-in token for the account.
std::optional<ServerAccount> finishSignIn(httplib::Client& client, const PendingSignIn& pending)
{
    const auto exchanged = client.Post("/token", codeExchangeForm(pending), "application/x-www-form-urlencoded");
    if (!exchanged || exchanged->status != 200)
        return std::nullopt;
    const auto idToken = nlohmann::json::parse(exchanged->body, nullptr, false).value("id_token", std::string());
    // The postBody is a form inside the JSON. The token goes in unescaped, as a JWT has only
    // letters, digits, "-", "_" and dots.
    const nlohmann::json ask { { "postBody", "id_token=" + idToken + "&providerId=google.com" },
        { "requestUri", "http://127.0.0.1" }, { "returnSecureToken", true } };
    const auto signedIn = client.Post("/v1/accounts:signInWithIdp?key=test", ask.dump(), "application/json");
    if (!signedIn || signedIn->status != 200)
        return std::nullopt;
    const auto reply = nlohmann::json::parse(signedIn->body, nullptr, false);
    // Text that is not JSON parses to a discarded value here, and value() throws on anything but
    // an object.
    if (!reply.is_object())
        return std::nullopt;
    // A field the reply lacks becomes an empty string, not a failure.
    return ServerAccount { reply.value("localId", ""), reply.value("email", ""), reply.value("idToken", ""),
        reply.value("refreshToken", "") };
}

httplib::Client clientOf(const std::string& baseText)
{
    // httplib follows no redirects unless told to, and codeOnServer relies on that to see the 302
    // and its Location. The timeouts are in seconds.
    httplib::Client client(baseText);
    client.set_connection_timeout(5);
    client.set_read_timeout(20);
    return client;
}

}

FormPass formPassOf(const std::string& baseText, const std::string& pagePathAndQuery)
{
    static const std::regex field(R"re(name=form_token value="([^"]+)")re");
    httplib::Client client = clientOf(baseText);
    const auto page = client.Get(pagePathAndQuery);
    FormPass pass;
    std::smatch match;
    if (!page || !std::regex_search(page->body, match, field))
        return pass;
    pass.token = match[1];
    const std::string cookie = page->get_header_value("Set-Cookie");
    // Keeps the "name=value" part: "a=b; Path=/" gives "a=b", and a header without a semicolon
    // stays whole. Token and cookie come from the same answer and are sent back together.
    pass.cookie = cookie.substr(0, cookie.find(';'));
    return pass;
}

std::string codeExchangeForm(const PendingSignIn& pending)
{
    return httplib::detail::params_to_query_str(httplib::Params { { "client_id", programClient }, { "code", pending.code },
        { "code_verifier", pending.verifier }, { "grant_type", "authorization_code" }, { "redirect_uri", programRedirect } });
}

std::optional<ServerAccount> signInOnServer(const std::string& baseText, const std::string& email)
{
    const auto pending = codeOnServer(baseText, email);
    if (!pending)
        return std::nullopt;
    httplib::Client client = clientOf(baseText);
    return finishSignIn(client, *pending);
}

std::optional<PendingSignIn> codeOnServer(const std::string& baseText, const std::string& email)
{
    const auto pkce = newVerifier();
    if (!pkce)
        return std::nullopt;
    httplib::Client client = clientOf(baseText);
    httplib::Params page {
        { "client_id", programClient },
        { "redirect_uri", programRedirect },
        { "response_type", "code" },
        { "code_challenge", pkce->second },
        { "code_challenge_method", "S256" },
    };
    const FormPass pass = formPassOf(baseText, "/o/oauth2/v2/auth?" + httplib::detail::params_to_query_str(page));
    // The form is posted with the same parameters the page was asked for, plus the email and the
    // token. If no form was found the token is empty, and the status below decides.
    page.emplace("email", email);
    page.emplace("form_token", pass.token);
    const auto chosen = client.Post("/o/oauth2/v2/auth", httplib::Headers { { "Cookie", pass.cookie } }, page);
    if (!chosen || chosen->status != 302)
        return std::nullopt;
    // The server has seen only the challenge so far; the verifier goes out with the exchange.
    return PendingSignIn { codeOf(chosen->get_header_value("Location")), pkce->first };
}

std::optional<ServerAccount> signInThroughOpenId(const std::string& baseText, const std::string& issuer,
    const std::string& login)
{
    const auto pkce = newVerifier();
    if (!pkce)
        return std::nullopt;
    // The challenge needs no encoding in a query, while the redirect's colon and slashes are
    // percent-encoded.
    const std::string start = baseText + "/o/oauth2/v2/auth?client_id=" + programClient + "&response_type=code"
        "&code_challenge_method=S256&state=s1&code_challenge=" + pkce->second + "&redirect_uri="
        + QUrl::toPercentEncoding(QString::fromStdString(programRedirect)).toStdString();
    const auto location = signInThroughProvider(start, login, issuer);
    // The walk can end at another address, so only one that begins with the program's redirect and
    // a query counts. A redirect that carries no code passes here and goes to the exchange with an
    // empty one.
    if (!location || location->rfind(programRedirect + "?", 0) != 0)
        return std::nullopt;
    httplib::Client client = clientOf(baseText);
    return finishSignIn(client, { codeOf(*location), pkce->first });
}

}

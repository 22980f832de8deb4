// pemmo-server: the document store, identity service and backend service the pet's
// cloud and friends speak to.

#include "server/backend_routes.h"
#include "server/database.h"
#include "server/document_routes.h"
#include "server/http_server.h"
#include "server/hunt_routes.h"
#include "server/identity_routes.h"
#include "server/invite_page.h"
#include "server/openid_provider.h"
#include "server/postgres_relay.h"
#include "server/public_origin.h"
#include "server/push_hub.h"
#include "server/rate_limits.h"
#include "server/server_context.h"
#include "server/server_options.h"
#include "server/sql_connection.h"
#include "server/storage_use.h"
#include "server/tls_certificates.h"
#include "server/token_signer.h"
#include "server/trusted_proxies.h"
#include "server/work_pool.h"
#include "server/write_admission.h"
#include "toolkit/program_usage.h"

#include <boost/asio/signal_set.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using namespace pemmo::server;
namespace asio = boost::asio;

constexpr pemmo::ProgramUsage serverUsage { "pemmo-server",
    "usage: pemmo-server --listen HOST:PORT --data DIR [options]\n",
    "Serves the document store, the identity service and the backend service (push\n"
    "streams, league, treasure hunt, invite pages, error reports) that the pet's cloud\n"
    "and friends speak to, over HTTP or HTTPS. It prints \"listening on URL\" first, then\n"
    "in its log (standard error) who can sign in.\n"
    "\n"
    "  --listen HOST:PORT   the address to listen on (127.0.0.1:8787); port 0 picks a free one\n"
    "  --data DIR           the folder of its data and its token-signing key (mode 0600);\n"
    "                       made when missing, but not the folders above it\n"
    "  --threads N          threads reading and writing connections, 1 to 64 (4)\n"
    "  --workers N          threads of database work, for reads and for writes each, 1 to 256 (8)\n"
    "  --public-url URL     where people reach it (https://pets.example): pages and links are\n"
    "                       built from it, and requests naming another host are refused\n"
    "  --trusted-proxy ADDR  a reverse proxy in front of it, whose X-Forwarded-For\n"
    "                       names the client that connections, limits and logs are\n"
    "                       charged to (may be given again)\n"
    "  --openid-issuer URL  the OpenID Connect provider people sign in through (https)\n"
    "  --openid-client-id ID  this server's client id there; its redirect address is\n"
    "                       the public URL followed by /oidc/callback\n"
    "  --openid-client-secret-file FILE  the client secret, read from FILE; without it\n"
    "                       from PEMMO_SERVER_OPENID_CLIENT_SECRET\n"
    "  --dev-sign-in        the development sign-in page (be whoever you say), only on a\n"
    "                       loopback address without --public-url\n"
    "  --tls-cert FILE      serve HTTPS with this certificate chain (PEM)...\n"
    "  --tls-key FILE       ...and this private key (PEM); both are read again on SIGHUP,\n"
    "                       and connections already open keep the ones they began with\n"
    "  --refresh-grace-ms MS  how long a retired refresh token still gets the successor\n"
    "                       it had once that successor was used (30000), four times at\n"
    "                       most; later one whose successor was never used gets it, and\n"
    "                       a fourth such hand-back in a row within 7 days, each of the\n"
    "                       token the one before handed back, revokes all its tokens\n"
    "  --limit NAME=N       one of these limits (may be given again; defaults in brackets):\n"
    "      user-storage-mib     what one user keeps, in documents' paths and fields (128)\n"
    "      user-writes          writes of one user a minute, a commit one a document (6000)\n"
    "      user-write-mib       bytes of one user's writes a minute (64)\n"
    "      address-writes       sign-ins, refreshes and reports a minute from one address\n"
    "                           not signed in (an IPv6 /64; its /48 eight times) (600)\n"
    "      disk-reserve-mib     free disk under DIR below which only small writes are\n"
    "                           taken, a few a minute, so sign-in and notes still work,\n"
    "                           and under its last quarter only sign-in and deletes;\n"
    "                           with PostgreSQL, which keeps its own disk, none (256)\n"
    "      list-reply-kib       a page of a list, which ends early with a next page token\n"
    "                           before its reply passes this (16384)\n"
    "      head-seconds         for a request's head, and the wait between requests (30)\n"
    "      body-rate-kib        the slowest a body may come on the whole, a second (8)...\n"
    "      body-pause-seconds   ...and the longest it may fall behind or pause (20)\n"
    "      bodies-in-flight-mib\n"
    "                           bytes of bodies come so far, until answered, and of large\n"
    "                           replies being written, of everyone; 32 MiB of it only for\n"
    "                           signed-in users' up to 64 KiB, a sixteenth only for callers\n"
    "                           not signed in, and half the rest for bodies at 64 KiB/s (256)\n"
    "  --help, -h           this text\n"
    "  --version            the version\n"
    "\n"
    "It keeps its data in SQLite in DIR, or in the PostgreSQL database that\n"
    "PEMMO_SERVER_DATABASE names (a connection text such as \"dbname=pemmo\"); several\n"
    "servers on one PostgreSQL database share their push streams' announcements.\n"
    "PEMMO_SERVER_MARKS_TOKEN, when set, is the token error reports may carry instead\n"
    "of a signed-in user's.\n"
    "" };

// Requests waiting for a worker, of each kind, before more are answered 503 at once;
// and how long one may wait before it is answered 503 instead of served late.
constexpr std::size_t maxQueuedRequests = 512;
// Of those, what one user (or one address) may have waiting.
constexpr std::size_t maxQueuedPerParty = 64;
constexpr std::chrono::milliseconds maxQueueWait { 10'000 };
// Threads that wait on the sign-in provider, and sign-ins queued for them; one browser
// goes one step at a time, so an address runs one at once and has few waiting.
constexpr int outsideThreads = 4;
constexpr std::size_t maxQueuedOutside = 64;
constexpr std::size_t maxQueuedOutsidePerAddress = 4;
// Threads and queues of the writes of callers not signed in (sign-in, refreshes), and what
// one address (an IPv6 /48) may have waiting: their own, so no number of them fills the
// signed-in users' queue, and each address a small share of them. Those the server vouches
// for (refreshes of its live tokens, sign-ins with codes and sign-in tokens it made) wait
// apart from the rest. The store writes one at a time on SQLite and a few at once on
// PostgreSQL, so a few threads each take what it can; a queue holds what they answer well
// within a request's wait.
constexpr int anonymousThreads = 2;
constexpr std::size_t maxQueuedVouched = 256;
constexpr std::size_t maxQueuedVouchedPerAddress = 32;
constexpr std::size_t maxQueuedDoubtful = 128;
constexpr std::size_t maxQueuedDoubtfulPerAddress = 32;

std::int64_t systemNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Descriptors kept back from connections, for the database's connections and files.
constexpr std::size_t descriptorsKept = 64;

// Raises the soft limit of descriptors as high as allowed, since every open push stream
// holds one; the connections they leave room for beside the database's.
std::size_t allowManyConnections(int databaseConnections)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return ConnectionLimits {}.maxOpen;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        (void)setrlimit(RLIMIT_NOFILE, &limit);
        (void)getrlimit(RLIMIT_NOFILE, &limit);
    }
    const std::size_t kept = descriptorsKept + static_cast<std::size_t>(databaseConnections);
    return limit.rlim_cur > kept ? static_cast<std::size_t>(limit.rlim_cur) - kept : 1;
}

// The client secret from its file (one line) or the environment; never from the command
// line, where every user of the computer can read it.
std::string openIdSecret(const ServerOptions& options)
{
    std::string secret;
    if (!options.openIdSecretFile.empty()) {
        std::ifstream in(options.openIdSecretFile);
        if (!in || !std::getline(in, secret))
            throw std::runtime_error("cannot read the client secret from " + options.openIdSecretFile.string());
    } else if (const char* fromEnvironment = std::getenv("PEMMO_SERVER_OPENID_CLIENT_SECRET")) {
        secret = fromEnvironment;
    }
    while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' '))
        secret.pop_back();
    if (secret.empty())
        throw std::runtime_error("--openid-issuer needs a client secret (--openid-client-secret-file or PEMMO_SERVER_OPENID_CLIENT_SECRET)");
    return secret;
}

// SIGHUP reads again what may change while the server runs, and never ends it: the
// certificate and key (a renewal is served to new connections without a restart), and
// the sign-in provider's discovery document and keys, fetched again on next need.
void waitForHangUp(asio::signal_set& hangUps, TlsCertificates* tls, OpenIdProvider* openId)
{
    hangUps.async_wait([&hangUps, tls, openId](const boost::system::error_code& ec, int) {
        if (ec)
            return;
        if (tls) {
            if (const auto failed = tls->reload())
                std::fprintf(stderr, "pemmo-server: kept the certificate before: %s\n", failed->message.c_str());
            else
                std::fprintf(stderr, "pemmo-server: certificate and key read again\n");
        }
        if (openId) {
            openId->forget();
            std::fprintf(stderr, "pemmo-server: the sign-in provider's addresses and keys are asked for again\n");
        }
        if (!tls && !openId)
            std::fprintf(stderr, "pemmo-server: SIGHUP: nothing to read again (no certificate, no sign-in provider)\n");
        waitForHangUp(hangUps, tls, openId);
    });
}

// Makes the data folder but no folders above it: a mistyped --data stops the server
// instead of starting one whose accounts look lost.
void makeDataFolder(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error))
        throw std::runtime_error("cannot use " + folder.string() + " as the data folder: it is a file, not a folder");
    if (!fs::is_directory(folder, error) && !fs::create_directory(folder, error)) {
        const fs::path parent = fs::absolute(folder).parent_path();
        throw std::runtime_error("cannot make the data folder " + folder.string() + ": "
            + (fs::is_directory(parent) ? error.message() : "the folder " + parent.string() + " does not exist"));
    }
    fs::permissions(folder, fs::perms::owner_all);
}

// The address as given with --listen, for messages.
std::string shownListenAddress(const ServerOptions& options)
{
    const bool isV6 = options.host.find(':') != std::string::npos;
    return (isV6 ? "[" + options.host + "]" : options.host) + ":" + std::to_string(options.port);
}

// Why the server cannot listen, said for whoever started it rather than as the library
// words it.
std::runtime_error cannotListen(const ServerOptions& options, const boost::system::error_code& error)
{
    using boost::system::errc::errc_t;
    std::string why;
    if (error == errc_t::address_in_use)
        why = "address already in use";
    else if (error == errc_t::address_not_available)
        why = "the address is not one of this computer's";
    else if (error == errc_t::permission_denied)
        why = "permission denied (ports below 1024 need privileges)";
    else if (error == errc_t::invalid_argument)
        why = "HOST must be an IP address of this computer, such as 127.0.0.1 or ::1";
    else
        why = error.message();
    return std::runtime_error("cannot listen on " + shownListenAddress(options) + ": " + why);
}

// Listening is tried before anything is made: a port in use or an address of another
// computer stops the server in one plain line, not after it made a store it cannot serve.
// The address is let go again at once; the server binds it for good once it is set up.
asio::ip::address checkedListenAddress(const ServerOptions& options)
{
    boost::system::error_code error;
    const auto address = asio::ip::make_address(options.host, error);
    if (error)
        throw cannotListen(options, error);
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io);
    const asio::ip::tcp::endpoint endpoint(address, options.port);
    if (!probe.open(endpoint.protocol(), error) && !probe.set_option(asio::socket_base::reuse_address(true), error)
        && !probe.bind(endpoint, error))
        probe.listen(asio::socket_base::max_listen_connections, error);
    if (error)
        throw cannotListen(options, error);
    return address;
}

// Who can sign in, said once at start.
std::string signInLine(const ServerOptions& options, const OpenIdProvider* openId, bool devSignIn)
{
    if (openId)
        return "sign-in through the OpenID Connect provider " + options.openIdIssuer;
    if (devSignIn)
        return "sign-in on the development page, where anyone may be anyone; it answers on this computer only";
    return std::string("nobody can sign in yet. ") + signInNotSetUp;
}

int run(const ServerOptions& options, const std::string& marksToken)
{
    const auto listenAddress = checkedListenAddress(options);
    ConnectionLimits connectionLimits = options.connection;
    connectionLimits.maxOpen = std::min(connectionLimits.maxOpen, allowManyConnections(2 * options.workers));
    makeDataFolder(options.dataDir);
    const TokenSigner signer(options.dataDir / "identity-key.pem");
    const bool onSqlite = options.database.empty();
    const auto open = [&options, onSqlite](SqlUse use) {
        return onSqlite ? openSqlite((options.dataDir / "pemmo.db").string(), use) : openPostgres(options.database);
    };
    // SQLite writes one transaction at a time whatever the number of connections; on
    // PostgreSQL writers run side by side.
    const int writeConnections = onSqlite ? 1 : options.workers;
    Database database(open, options.workers, writeConnections);
    storage::countOnce(database);
    if (database.read([](SqlConnection& sql) { return tables::accounts(sql, 1).empty(); }))
        std::fprintf(stderr, "pemmo-server: the store in %s has no accounts yet%s\n",
            onSqlite ? (options.dataDir / "pemmo.db").c_str() : "the PostgreSQL database PEMMO_SERVER_DATABASE names",
            database.madeTables() ? ": a new, empty store" : "");

    PushHub hub;
    RateLimits limits;
    PublicOrigin origin;
    const std::string listenHost = listenAddress.to_string();
    origin.hosts.push_back(listenHost);
    if (listenAddress.is_loopback())
        origin.hosts.insert(origin.hosts.end(), { "localhost", "127.0.0.1", "::1" });
    if (const auto parsed = parsePublicUrl(options.publicUrl)) {
        origin.url = options.publicUrl;
        origin.origin = parsed->first;
        origin.hosts.push_back(parsed->second);
    }
    // Anyone may be anyone on the development sign-in: never where others can reach it.
    const bool devSignIn = options.devSignIn && listenAddress.is_loopback() && origin.url.empty();
    if (options.devSignIn && !devSignIn)
        std::fprintf(stderr, "pemmo-server: the development sign-in stays off: it needs a loopback address and no --public-url\n");
    std::unique_ptr<TlsCertificates> tls;
    if (!options.tlsCert.empty()) {
        auto loaded = TlsCertificates::load(options.tlsCert, options.tlsKey);
        if (!loaded)
            throw std::runtime_error(loaded.failure().message);
        tls = std::move(*loaded);
    }
    const std::string scheme = tls ? "https://" : "http://";
    std::unique_ptr<OpenIdProvider> openId;
    if (!options.openIdIssuer.empty())
        openId = std::make_unique<OpenIdProvider>(
            OpenIdSettings { options.openIdIssuer, options.openIdClientId, openIdSecret(options) }, fetchOverNetwork,
            systemNowMs);
    // SQLite writes into the data folder; PostgreSQL to a disk this server may not see,
    // whose room PostgreSQL keeps itself.
    WriteAdmission admission(options.usage, onSqlite ? std::optional(options.dataDir) : std::nullopt);
    const ServerContext context { database, signer, systemNowMs, hub, limits, marksToken, origin, devSignIn, openId.get(),
        options.refreshGraceMs, options.usage, &admission };

    Router router;
    router.setCallerCheck([&context](const Request& request) { return callerOf(context, request); });
    router.add(hostCheck(origin));
    router.add(identityRoutes(context));
    router.add(documentRoutes(context));
    for (auto& route : backendRoutes(context))
        router.add(std::move(route));
    for (auto& route : huntRoutes(context))
        router.add(std::move(route));
    router.add(invitePage(context));
    router.setAdmission([&admission](const Request& head, const RoutePlan& plan, std::uint64_t bodyBytes) {
        return admission.judge(head, plan, bodyBytes);
    });
    router.setGiveBack([&admission](const Request& head, const RoutePlan& plan, std::uint64_t chargedBytes, std::uint64_t keptBytes,
                           std::uint64_t writes) {
        admission.giveBack(head, plan, chargedBytes, keptBytes, writes);
    });
    router.setSpending([&admission](const Request& request, const RoutePlan& plan) { admission.spend(request, plan); });

    asio::io_context io(options.threads);
    // After the network's io_context, so the workers stop before it goes.
    // A user reads with two threads at most and writes with one, so another's small write
    // waits for at most one of theirs; sign-ins take turns by address alone.
    WorkPool readers(options.workers, maxQueuedRequests, maxQueueWait, { 2, maxQueuedPerParty });
    WorkPool writers(options.workers, maxQueuedRequests, maxQueueWait, { 1, maxQueuedPerParty });
    WorkPool outside(outsideThreads, maxQueuedOutside, maxQueueWait, { 1, maxQueuedOutsidePerAddress });
    WorkPool vouched(anonymousThreads, maxQueuedVouched, maxQueueWait, { 1, maxQueuedVouchedPerAddress });
    WorkPool doubtful(anonymousThreads, maxQueuedDoubtful, maxQueueWait, { 1, maxQueuedDoubtfulPerAddress });
    std::shared_ptr<PostgresRelay> relay;
    if (!options.database.empty()) {
        relay = std::make_shared<PostgresRelay>(io, options.database, database, hub);
        relay->start();
        hub.setRelay(relay);
    }
    // Before it says it listens, so a SIGHUP, SIGINT or SIGTERM from then on is handled:
    // a server stopped as soon as it listens still ends cleanly.
    asio::signal_set hangUps(io, SIGHUP);
    waitForHangUp(hangUps, tls.get(), openId.get());
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });
    const TrustedProxies trusted(options.trustedProxies);
    std::unique_ptr<HttpServer> server;
    try {
        server = std::make_unique<HttpServer>(io, asio::ip::tcp::endpoint(listenAddress, options.port), router,
            RequestWorkers { &readers, &writers, &outside, &vouched, &doubtful }, trusted, connectionLimits, tls.get());
    } catch (const boost::system::system_error& e) {
        // Taken by another program since it was tried.
        throw cannotListen(options, e.code());
    }
    server->start();
    const auto bound = server->localEndpoint();
    if (origin.origin.empty())
        origin.origin = scheme + (listenAddress.is_v6() ? "[" + listenHost + "]" : listenHost) + ":" + std::to_string(bound.port());
    const std::string host = bound.address().is_v6() ? "[" + bound.address().to_string() + "]" : bound.address().to_string();
    std::printf("listening on %s%s:%u\n", scheme.c_str(), host.c_str(), static_cast<unsigned>(bound.port()));
    std::fflush(stdout);
    std::fprintf(stderr, "pemmo-server: %s\n", signInLine(options, openId.get(), devSignIn).c_str());

    std::vector<std::thread> threads;
    for (int i = 1; i < options.threads; ++i)
        threads.emplace_back([&io] { io.run(); });
    io.run();
    for (auto& thread : threads)
        thread.join();
    hub.setRelay(nullptr);
    return 0;
}

}

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = pemmo::answerHelpOrVersion(serverUsage, { argv, static_cast<std::size_t>(argc) }))
        return *answered;
    const char* database = std::getenv("PEMMO_SERVER_DATABASE");
    const auto options = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), database ? database : "");
    if (!options)
        return pemmo::refuseCommandLine(serverUsage, options.failure().message);
    try {
        const char* marksToken = std::getenv("PEMMO_SERVER_MARKS_TOKEN");
        return run(*options, marksToken ? marksToken : "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pemmo-server: %s\n", e.what());
        return 1;
    }
}

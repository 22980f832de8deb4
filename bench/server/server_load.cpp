// A bounded load generator for pemmo-server: document gets and commits from 8 and from
// 64 clients at once over loopback, on SQLite and on PostgreSQL, and gets while one
// client keeps writing the largest commits the server takes, reporting requests per
// second and the median and 99th-percentile latency. Each phase stops after a fixed
// number of requests or a time limit, whichever comes first.

#include "tests/support/pemmo_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using pemmo::test::PemmoServer;

constexpr int clientCounts[] = { 8, 64 };
// Must be at least the largest of clientCounts, as clients pick their account by number. It is
// also the index of the extra account that does the long writes.
constexpr int maxClients = 64;
// Shared out among the clients: 2,000 each for 8 clients, 250 each for 64.
constexpr int requestsPerPhase = 16'000;
// Tested between requests, so a phase can run over by the requests still in flight.
constexpr auto timeLimit = std::chrono::seconds(10);
// Readers beside the long writes.
constexpr int readersBesideWrites = 8;

// The start of request paths. Document names inside a commit body begin with documentsRoot()
// itself, without "/v1/".
const std::string root = "/v1/" + PemmoServer::documentsRoot();

// One kind of request to measure. All client threads call the same `request` at once, so it may
// only read what it shares with them.
struct Phase {
    const char* name;
    // Makes the request of client `c`, number `i`; true when it got 200.
    std::function<bool(httplib::Client& client, int c, int i)> request;
};

// Sorts the caller's latencies in place. They come in microseconds and are printed in
// milliseconds. Failed requests are among them, so they count in the rate and the percentiles too.
void report(const char* backend, const std::string& phase, std::vector<double>& latenciesUs, double seconds, int failures)
{
    std::sort(latenciesUs.begin(), latenciesUs.end());
    // Of 16,000 latencies, p99 is the one at index 15,839, the rank being cut to a whole number.
    const auto at = [&](double q) { return latenciesUs.empty() ? 0.0 : latenciesUs[static_cast<std::size_t>(q * (latenciesUs.size() - 1))]; };
    std::printf("%-10s %-26s %7zu requests %9.0f req/s   p50 %7.2f ms   p99 %7.2f ms   failed %d\n", backend,
        phase.c_str(), latenciesUs.size(), latenciesUs.size() / seconds, at(0.50) / 1000, at(0.99) / 1000, failures);
}

// Runs one thread per client, each with a connection of its own, and returns when all have
// finished. A client sends its next request only after the reply to the last, so `clients` is also
// the most requests in flight at once.
void runPhase(const char* backend, const std::string& base, const Phase& phase, int clients)
{
    const int requestsPerClient = requestsPerPhase / clients;
    // One list per client, so that the threads record without a lock; they are merged after the
    // join.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<int> failures = 0;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client(base);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(10);
            for (int i = 0; i < requestsPerClient && Clock::now() - start < timeLimit; ++i) {
                // The time covers all that `request` does, which for a commit includes building
                // its JSON body.
                const auto sent = Clock::now();
                const bool ok = phase.request(client, c, i);
                latencies[static_cast<std::size_t>(c)].push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
                if (!ok)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The slowest client sets the time: the rate is taken over the whole span from before the
    // first thread to after the last join.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& part : latencies)
        all.insert(all.end(), part.begin(), part.end());
    report(backend, std::string(phase.name) + " x" + std::to_string(clients), all, seconds, failures);
}

// Runs every phase against one server. The order matters: the gets read documents that the commits
// before them wrote.
void measure(const char* backend, PemmoServer& server)
{
    if (!server.isRunning()) {
        std::printf("%-10s the server did not start: %s\n", backend, server.errors().c_str());
        return;
    }
    std::vector<pemmo::test::ServerAccount> accounts;
    // One account more than there are clients: 0 to 63 for them and 64 for the long writes.
    for (int c = 0; c <= maxClients; ++c) {
        auto account = pemmo::test::signInOnServer(server.baseText(), "load" + std::to_string(c) + "@example.test");
        if (!account) {
            std::printf("%-10s sign-in failed\n", backend);
            return;
        }
        accounts.push_back(*account);
    }
    const auto headers = [&](int c) { return httplib::Headers { { "Authorization", "Bearer " + accounts[c].idToken } }; };
    // Has no leading slash, as it is joined both to the request root and to the document names in
    // a commit.
    const auto devicePath = [&](int c) { return "users/" + accounts[c].uid + "/devices/d" + std::to_string(c); };
    // A backup-sized commit: the device and three pets with a few kilobytes each.
    const auto commitBody = [&](int c, int i) {
        json writes = json::array();
        const std::string temper(4000, 'x');
        // The request's number goes into the device, so each commit of a client changes that
        // document rather than repeating it.
        writes.push_back({ { "update", { { "name", PemmoServer::documentsRoot() + "/" + devicePath(c) },
                                           { "fields", { { "platform", { { "stringValue", "linux" } } },
                                                           { "chosenAt", { { "stringValue", std::to_string(i) } } } } } } } });
        // Writes p0, p1 and p2; the get phase reads p1.
        for (int p = 0; p < 3; ++p) {
            writes.push_back({ { "update", { { "name", PemmoServer::documentsRoot() + "/" + devicePath(c) + "/pets/p" + std::to_string(p) },
                                               { "fields", { { "temper", { { "stringValue", temper } } } } } } } });
        }
        return json { { "writes", writes } }.dump();
    };

    // The lambdas refer to locals of this function. That holds because runPhase joins its threads
    // before it returns.
    const Phase commits { "commit", [&](httplib::Client& client, int c, int i) {
                             const auto reply = client.Post(root + ":commit", headers(c), commitBody(c, i), "application/json");
                             return reply && reply->status == 200;
                         } };
    const Phase gets { "get", [&](httplib::Client& client, int c, int) {
                          const auto reply = client.Get(root + "/" + devicePath(c) + "/pets/p1", headers(c));
                          return reply && reply->status == 200;
                      } };
    // Commits come first for each client count, so that every client's p1 exists when the gets
    // start; with 64 clients, 56 of them have none before that.
    for (const int clients : clientCounts) {
        runPhase(backend, server.baseText(), commits, clients);
        runPhase(backend, server.baseText(), gets, clients);
    }

    // The last account writes commits of about 7 MiB, one after another, while the others read.
    const int writer = maxClients;
    // Built once, before the timing, and sent unchanged each time. Eight texts of 900,000
    // characters make 7.2 million bytes, or about 6.9 MiB.
    const auto longCommit = [&] {
        json writes = json::array();
        const std::string big(900'000, 'y');
        for (int p = 0; p < 8; ++p) {
            writes.push_back({ { "update", { { "name", PemmoServer::documentsRoot() + "/" + devicePath(writer) + "/pets/big" + std::to_string(p) },
                                               { "fields", { { "temper", { { "stringValue", big } } } } } } } });
        }
        return json { { "writes", writes } }.dump();
    }();
    std::atomic<bool> readersDone = false;
    std::atomic<int> longWrites = 0;
    // Touched by the writing thread alone until it is joined, so it needs no lock.
    std::vector<double> writeMs;
    std::thread writing([&] {
        httplib::Client client(server.baseText());
        client.set_read_timeout(30);
        // Tested only between commits, so a commit under way when the readers finish is still
        // completed and counted.
        while (!readersDone) {
            const auto sent = Clock::now();
            const auto reply = client.Post(root + ":commit", headers(writer), longCommit, "application/json");
            // Only commits that succeed are counted and timed, unlike the requests in runPhase.
            if (reply && reply->status == 200) {
                ++longWrites;
                writeMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
        }
    });
    while (longWrites == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The readers use accounts 0 to 7, so they read other documents than the ones being written.
    runPhase(backend, server.baseText(), Phase { "get beside long writes", gets.request }, readersBesideWrites);
    // Must come before the join, as the writing thread stops on nothing else.
    readersDone = true;
    writing.join();
    std::sort(writeMs.begin(), writeMs.end());
    // With an even number of commits this takes the upper of the two middle times.
    std::printf("%-10s %-26s %7d commits of %zu KiB, p50 %.0f ms each\n", backend, "long writes", longWrites.load(),
        longCommit.size() / 1024, writeMs.empty() ? 0.0 : writeMs[writeMs.size() / 2]);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Sending on a connection the server has closed then returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("pemmo-server load: 8 and 64 clients, at most %d requests or %lld s per phase, loopback only\n",
        requestsPerPhase, static_cast<long long>(timeLimit.count()));
    {
        // The block destroys this server object before the PostgreSQL part begins, so the two are
        // not measured side by side.
        PemmoServer sqlite;
        measure("sqlite", sqlite);
    }
    // Without a cluster the PostgreSQL part is skipped with its reason printed, and the run still
    // ends with 0.
    if (auto* cluster = pemmo::test::PostgresCluster::shared()) {
        PemmoServer postgres(cluster->newDatabase());
        measure("postgres", postgres);
    } else {
        std::printf("postgres   skipped: %s\n", pemmo::test::PostgresCluster::skipReason().c_str());
    }
    return 0;
}

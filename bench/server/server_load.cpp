// A bounded load generator for pemmo-server: document gets and commits from several
// clients at once over loopback, on SQLite and on PostgreSQL, reporting requests per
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

constexpr int clients = 8;
constexpr int requestsPerClient = 2000;
constexpr auto timeLimit = std::chrono::seconds(10);

const std::string root = "/v1/" + PemmoServer::documentsRoot();

struct Phase {
    const char* name;
    // Makes the request of client `c`, number `i`; true when it got 200.
    std::function<bool(httplib::Client& client, int c, int i)> request;
};

void report(const char* backend, const char* phase, std::vector<double>& latenciesUs, double seconds, int failures)
{
    std::sort(latenciesUs.begin(), latenciesUs.end());
    const auto at = [&](double q) { return latenciesUs.empty() ? 0.0 : latenciesUs[static_cast<std::size_t>(q * (latenciesUs.size() - 1))]; };
    std::printf("%-10s %-8s %7zu requests %9.0f req/s   p50 %7.2f ms   p99 %7.2f ms   failed %d\n", backend, phase,
        latenciesUs.size(), latenciesUs.size() / seconds, at(0.50) / 1000, at(0.99) / 1000, failures);
}

void runPhase(const char* backend, const std::string& base, const Phase& phase)
{
    std::vector<std::vector<double>> latencies(clients);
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
                const auto sent = Clock::now();
                const bool ok = phase.request(client, c, i);
                latencies[c].push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
                if (!ok)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& part : latencies)
        all.insert(all.end(), part.begin(), part.end());
    report(backend, phase.name, all, seconds, failures);
}

void measure(const char* backend, PemmoServer& server)
{
    if (!server.isRunning()) {
        std::printf("%-10s the server did not start: %s\n", backend, server.errors().c_str());
        return;
    }
    std::vector<pemmo::test::ServerAccount> accounts;
    for (int c = 0; c < clients; ++c) {
        auto account = pemmo::test::signInOnServer(server.baseText(), "load" + std::to_string(c) + "@example.test");
        if (!account) {
            std::printf("%-10s sign-in failed\n", backend);
            return;
        }
        accounts.push_back(*account);
    }
    const auto headers = [&](int c) { return httplib::Headers { { "Authorization", "Bearer " + accounts[c].idToken } }; };
    const auto devicePath = [&](int c) { return "users/" + accounts[c].uid + "/devices/d" + std::to_string(c); };
    // A backup-sized commit: the device and three pets with a few kilobytes each.
    const auto commitBody = [&](int c, int i) {
        json writes = json::array();
        const std::string temper(4000, 'x');
        writes.push_back({ { "update", { { "name", PemmoServer::documentsRoot() + "/" + devicePath(c) },
                                           { "fields", { { "platform", { { "stringValue", "linux" } } },
                                                           { "chosenAt", { { "stringValue", std::to_string(i) } } } } } } } });
        for (int p = 0; p < 3; ++p) {
            writes.push_back({ { "update", { { "name", PemmoServer::documentsRoot() + "/" + devicePath(c) + "/pets/p" + std::to_string(p) },
                                               { "fields", { { "temper", { { "stringValue", temper } } } } } } } });
        }
        return json { { "writes", writes } }.dump();
    };

    const Phase commits { "commit", [&](httplib::Client& client, int c, int i) {
                             const auto reply = client.Post(root + ":commit", headers(c), commitBody(c, i), "application/json");
                             return reply && reply->status == 200;
                         } };
    const Phase gets { "get", [&](httplib::Client& client, int c, int) {
                          const auto reply = client.Get(root + "/" + devicePath(c) + "/pets/p1", headers(c));
                          return reply && reply->status == 200;
                      } };
    runPhase(backend, server.baseText(), commits);
    runPhase(backend, server.baseText(), gets);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("pemmo-server load: %d clients, at most %d requests each or %lld s per phase, loopback only\n", clients,
        requestsPerClient, static_cast<long long>(timeLimit.count()));
    {
        PemmoServer sqlite;
        measure("sqlite", sqlite);
    }
    if (auto* cluster = pemmo::test::PostgresCluster::shared()) {
        PemmoServer postgres(cluster->newDatabase());
        measure("postgres", postgres);
    } else {
        std::printf("postgres   skipped: %s\n", pemmo::test::PostgresCluster::skipReason().c_str());
    }
    return 0;
}

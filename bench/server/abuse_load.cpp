// What one user's heavy use costs everyone else on pemmo-server, over loopback only, on
// SQLite and on PostgreSQL: the server's memory while one user lists 300 documents of
// 1 MiB four times at once, and another user's small PATCH (p50, p99) alone, beside
// one user's backup loops (3 from one address, 12 from four) and beside 33 large
// bodies held open by one user from 11 addresses, dripping a byte a second. Each phase
// is bounded in time. Arguments: "sqlite", "postgres" or both (the default), then any
// after "--" go to the server as they are (its limits, for instance).

#include "tests/server/push_stream_client.h"
#include "tests/support/pemmo_server.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using pemmo::test::PemmoServer;
using pemmo::test::ServerAccount;

constexpr int storedDocuments = 300;
constexpr std::size_t documentChars = 1'000'000;
constexpr int documentsPerCommit = 7;
constexpr int listsAtOnce = 4;
constexpr auto patchPhase = std::chrono::seconds(10);
// Another user's PATCHes come at a pet's busiest pace, not as fast as they can: a user
// writes at most a budget a minute, which a loop without pause runs out of at once.
constexpr auto patchEvery = std::chrono::milliseconds(20);
constexpr std::size_t patchBytes = 4000;
constexpr std::size_t backupPetChars = 900'000;
constexpr int backupPets = 8;
constexpr int heldBodies = 33;
constexpr int heldAddresses = 11;
// Longer than a body may pause by default, so the count shows whether dripped ones are cut.
constexpr auto heldFor = std::chrono::seconds(30);

const std::string root = "/v1/" + PemmoServer::documentsRoot();

// A connection on a plain socket from a loopback address of the bench's choosing.
class Socket {
public:
    Socket(int port, const std::string& from)
        : m_fd(pemmo::test::connectFrom(from.c_str(), port))
    {
    }
    ~Socket() { close(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    bool send(std::string_view bytes)
    {
        while (m_fd >= 0 && !bytes.empty()) {
            const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                close();
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return m_fd >= 0;
    }

    // Whatever has come, without waiting; false once the peer has closed.
    bool poll(std::string& into, int waitMs = 0)
    {
        if (m_fd < 0)
            return false;
        pollfd waiting { m_fd, POLLIN, 0 };
        if (::poll(&waiting, 1, waitMs) <= 0)
            return true;
        char buffer[64 * 1024];
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            close();
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    // One whole reply: its status, or 0 when the connection ends first or `limit` passes.
    // The body is counted, not kept: a list of 300 MiB need not be held here.
    int reply(std::chrono::seconds limit, std::size_t* bodyBytes = nullptr)
    {
        std::string received;
        std::size_t headEnd = std::string::npos;
        std::size_t body = 0;
        std::size_t got = 0;
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
                headEnd += 4;
                const auto length = received.find("Content-Length: ");
                body = length != std::string::npos && length < headEnd ? std::stoul(received.substr(length + 16)) : 0;
                got = received.size() - headEnd;
                received.resize(headEnd);
            }
            if (headEnd != std::string::npos && got >= body) {
                if (bodyBytes)
                    *bodyBytes = body;
                return std::atoi(received.c_str() + 9);
            }
            std::string more;
            if (!poll(headEnd == std::string::npos ? received : more, 100))
                return 0;
            got += more.size();
        }
        return 0;
    }

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
};

std::string request(const std::string& method, const std::string& path, const std::string& token, const std::string& body)
{
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string commitOf(const std::string& device, int first, int count, std::size_t chars, const std::string& what)
{
    json writes = json::array();
    const std::string filler(chars, 'x');
    for (int d = first; d < first + count; ++d) {
        writes.push_back({ { "update", { { "name", PemmoServer::documentsRoot() + "/" + device + "/" + what + std::to_string(d) },
                                           { "fields", { { "blob", { { "stringValue", filler } } } } } } } });
    }
    return json { { "writes", writes } }.dump();
}

// "123456 kB" of the process's resident memory, or its peak.
long memoryKb(qint64 pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    }
    return -1;
}

std::string counted(const std::map<int, int>& statuses)
{
    std::string out;
    for (const auto& [status, count] : statuses)
        out += " " + std::to_string(count) + "x" + std::to_string(status);
    return out.empty() ? " none" : out;
}

void lists(const char* backend, PemmoServer& server, const ServerAccount& user)
{
    const std::string device = "users/" + user.uid + "/devices/big";
    std::map<int, int> stored;
    const auto storeStart = Clock::now();
    for (int first = 0; first < storedDocuments; first += documentsPerCommit) {
        Socket socket(server.port(), "127.0.0.1");
        const int count = std::min(documentsPerCommit, storedDocuments - first);
        socket.send(request("POST", root + ":commit", user.idToken, commitOf(device, first, count, documentChars, "docs/d")));
        ++stored[socket.reply(std::chrono::seconds(60))];
    }
    std::printf("%-9s stored %d documents of 1 MiB in %.0f s, commits:%s\n", backend, storedDocuments,
        std::chrono::duration<double>(Clock::now() - storeStart).count(), counted(stored).c_str());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long before = memoryKb(server.processId(), "VmRSS:");
    std::atomic<bool> listing = true;
    std::atomic<long> peak = before;
    std::thread watch([&] {
        while (listing) {
            peak = std::max(peak.load(), memoryKb(server.processId(), "VmRSS:"));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::mutex mutex;
    std::vector<std::string> replies;
    std::vector<std::thread> listers;
    const auto listStart = Clock::now();
    for (int l = 0; l < listsAtOnce; ++l) {
        listers.emplace_back([&] {
            Socket socket(server.port(), "127.0.0.1");
            socket.send("GET " + root + "/" + device + "/docs?pageSize=1000 HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
                + user.idToken + "\r\n\r\n");
            std::size_t bytes = 0;
            const int status = socket.reply(std::chrono::seconds(120), &bytes);
            const std::lock_guard lock(mutex);
            replies.push_back(std::to_string(status) + " of " + std::to_string(bytes / 1024 / 1024) + " MiB");
        });
    }
    for (auto& lister : listers)
        lister.join();
    const double listSeconds = std::chrono::duration<double>(Clock::now() - listStart).count();
    listing = false;
    watch.join();
    const long after = memoryKb(server.processId(), "VmRSS:");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::string each;
    for (const auto& reply : replies)
        each += " [" + reply + "]";
    std::printf("%-9s %d lists of pageSize=1000 at once in %.1f s:%s\n", backend, listsAtOnce, listSeconds, each.c_str());
    std::printf("%-9s server RSS %ld MB before, %ld MB at the peak, %ld MB right after, %ld MB 2 s later\n", backend,
        before / 1024, peak.load() / 1024, after / 1024, memoryKb(server.processId(), "VmRSS:") / 1024);
}

// Another user's PATCH of 4 kB, one every 20 ms on its own connection, for a while.
void patches(const char* backend, const char* beside, PemmoServer& server, const ServerAccount& user)
{
    const std::string body = json { { "fields", { { "note", { { "stringValue", std::string(patchBytes, 'p') } } } } } }.dump();
    const std::string patch = request("PATCH", root + "/users/" + user.uid + "/devices/small", user.idToken, body);
    std::vector<double> ms;
    std::map<int, int> statuses;
    const auto end = Clock::now() + patchPhase;
    auto socket = std::make_unique<Socket>(server.port(), "127.0.0.9");
    for (auto next = Clock::now(); Clock::now() < end; next = std::max(next + patchEvery, Clock::now())) {
        std::this_thread::sleep_until(next);
        const auto sent = Clock::now();
        if (!socket->isOpen())
            socket = std::make_unique<Socket>(server.port(), "127.0.0.9");
        socket->send(patch);
        const int status = socket->reply(std::chrono::seconds(30));
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        ++statuses[status];
        if (status != 200)
            socket = std::make_unique<Socket>(server.port(), "127.0.0.9");
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms.empty() ? 0.0 : ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
    std::printf("%-9s PATCH of 4 kB %-40s p50 %8.2f ms  p99 %8.2f ms  max %8.2f ms  replies:%s\n", backend, beside, at(0.5),
        at(0.99), ms.empty() ? 0.0 : ms.back(), counted(statuses).c_str());
}

// Loops of one user's largest backups, from the addresses given, while another user patches.
void besideBackups(const char* backend, PemmoServer& server, const ServerAccount& heavy, const ServerAccount& other,
    int loops, int addresses)
{
    const std::string device = "users/" + heavy.uid + "/devices/loop";
    const std::string backup = request("POST", root + ":commit", heavy.idToken,
        commitOf(device, 0, backupPets, backupPetChars, "pets/p"));
    std::atomic<bool> running = true;
    std::mutex mutex;
    std::map<int, int> statuses;
    std::vector<std::thread> threads;
    for (int l = 0; l < loops; ++l) {
        threads.emplace_back([&, l] {
            const std::string from = "127.0.4." + std::to_string(1 + l % addresses);
            while (running) {
                Socket socket(server.port(), from);
                socket.send(backup);
                const int status = socket.reply(std::chrono::seconds(60));
                const std::lock_guard lock(mutex);
                ++statuses[status];
                if (status != 200)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string beside = "beside " + std::to_string(loops) + " backup loops from " + std::to_string(addresses);
    patches(backend, beside.c_str(), server, other);
    running = false;
    for (auto& thread : threads)
        thread.join();
    std::printf("%-9s   the %zu kB backups:%s\n", backend, backup.size() / 1024, counted(statuses).c_str());
}

// Bodies of 8 MiB that one user starts from many addresses and sends a byte a second of.
void besideHeldBodies(const char* backend, PemmoServer& server, const ServerAccount& heavy, const ServerAccount& other)
{
    const std::string head = "POST " + root + ":commit HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + heavy.idToken
        + "\r\nContent-Type: application/json\r\nContent-Length: 8388608\r\n\r\n{\"writes\": [";
    const auto start = Clock::now();
    std::vector<std::unique_ptr<Socket>> held;
    for (int b = 0; b < heldBodies; ++b) {
        held.push_back(std::make_unique<Socket>(server.port(), "127.0.5." + std::to_string(1 + b % heldAddresses)));
        held.back()->send(head);
    }
    std::atomic<bool> running = true;
    std::vector<std::string> received(held.size());
    std::thread drip([&] {
        while (running) {
            for (std::size_t b = 0; b < held.size(); ++b) {
                held[b]->poll(received[b]);
                held[b]->send(" ");
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    patches(backend, "beside 33 bodies held from 11 addresses", server, other);
    std::this_thread::sleep_until(start + heldFor);
    running = false;
    drip.join();
    std::map<int, int> answered;
    int open = 0;
    int cut = 0;
    for (std::size_t b = 0; b < held.size(); ++b) {
        held[b]->poll(received[b]);
        if (received[b].rfind("HTTP/1.1 ", 0) == 0)
            ++answered[std::atoi(received[b].c_str() + 9)];
        else if (held[b]->isOpen())
            ++open;
        else
            ++cut;
    }
    std::printf("%-9s   the held bodies after %lld s: answered%s, %d still read, %d cut without a word\n", backend,
        static_cast<long long>(heldFor.count()), counted(answered).c_str(), open, cut);
}

void measure(const char* backend, PemmoServer& server)
{
    if (!server.isRunning()) {
        std::printf("%-9s the server did not start: %s\n", backend, server.errors().c_str());
        return;
    }
    // Each heavy phase is another user's, so none starts with a budget spent before.
    std::vector<ServerAccount> users;
    for (const char* name : { "lister", "other", "heavy1", "heavy2", "heavy3" }) {
        const auto user = pemmo::test::signInOnServer(server.baseText(), std::string(name) + "@example.test");
        if (!user) {
            std::printf("%-9s sign-in failed\n", backend);
            return;
        }
        users.push_back(*user);
    }
    const ServerAccount& other = users[1];
    lists(backend, server, users[0]);
    patches(backend, "alone", server, other);
    besideBackups(backend, server, users[2], other, 3, 1);
    besideBackups(backend, server, users[3], other, 12, 4);
    besideHeldBodies(backend, server, users[4], other);
    std::printf("%-9s server RSS at the end %ld MB\n", backend, memoryKb(server.processId(), "VmRSS:") / 1024);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    bool sqlite = true;
    bool postgres = true;
    QStringList serverArguments { "--dev-sign-in" };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            for (int j = i + 1; j < argc; ++j)
                serverArguments << QString::fromLocal8Bit(argv[j]);
            break;
        }
        sqlite = argument == "sqlite";
        postgres = argument == "postgres";
        if (!sqlite && !postgres) {
            std::fprintf(stderr, "usage: bench_server_abuse [sqlite|postgres] [-- server arguments]\n");
            return 2;
        }
    }
    std::printf("pemmo-server under one user's heavy use: loopback only, %lld s a phase\n",
        static_cast<long long>(patchPhase.count()));
    if (sqlite) {
        PemmoServer server({}, {}, serverArguments);
        measure("sqlite", server);
    }
    if (postgres) {
        if (auto* cluster = pemmo::test::PostgresCluster::shared()) {
            PemmoServer server(cluster->newDatabase(), {}, serverArguments);
            measure("postgres", server);
        } else {
            std::printf("postgres  skipped: %s\n", pemmo::test::PostgresCluster::skipReason().c_str());
        }
    }
    return 0;
}

// What one user's heavy use costs everyone else on pemmo-server, over loopback only, on
// SQLite and on PostgreSQL: the server's memory while one user lists 300 documents of
// 1 MiB four times at once, what eight users behind one address are answered when each
// lists 18 MiB four times at once, and another user's small PATCH (p50, p99) alone, beside
// one user's backup loops (3 from one address, 12 from four) and beside 33 large
// bodies held open by one user from 11 addresses, dripping a byte a second. Each phase
// is bounded in time. Arguments: "sqlite", "postgres" or both (the default), then any
// after "--" go to the server as they are (its limits, for instance).

#include "bench/server/load_client.h"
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
using pemmo::bench::counted;
using pemmo::bench::request;
using pemmo::bench::Socket;
using pemmo::test::PemmoServer;
using pemmo::test::ServerAccount;

constexpr int storedDocuments = 300;
constexpr std::size_t documentChars = 1'000'000;
// At 1,000,000 characters a document, a full commit carries 7 MB of filler. The 300 documents take
// 43 commits: 42 of seven and a last one of six.
constexpr int documentsPerCommit = 7;
constexpr int listsAtOnce = 4;
constexpr auto patchPhase = std::chrono::seconds(10);
constexpr auto patchEvery = pemmo::bench::petsBusiestPace;
constexpr std::size_t patchBytes = 4000;
constexpr std::size_t backupPetChars = 900'000;
constexpr int backupPets = 8;
constexpr int neighbours = 8;
constexpr int neighbourDocuments = 18;
// Spread over 11 addresses, this is three bodies from each.
constexpr int heldBodies = 33;
constexpr int heldAddresses = 11;
// Longer than a body may pause by default, so the count shows whether dripped ones are cut.
constexpr auto heldFor = std::chrono::seconds(30);

const std::string root = "/v1/" + PemmoServer::documentsRoot();

// Builds the JSON body of a commit that writes count documents, numbered from first, under the
// device's path. With first 7, count 7 and "docs/d" it writes d7 to d13. Calling it again with the
// same numbers names the same documents. The names start at the documents root, without the "/v1/"
// that the request path has.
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
        // The field must stand at the start of the line and include its colon. atol then skips the
        // blanks and stops at the unit, so "VmRSS:   123456 kB" gives 123456.
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    }
    // Reached when the process is gone or has no such field. The callers divide by 1024 in whole
    // numbers, so this prints as 0 MB.
    return -1;
}

// Stores the large documents first, then has one user list them all on four connections at once
// while another thread samples the server's memory. Storing is timed and counted apart from
// listing, so its cost does not enter the list time.
void lists(const char* backend, PemmoServer& server, const ServerAccount& user)
{
    const std::string device = "users/" + user.uid + "/devices/big";
    std::map<int, int> stored;
    const auto storeStart = Clock::now();
    for (int first = 0; first < storedDocuments; first += documentsPerCommit) {
        Socket socket(server.port(), "127.0.0.1");
        const int count = std::min(documentsPerCommit, storedDocuments - first);
        socket.send(request("POST", root + ":commit", user.idToken, commitOf(device, first, count, documentChars, "docs/d")));
        // Replies are counted by status, so refused commits show in the printed line, which
        // otherwise names the number of documents asked for.
        ++stored[socket.reply(std::chrono::seconds(60))];
    }
    std::printf("%-9s stored %d documents of 1 MiB in %.0f s, commits:%s\n", backend, storedDocuments,
        std::chrono::duration<double>(Clock::now() - storeStart).count(), counted(stored).c_str());
    // A second of quiet after the commits, so the reading before the lists is not taken in the
    // middle of the last write.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long before = memoryKb(server.processId(), "VmRSS:");
    std::atomic<bool> listing = true;
    std::atomic<long> peak = before;
    std::thread watch([&] {
        while (listing) {
            // Only this thread writes the peak while it runs, so a separate load and store is
            // enough. It looks about every 10 ms, so a shorter spike can be missed.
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
            // The byte count shows whether a list came back whole: the filler of all 300 documents
            // alone is about 286 MiB.
            const int status = socket.reply(std::chrono::seconds(120), &bytes);
            // The four listers share one vector, so adding to it needs the lock. The replies stand
            // in the order they finished, not the order they were started.
            const std::lock_guard lock(mutex);
            replies.push_back(std::to_string(status) + " of " + std::to_string(bytes / 1024 / 1024) + " MiB");
        });
    }
    for (auto& lister : listers)
        lister.join();
    const double listSeconds = std::chrono::duration<double>(Clock::now() - listStart).count();
    // The sampler is stopped only after the last lister has joined, so it covers the whole
    // listing, and it is joined before the peak is printed.
    listing = false;
    watch.join();
    const long after = memoryKb(server.processId(), "VmRSS:");
    // Two more seconds show how much memory the server gives back once the replies are done.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::string each;
    for (const auto& reply : replies)
        each += " [" + reply + "]";
    std::printf("%-9s %d lists of pageSize=1000 at once in %.1f s:%s\n", backend, listsAtOnce, listSeconds, each.c_str());
    std::printf("%-9s server RSS %ld MB before, %ld MB at the peak, %ld MB right after, %ld MB 2 s later\n", backend,
        before / 1024, peak.load() / 1024, after / 1024, memoryKb(server.processId(), "VmRSS:") / 1024);
}

// Eight users behind one address, each with 18 documents of 1 MiB, list them four times
// at once each and read nothing for a few seconds, so every reply taken stays counted:
// what each user's lists were answered.
void neighbourLists(const char* backend, PemmoServer& server, const std::vector<ServerAccount>& users)
{
    // Each user's 18 documents go in as commits of 7, 7 and 4, which makes 24 commits for eight
    // users.
    std::map<int, int> stored;
    for (const auto& user : users) {
        const std::string device = "users/" + user.uid + "/devices/big";
        for (int first = 0; first < neighbourDocuments; first += documentsPerCommit) {
            Socket socket(server.port(), "127.0.0.1");
            const int count = std::min(documentsPerCommit, neighbourDocuments - first);
            socket.send(request("POST", root + ":commit", user.idToken, commitOf(device, first, count, documentChars, "docs/d")));
            ++stored[socket.reply(std::chrono::seconds(60))];
        }
    }
    // The sockets stay open and unread here until all requests are sent, 32 for eight users.
    // Reading a reply right after its request would make the lists run one after another.
    std::vector<std::unique_ptr<Socket>> lists;
    for (const auto& user : users) {
        for (int l = 0; l < listsAtOnce; ++l) {
            // All users connect from this one loopback address, so to the server they look like
            // neighbours behind a shared one.
            lists.push_back(std::make_unique<Socket>(server.port(), "127.0.0.7"));
            lists.back()->send("GET " + root + "/users/" + user.uid + "/devices/big/docs?pageSize=1000 HTTP/1.1\r\nHost: "
                               "127.0.0.1\r\nAuthorization: Bearer " + user.idToken + "\r\n\r\n");
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::map<int, int> answered;
    std::string perUser;
    for (std::size_t u = 0; u < users.size(); ++u) {
        int taken = 0;
        for (int l = 0; l < listsAtOnce; ++l) {
            // The sockets were added user by user, so user 2's list 3 is at index 2 * 4 + 3 = 11.
            // Replies are read one at a time in that order.
            const int status = lists[u * listsAtOnce + static_cast<std::size_t>(l)]->reply(std::chrono::seconds(60));
            ++answered[status];
            // The comparison adds 1 for a list answered with 200 and 0 for any other status, so a
            // user's figure runs from 0 to 4.
            taken += status == 200;
        }
        perUser += " " + std::to_string(taken);
    }
    std::printf("%-9s %zu users behind one address listing 18 MiB %d times at once each (stored:%s): lists answered%s; "
                "taken of each user's:%s\n",
        backend, users.size(), listsAtOnce, counted(stored).c_str(), counted(answered).c_str(), perUser.c_str());
}

// Another user's PATCH of 4 kB, one every 20 ms on its own connection, for a while.
void patches(const char* backend, const char* beside, PemmoServer& server, const ServerAccount& user)
{
    const std::string body = json { { "fields", { { "note", { { "stringValue", std::string(patchBytes, 'p') } } } } } }.dump();
    const std::string patch = request("PATCH", root + "/users/" + user.uid + "/devices/small", user.idToken, body);
    // The same request bytes are sent each time. At one every 20 ms for 10 s that is about 500
    // requests. The address is one that none of the heavy phases uses, so the two kinds of load
    // differ in both user and address.
    const auto replies = pemmo::bench::paced(server.port(), "127.0.0.9", patch, patchEvery, patchPhase);
    std::printf("%-9s PATCH of 4 kB %-40s %s\n", backend, beside, replies.summary().c_str());
}

// Loops of one user's largest backups, from the addresses given, while another user patches.
void besideBackups(const char* backend, PemmoServer& server, const ServerAccount& heavy, const ServerAccount& other,
    int loops, int addresses)
{
    const std::string device = "users/" + heavy.uid + "/devices/loop";
    // Built once and only read by the threads. Every loop writes the same eight documents, so the
    // stored data does not grow with the number of backups. The filler alone is 7,200,000
    // characters, about 7031 kB.
    const std::string backup = request("POST", root + ":commit", heavy.idToken,
        commitOf(device, 0, backupPets, backupPetChars, "pets/p"));
    std::atomic<bool> running = true;
    std::mutex mutex;
    std::map<int, int> statuses;
    std::vector<std::thread> threads;
    for (int l = 0; l < loops; ++l) {
        // The loop number is copied, since the thread may read it after the for loop has moved on;
        // the rest is shared by reference and outlives the threads, which are joined below.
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
    // The backups get a second's start, so the first PATCH already meets a busy server.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string beside = "beside " + std::to_string(loops) + " backup loops from " + std::to_string(addresses);
    patches(backend, beside.c_str(), server, other);
    // A loop sees this only between backups, so the join waits for each request under way, and
    // those replies are counted too.
    running = false;
    for (auto& thread : threads)
        thread.join();
    std::printf("%-9s   the %zu kB backups:%s\n", backend, backup.size() / 1024, counted(statuses).c_str());
}

// Bodies of 8 MiB that one user starts from many addresses and sends a byte a second of.
void besideHeldBodies(const char* backend, PemmoServer& server, const ServerAccount& heavy, const ServerAccount& other)
{
    // The header promises 8 MiB, but only the opening of the JSON follows, so the server is left
    // waiting for the rest of each body.
    const std::string head = "POST " + root + ":commit HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + heavy.idToken
        + "\r\nContent-Type: application/json\r\nContent-Length: 8388608\r\n\r\n{\"writes\": [";
    const auto start = Clock::now();
    std::vector<std::unique_ptr<Socket>> held;
    for (int b = 0; b < heldBodies; ++b) {
        held.push_back(std::make_unique<Socket>(server.port(), "127.0.5." + std::to_string(1 + b % heldAddresses)));
        held.back()->send(head);
    }
    std::atomic<bool> running = true;
    // Sized before the thread starts and never resized, with one string for each body. The main
    // thread reads it only after the join, so it needs no lock.
    std::vector<std::string> received(held.size());
    std::thread drip([&] {
        while (running) {
            for (std::size_t b = 0; b < held.size(); ++b) {
                held[b]->poll(received[b]);
                // A space is valid between JSON tokens, so the body stays well formed as far as it
                // goes. About 30 such bytes in 30 s leave it far from its promised length.
                held[b]->send(" ");
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    patches(backend, "beside 33 bodies held from 11 addresses", server, other);
    // Counted from before the first connection. The patches take about 11 s of it with the pause
    // before them, and the bodies are held for the remainder.
    std::this_thread::sleep_until(start + heldFor);
    running = false;
    drip.join();
    std::map<int, int> answered;
    int open = 0;
    int cut = 0;
    for (std::size_t b = 0; b < held.size(); ++b) {
        // One last read after the drip has stopped, to catch an answer that came since its final
        // round.
        held[b]->poll(received[b]);
        // The answer is looked for before the state of the connection, so a body that was answered
        // and then closed counts as answered, not as cut. The prefix is nine characters long, so
        // "HTTP/1.1 408" is read from offset 9 as 408. Each body falls into exactly one of the
        // three groups.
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

// Runs all phases in turn against one server and one database, so documents stored by the early
// phases are still there for the later ones. A server that did not start, or a single failed
// sign-in, ends the run for this backend with a printed line.
void measure(const char* backend, PemmoServer& server)
{
    if (!server.isRunning()) {
        std::printf("%-9s the server did not start: %s\n", backend, server.errors().c_str());
        return;
    }
    // Each heavy phase is another user's, so none starts with a budget spent before.
    std::vector<ServerAccount> users;
    // The order matters, as the phases below pick their users by position: 0 lists, 1 sends the
    // small patches, 2 to 4 are the heavy ones and the neighbours start at 5.
    std::vector<std::string> names { "lister", "other", "heavy1", "heavy2", "heavy3" };
    for (int n = 0; n < neighbours; ++n)
        names.push_back("neighbour" + std::to_string(n));
    for (const auto& name : names) {
        const auto user = pemmo::test::signInOnServer(server.baseText(), name + "@example.test");
        if (!user) {
            std::printf("%-9s sign-in failed\n", backend);
            return;
        }
        users.push_back(*user);
    }
    const ServerAccount& other = users[1];
    lists(backend, server, users[0]);
    neighbourLists(backend, server, std::vector<ServerAccount>(users.begin() + 5, users.end()));
    // The PATCH times without other load, to compare with the three runs that follow. The large
    // documents are already stored by now, so all four runs meet a filled database.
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
    // Writing to a connection the server has closed would otherwise end this process, and the held
    // bodies keep sending after they may have been cut.
    std::signal(SIGPIPE, SIG_IGN);
    bool sqlite = true;
    bool postgres = true;
    QStringList serverArguments { "--dev-sign-in" };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            // Everything after "--" is passed on unread, behind the sign-in option, and the outer
            // loop stops there.
            for (int j = i + 1; j < argc; ++j)
                serverArguments << QString::fromLocal8Bit(argv[j]);
            break;
        }
        // Naming one backend turns the other off. A word that matches neither leaves both false,
        // which prints the usage and returns 2.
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
        // The server lives only in this block, so its object is gone before the PostgreSQL run
        // begins.
        PemmoServer server({}, {}, serverArguments);
        measure("sqlite", server);
    }
    if (postgres) {
        // A null cluster skips this half with its printed reason. The program still returns 0
        // then.
        if (auto* cluster = pemmo::test::PostgresCluster::shared()) {
            PemmoServer server(cluster->newDatabase(), {}, serverArguments);
            measure("postgres", server);
        } else {
            std::printf("postgres  skipped: %s\n", pemmo::test::PostgresCluster::skipReason().c_str());
        }
    }
    return 0;
}

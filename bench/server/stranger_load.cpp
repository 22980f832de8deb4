// What callers not signed in, accounts holding heads and a few senders trickling backups
// cost everyone else on pemmo-server, over loopback only, on SQLite and on PostgreSQL. A
// signed-in user writes a 4 kB PATCH every 20 ms (p50, p99, replies), new sign-ins come
// every half second and another user refreshes as the pet does (in one write, every
// 250 ms), from an address of their own, while:
// - reports: 17 addresses hold 256 connections each that send only the head of an error
//   report promising 64 KiB, opening again when cut: without a token, with the reports
//   token, and with the reports token from 16 /64s of two IPv6 /48s through a proxy;
// - tokens: 16 addresses pipeline made-up refresh tokens to /v1/token on 64 connections
//   each: tokens with a seal, and of the shape of a server before seals (which the
//   database must be asked about);
// - heads: eleven accounts on two addresses each hold 192 heads of 64 KiB PATCHes on each
//   address (24 MiB an account, if heads were counted by what they promise) that never
//   send their body; 150 addresses hold 15 heads of code exchanges promising
//   16,000 bytes and 10 promising 400 each, sending nothing; both open each again as soon
//   as it is cut or refused;
// - retired: 100 and 400 addresses x 4 connections pipeline a retired refresh token of a
//   sign-in of the attacker's own that was revoked; and 400 x 4 present one retired a
//   moment before, within its 30 s grace, for 45 s (how often it got a successor);
// - fields: 32 addresses x 8 connections send heads of 2,000 one-byte fields, opening
//   again after each answer, and then heads of the same bytes in one field (the server's
//   CPU time a head);
// - trickles: ten accounts on ten addresses trickle three backups of 8 MiB each at 25 kB/s
//   an account, opening again when cut, beside another user's PATCH of 200 kB.
// With --disk DIR (SQLite; DIR on a filesystem of its own of some 320 MiB, e.g. a tmpfs)
// five accounts write documents of 60 kB until the disk's reserve holds them, then a file
// fills the disk under the reserve's floor and then to the last byte, and sign-ins, notes
// and DELETEs are tried at each. Every phase is bounded in time.
// Arguments: "sqlite", "postgres" or "both" (the default, unless --disk DIR alone is
// given), and --only NAME for one group of attacks above.

#include "bench/server/load_client.h"
#include "tests/support/pemmo_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>

namespace {

using pemmo::bench::Clock;
using pemmo::bench::counted;
using pemmo::bench::request;
using pemmo::bench::Socket;
using nlohmann::json;
using pemmo::test::PemmoServer;
using pemmo::test::ServerAccount;

constexpr auto phase = std::chrono::seconds(15);
constexpr const char* reportsToken = "bench-reports-token";
constexpr const char* victimAddress = "127.0.0.9";
const std::string root = "/v1/" + PemmoServer::documentsRoot();

std::string noteBody(std::size_t bytes)
{
    return json { { "fields", { { "note", { { "stringValue", std::string(bytes, 'p') } } } } } }.dump();
}

// The attack's connections, each sending what `next` makes (`perBatch` requests one after
// another without waiting), and the next batch once all are answered; opened again when
// the server closes one, or at once after a reply when a batch is one request. What they
// were answered, by status (0: a request cut without a word).
class Swarm {
public:
    using Next = std::function<std::string()>;

    Swarm(int port, std::vector<std::string> addresses, int perAddress, int perBatch, Next next)
        : m_port(port)
        , m_perBatch(perBatch)
    {
        for (const auto& address : addresses)
            m_threads.emplace_back([this, address, perAddress, next] { hold(address, perAddress, next); });
    }
    ~Swarm() { stop(); }

    std::map<int, int> stop()
    {
        m_running = false;
        for (auto& thread : m_threads)
            thread.join();
        m_threads.clear();
        const std::lock_guard lock(m_mutex);
        return m_answers;
    }

private:
    void hold(const std::string& address, int connections, const Next& next)
    {
        std::vector<std::unique_ptr<Socket>> sockets(static_cast<std::size_t>(connections));
        std::vector<std::string> received(sockets.size());
        while (m_running) {
            for (std::size_t i = 0; i < sockets.size() && m_running; ++i) {
                auto& socket = sockets[i];
                const bool isOpen = socket && socket->isOpen() && socket->poll(received[i]);
                const int answered = socket ? replies(received[i]) : 0;
                if (isOpen && answered < m_perBatch)
                    continue;
                if (socket)
                    tally(received[i], m_perBatch - answered);
                received[i].clear();
                if (!isOpen || m_perBatch == 1)
                    socket = std::make_unique<Socket>(m_port, address);
                socket->send(next());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    static int replies(const std::string& received)
    {
        int count = 0;
        for (auto at = received.find("HTTP/1.1 "); at != std::string::npos; at = received.find("HTTP/1.1 ", at + 1))
            ++count;
        return count;
    }

    void tally(const std::string& received, int cut)
    {
        const std::lock_guard lock(m_mutex);
        for (auto at = received.find("HTTP/1.1 "); at != std::string::npos; at = received.find("HTTP/1.1 ", at + 1))
            ++m_answers[std::atoi(received.c_str() + at + 9)];
        if (cut > 0)
            m_answers[0] += cut;
    }

    const int m_port;
    const int m_perBatch;
    std::atomic<bool> m_running = true;
    std::mutex m_mutex;
    std::map<int, int> m_answers;
    std::vector<std::thread> m_threads;
};

std::vector<std::string> addresses(const std::string& prefix, int count)
{
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

// New sign-ins one after another for a while: how many went through, how many failed.
std::string signIns(const std::string& base, std::chrono::seconds length, std::atomic<int>& serial)
{
    int done = 0;
    int failed = 0;
    for (const auto end = Clock::now() + length; Clock::now() < end;) {
        const auto account = pemmo::test::signInOnServer(base, "new" + std::to_string(serial++) + "@example.test");
        ++(account ? done : failed);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return std::to_string(done) + " signed in, " + std::to_string(failed) + " failed";
}

std::string refreshRequest(const std::string& token)
{
    const std::string form = "grant_type=refresh_token&refresh_token=" + token;
    return "POST /v1/token HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + std::to_string(form.size()) + "\r\n\r\n" + form;
}

// A real user's refreshes as the pet sends them, each in one write on a connection of its
// own, one every 250 ms with the token the one before gave: what they were answered.
std::string petRefreshes(int port, const std::string& from, std::string token, std::chrono::seconds length)
{
    std::map<int, int> statuses;
    for (auto next = Clock::now(), end = next + length; Clock::now() < end; next += std::chrono::milliseconds(250)) {
        std::this_thread::sleep_until(next);
        Socket socket(port, from);
        socket.send(refreshRequest(token));
        std::string body;
        const int status = socket.reply(std::chrono::seconds(30), nullptr, &body);
        ++statuses[status];
        if (status == 200)
            token = json::parse(body, nullptr, false).value("refresh_token", token);
    }
    return counted(statuses);
}

// The user's PATCHes, new sign-ins and another user's refreshes while `attack` runs; then
// what the attack was answered.
void besideAttack(const char* backend, const char* what, PemmoServer& server, const ServerAccount& user,
    std::atomic<int>& serial, const std::function<std::map<int, int>()>& attack)
{
    const std::string patch = request("PATCH", root + "/users/" + user.uid + "/devices/small", user.idToken, noteBody(4000));
    const auto refresher = pemmo::test::signInOnServer(server.baseText(), "refresher" + std::to_string(serial++) + "@example.test");
    std::string signedIn;
    std::string refreshed = " (the refresher could not sign in)";
    std::thread newcomers([&] { signedIn = signIns(server.baseText(), phase, serial); });
    std::thread refreshing([&] {
        if (refresher)
            refreshed = petRefreshes(server.port(), "127.0.0.10", refresher->refreshToken, phase);
    });
    const auto replies = pemmo::bench::paced(server.port(), victimAddress, patch, pemmo::bench::petsBusiestPace, phase);
    newcomers.join();
    refreshing.join();
    const auto answers = attack();
    std::printf("%-9s %s\n%-9s   PATCH of 4 kB %s; sign-ins: %s; refreshes:%s; the attack was answered:%s\n", backend, what,
        backend, replies.summary().c_str(), signedIn.c_str(), refreshed.c_str(), counted(answers).c_str());
}

std::string reportHead(const std::string& token, const std::string& forwardedFor = {})
{
    return "POST /v1/marks HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n")
        + (forwardedFor.empty() ? "" : "X-Forwarded-For: " + forwardedFor + "\r\n")
        + "Content-Type: application/json\r\nContent-Length: 65536\r\n\r\n";
}

void reportHeads(const char* backend, PemmoServer& server, const ServerAccount& user, std::atomic<int>& serial)
{
    for (const std::string token : { "", reportsToken }) {
        Swarm swarm(server.port(), addresses("127.0.2.", 17), 256, 1, [token] { return reportHead(token); });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        besideAttack(backend, token.empty() ? "17 addresses x 256 heads of reports, no token" : "the same with the reports token",
            server, user, serial, [&] { return swarm.stop(); });
    }
}

// The same from two IPv6 /48s, each client a /64 in one of two /56s of its /48 (so the
// connections of each /56 and /48 stay within their shares), through a proxy on this computer.
void reportHeadsOverIpv6(const char* backend, PemmoServer& server, const ServerAccount& user, std::atomic<int>& serial)
{
    std::atomic<int> client = 0;
    Swarm swarm(server.port(), { "127.0.0.2" }, 4096, 1, [&client] {
        const int n = client++ % 16;
        char named[64];
        std::snprintf(named, sizeof named, "2001:db8:%x:%x::1", n / 8, (n % 8 / 4) * 256 + n % 4);
        return reportHead(reportsToken, named);
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    besideAttack(backend, "16 /64s of two /48s x 256 heads of reports with the token, through a proxy", server, user, serial,
        [&] { return swarm.stop(); });
}

std::string madeUpToken(std::mt19937& random, bool sealed)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const auto text = [&](int length) {
        std::string out;
        for (int i = 0; i < length; ++i)
            out.push_back(alphabet[random() % 64]);
        return out;
    };
    return sealed ? text(22) + "." + text(43) + "." + text(22) : text(43);
}

void madeUpTokens(const char* backend, PemmoServer& server, const ServerAccount& user, std::atomic<int>& serial)
{
    for (const bool sealed : { true, false }) {
        std::mutex mutex;
        std::mt19937 random(7);
        // Eight requests at a time on each connection, one after another without waiting.
        Swarm swarm(server.port(), addresses("127.0.3.", 16), 64, 8, [&] {
            const std::lock_guard lock(mutex);
            std::string batch;
            for (int i = 0; i < 8; ++i)
                batch += refreshRequest(madeUpToken(random, sealed));
            return batch;
        });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        besideAttack(backend,
            sealed ? "16 addresses x 64 connections pipelining made-up sealed tokens to /v1/token"
                   : "the same with made-up tokens of the shape before seals",
            server, user, serial, [&] { return swarm.stop(); });
    }
}

// Eleven accounts of the attacker's own, two addresses each, hold 192 heads of PATCHes of
// 64 KiB on each address that never send their body; 150 addresses hold 15 heads of code exchanges
// promising 16,000 bytes and 10 promising 400 each. Each opens again as soon as it is cut
// or refused.
void heldHeads(const char* backend, PemmoServer& server, const std::vector<ServerAccount>& accounts, const ServerAccount& user,
    std::atomic<int>& serial)
{
    {
        std::vector<std::unique_ptr<Swarm>> swarms;
        for (std::size_t a = 0; a < accounts.size(); ++a) {
            const std::string head = "PATCH " + root + "/users/" + accounts[a].uid + "/devices/held HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                + "Authorization: Bearer " + accounts[a].idToken + "\r\nContent-Type: application/json\r\nContent-Length: 65536\r\n\r\n";
            swarms.push_back(std::make_unique<Swarm>(server.port(),
                std::vector<std::string> { "127.0.8." + std::to_string(2 * a + 1), "127.0.8." + std::to_string(2 * a + 2) }, 192, 1,
                [head] { return head; }));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        besideAttack(backend, "11 accounts x 2 addresses x 192 heads of 64 KiB PATCHes", server, user, serial, [&] {
            std::map<int, int> answers;
            for (auto& swarm : swarms) {
                for (const auto& [status, count] : swarm->stop())
                    answers[status] += count;
            }
            return answers;
        });
    }
    std::atomic<int> turn = 0;
    Swarm swarm(server.port(), addresses("127.0.9.", 150), 25, 1, [&turn] {
        const char* length = turn++ % 5 < 3 ? "16000" : "400";
        return std::string("POST /token HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                           "Content-Length: ") + length + "\r\n\r\n";
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    besideAttack(backend, "150 addresses holding 15 heads of code exchanges of 16,000 bytes and 10 of 400 each", server, user,
        serial, [&] { return swarm.stop(); });
}

// A refresh token of the attacker's own, retired and of a sign-in since revoked; or, with
// `revoke` false, one retired a moment ago (whose successor is live).
std::optional<std::string> retiredToken(PemmoServer& server, std::atomic<int>& serial, bool revoke)
{
    httplib::Client client(server.baseText());
    const auto next = [&](const std::string& token) -> std::optional<std::string> {
        const auto reply = client.Post("/v1/token", httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", token } });
        if (!reply || reply->status != 200)
            return std::nullopt;
        return json::parse(reply->body, nullptr, false).value("refresh_token", "");
    };
    const auto attacker = pemmo::test::signInOnServer(server.baseText(), "attacker" + std::to_string(serial++) + "@example.test");
    const auto second = attacker ? next(attacker->refreshToken) : std::nullopt;
    if (!second)
        return std::nullopt;
    if (!revoke)
        return attacker->refreshToken;
    const auto third = next(*second);
    if (!third || !client.Post("/revoke", httplib::Params { { "token", *third } }))
        return std::nullopt;
    return attacker->refreshToken;
}

// The token, pipelined eight at a time on `perAddress` connections from each address.
std::unique_ptr<Swarm> presenting(int port, const std::vector<std::string>& from, int perAddress, const std::string& token)
{
    std::string batch;
    for (int i = 0; i < 8; ++i)
        batch += refreshRequest(token);
    return std::make_unique<Swarm>(port, from, perAddress, 8, [batch] { return batch; });
}

void retiredTokens(const char* backend, PemmoServer& server, const ServerAccount& user, std::atomic<int>& serial)
{
    std::vector<std::string> from = addresses("127.0.10.", 250);
    const auto more = addresses("127.0.11.", 150);
    from.insert(from.end(), more.begin(), more.end());
    for (const std::size_t count : { 100, 400 }) {
        const auto token = retiredToken(server, serial, true);
        if (!token) {
            std::printf("%-9s the attacker's token could not be made\n", backend);
            return;
        }
        auto swarm = presenting(server.port(), { from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count) }, 4, *token);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::string what = std::to_string(count) + " addresses x 4 connections pipelining a retired token of a revoked sign-in";
        besideAttack(backend, what.c_str(), server, user, serial, [&] { return swarm->stop(); });
    }
    // One retired a moment ago, for longer than its grace.
    const auto token = retiredToken(server, serial, false);
    if (!token)
        return;
    auto swarm = presenting(server.port(), from, 4, *token);
    besideAttack(backend, "400 addresses x 4 connections pipelining a token retired a moment before, for 45 s", server, user, serial,
        [&] {
            std::this_thread::sleep_for(std::chrono::seconds(45) - phase);
            return swarm->stop();
        });
}

// The CPU seconds a process has used so far (user and system).
double cpuSecondsOf(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> values((std::istream_iterator<std::string>(fields)), std::istream_iterator<std::string>());
    if (values.size() < 13)
        return 0;
    return (std::stod(values[11]) + std::stod(values[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Heads of 2,000 one-byte fields from 32 addresses x 8 connections, each opened again
// after its answer; then heads of the same bytes in one field: the server's CPU time for
// each head answered.
void manyFields(const char* backend, PemmoServer& server, const ServerAccount& user, std::atomic<int>& serial)
{
    std::string fields;
    for (int f = 0; f < 2000; ++f)
        fields += "a:b\r\n";
    const std::string oneField = "a:" + std::string(fields.size() - 4, 'b') + "\r\n";
    for (const auto& [what, shape] : { std::pair("2,000 one-byte fields", fields), std::pair("the same bytes in one field", oneField) }) {
        const std::string head = "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n" + shape + "\r\n";
        const double cpuBefore = cpuSecondsOf(server.processId());
        Swarm swarm(server.port(), addresses("127.0.12.", 32), 8, 1, [head] { return head; });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::map<int, int> answers;
        const std::string title = std::string("32 addresses x 8 connections sending heads of ") + what;
        besideAttack(backend, title.c_str(), server, user, serial, [&] { return answers = swarm.stop(); });
        long answered = 0;
        for (const auto& [status, count] : answers)
            answered += status == 0 ? 0 : count;
        std::printf("%-9s   the server's CPU: %.1f s in all, %.1f us a head answered\n", backend,
            cpuSecondsOf(server.processId()) - cpuBefore,
            answered ? 1e6 * (cpuSecondsOf(server.processId()) - cpuBefore) / static_cast<double>(answered) : 0.0);
    }
}

// Ten accounts on ten addresses, each trickling three backups of 8 MiB at 25 kB/s in all
// (each faster than the slowest a body may come), opening again when one is cut or
// refused, beside another user's PATCH of 200 kB every half second.
void trickledBackups(const char* backend, PemmoServer& server, const std::vector<ServerAccount>& senders, const ServerAccount& other)
{
    constexpr int perAccount = 3;
    constexpr std::size_t bodyBytes = 8 << 20;
    const std::string second(25'100 / perAccount, ' ');
    const std::string commit = root + ":commit";
    std::atomic<bool> running = true;
    std::atomic<int> held = 0;
    std::mutex mutex;
    std::map<int, int> answers;
    std::vector<std::thread> threads;
    for (std::size_t a = 0; a < senders.size(); ++a) {
        threads.emplace_back([&, a] {
            const std::string from = "127.0.5." + std::to_string(a + 1);
            const std::string head = "POST " + commit + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + senders[a].idToken
                + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(bodyBytes) + "\r\n\r\n{\"writes\": [";
            std::vector<std::unique_ptr<Socket>> bodies(perAccount);
            std::vector<std::string> received(perAccount);
            while (running) {
                int open = 0;
                for (std::size_t b = 0; b < bodies.size(); ++b) {
                    auto& body = bodies[b];
                    if (body && body->poll(received[b]) && received[b].empty() && body->send(second)) {
                        ++open;
                        continue;
                    }
                    if (body) {
                        const std::lock_guard lock(mutex);
                        ++answers[received[b].rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(received[b].c_str() + 9) : 0];
                    }
                    received[b].clear();
                    body = std::make_unique<Socket>(server.port(), from);
                    body->send(head);
                }
                held += open;
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        });
    }
    std::atomic<int> peak = 0;
    std::atomic<long> samples = 0;
    std::atomic<long> summed = 0;
    std::thread watch([&] {
        while (running) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const int now = held.exchange(0);
            peak = std::max(peak.load(), now);
            summed += now;
            ++samples;
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::string patch = request("PATCH", root + "/users/" + other.uid + "/devices/large", other.idToken, noteBody(200'000));
    const auto replies = pemmo::bench::paced(server.port(), victimAddress, patch, std::chrono::milliseconds(500), 2 * phase);
    running = false;
    for (auto& thread : threads)
        thread.join();
    watch.join();
    std::printf("%-9s ten accounts trickling three 8 MiB backups each at 25 kB/s an account\n"
                "%-9s   PATCH of 200 kB %s; backups being read: %.0f MiB on average, %d MiB at most; "
                "the trickled backups were answered:%s\n",
        backend, backend, replies.summary().c_str(), samples ? 8.0 * static_cast<double>(summed) / static_cast<double>(samples) : 0.0,
        8 * peak.load(), counted(answers).c_str());
}

// Every other descriptor the attacks hold is this program's too.
void allowManyDescriptors()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        (void)setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::optional<std::vector<ServerAccount>> signInAll(const PemmoServer& server, const std::string& name, int count)
{
    std::vector<ServerAccount> accounts;
    for (int i = 0; i < count; ++i) {
        auto account = pemmo::test::signInOnServer(server.baseText(), name + std::to_string(i) + "@example.test");
        if (!account)
            return std::nullopt;
        accounts.push_back(*account);
    }
    return accounts;
}

void measure(const char* backend, const std::string& database, const std::string& only)
{
    std::atomic<int> serial = 0;
    const auto runs = [&only](const char* group) { return only.empty() || only == group; };
    {
        PemmoServer server(database);
        const auto users = server.isRunning() ? signInAll(server, "user", 23) : std::nullopt;
        if (!users) {
            std::printf("%-9s the server did not start or sign-in failed: %s\n", backend, server.errors().c_str());
            return;
        }
        if (runs("reports"))
            reportHeads(backend, server, users->at(0), serial);
        if (runs("tokens"))
            madeUpTokens(backend, server, users->at(0), serial);
        if (runs("heads"))
            heldHeads(backend, server, std::vector<ServerAccount>(users->begin() + 12, users->end()), users->at(0), serial);
        if (runs("retired"))
            retiredTokens(backend, server, users->at(0), serial);
        if (runs("fields"))
            manyFields(backend, server, users->at(0), serial);
        if (runs("trickles"))
            trickledBackups(backend, server, std::vector<ServerAccount>(users->begin() + 2, users->begin() + 12), users->at(1));
    }
    if (!runs("reports"))
        return;
    PemmoServer proxied(database, {}, { "--dev-sign-in", "--trusted-proxy", "127.0.0.2" });
    const auto user = proxied.isRunning() ? pemmo::test::signInOnServer(proxied.baseText(), "ipv6@example.test") : std::nullopt;
    if (!user) {
        std::printf("%-9s the proxied server did not start or sign-in failed: %s\n", backend, proxied.errors().c_str());
        return;
    }
    reportHeadsOverIpv6(backend, proxied, *user, serial);
}

std::uint64_t freeMib(const std::filesystem::path& folder)
{
    struct statvfs disk {};
    return ::statvfs(folder.c_str(), &disk) == 0 ? static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize >> 20 : 0;
}

// Grows `file` until the disk of `folder` has `leftMib` free, or none at all.
void fillUntil(const std::filesystem::path& folder, const std::filesystem::path& file, std::uint64_t leftMib)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const std::string block(1 << 16, 'f');
    while (fd >= 0 && freeMib(folder) > leftMib && ::write(fd, block.data(), block.size()) > 0) { }
    if (fd >= 0)
        ::close(fd);
}

// Five sign-ins, notes and deletes, as a disk state stands: what they were answered.
void tryEssentials(const char* when, PemmoServer& server, const ServerAccount& user, int& nextDocument, std::atomic<int>& serial)
{
    // The server looks at its disk once a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::map<int, int> signIns;
    std::map<int, int> notes;
    std::map<int, int> deletes;
    const std::string device = root + "/users/" + user.uid + "/devices/";
    for (int i = 0; i < 5; ++i) {
        ++signIns[pemmo::test::signInOnServer(server.baseText(), "late" + std::to_string(serial++) + "@example.test") ? 200 : 0];
        Socket note(server.port(), victimAddress);
        note.send(request("PATCH", device + "note", user.idToken, noteBody(1000)));
        ++notes[note.reply(std::chrono::seconds(30))];
        Socket removal(server.port(), victimAddress);
        removal.send(request("DELETE", device + "d" + std::to_string(nextDocument++), user.idToken, ""));
        ++deletes[removal.reply(std::chrono::seconds(30))];
    }
    std::printf("disk      %s (%llu MiB free): sign-ins%s, notes%s, deletes%s\n", when,
        static_cast<unsigned long long>(freeMib(server.dataFolder().toStdString())), counted(signIns).c_str(),
        counted(notes).c_str(), counted(deletes).c_str());
}

void fillDisk(const std::filesystem::path& folder)
{
    std::atomic<int> serial = 0;
    PemmoServer server({}, QString::fromStdString((folder / "data").string()));
    const auto writers = server.isRunning() ? signInAll(server, "filler", 5) : std::nullopt;
    if (!writers) {
        std::printf("disk      the server did not start or sign-in failed: %s\n", server.errors().c_str());
        return;
    }
    std::printf("disk      %llu MiB free at the start\n", static_cast<unsigned long long>(freeMib(folder)));
    std::atomic<bool> running = true;
    std::mutex mutex;
    std::map<int, int> statuses;
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < writers->size(); ++w) {
        threads.emplace_back([&, w] {
            const std::string from = "127.0.6." + std::to_string(w + 1);
            const std::string device = root + "/users/" + writers->at(w).uid + "/devices/";
            for (int n = 0; running; ++n) {
                Socket socket(server.port(), from);
                socket.send(request("PATCH", device + "d" + std::to_string(n), writers->at(w).idToken, noteBody(60'000)));
                const int status = socket.reply(std::chrono::seconds(30));
                {
                    const std::lock_guard lock(mutex);
                    ++statuses[status];
                }
                if (status != 200)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(60));
    running = false;
    for (auto& thread : threads)
        thread.join();
    std::printf("disk      five accounts writing 60 kB documents for %.0f s:%s; %llu MiB free\n",
        std::chrono::duration<double>(Clock::now() - start).count(), counted(statuses).c_str(),
        static_cast<unsigned long long>(freeMib(folder)));
    int nextDocument = 0;
    const ServerAccount& user = writers->front();
    tryEssentials("below the reserve", server, user, nextDocument, serial);
    const std::filesystem::path filler = folder / "filler";
    fillUntil(folder, filler, 32);
    tryEssentials("filled by another program under the floor", server, user, nextDocument, serial);
    fillUntil(folder, filler, 0);
    tryEssentials("filled by another program to the last byte", server, user, nextDocument, serial);
    std::filesystem::remove(filler);
    tryEssentials("with the other program's file gone", server, user, nextDocument, serial);
    const std::string log = server.errors();
    std::printf("disk      the server's log of its disk:\n");
    for (std::size_t at = log.find("the disk of"); at != std::string::npos; at = log.find("the disk of", at + 1))
        std::printf("          %s\n", log.substr(at, log.find('\n', at) - at).c_str());
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    allowManyDescriptors();
    std::string backend;
    std::filesystem::path disk;
    std::string only;
    const std::vector<std::string> groups { "reports", "tokens", "heads", "retired", "fields", "trickles" };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--disk" && i + 1 < argc)
            disk = argv[++i];
        else if (argument == "--only" && i + 1 < argc && std::count(groups.begin(), groups.end(), argv[i + 1]) == 1)
            only = argv[++i];
        else if (argument == "sqlite" || argument == "postgres" || argument == "both")
            backend = argument;
        else {
            std::fprintf(stderr, "usage: bench_server_strangers [sqlite|postgres|both] [--disk DIR] "
                                 "[--only reports|tokens|heads|retired|fields|trickles]\n");
            return 2;
        }
    }
    // Both stores by default; with --disk alone, only the disk.
    if (backend.empty() && disk.empty())
        backend = "both";
    const bool sqlite = backend == "sqlite" || backend == "both";
    const bool postgres = backend == "postgres" || backend == "both";
    // Every server this starts takes reports with this token in place of an account.
    qputenv("PEMMO_SERVER_MARKS_TOKEN", reportsToken);
    std::printf("pemmo-server beside callers not signed in and trickled backups: loopback only, %lld s a phase\n",
        static_cast<long long>(phase.count()));
    if (sqlite)
        measure("sqlite", {}, only);
    if (postgres) {
        if (auto* cluster = pemmo::test::PostgresCluster::shared())
            measure("postgres", cluster->newDatabase(), only);
        else
            std::printf("postgres  skipped: %s\n", pemmo::test::PostgresCluster::skipReason().c_str());
    }
    if (!disk.empty())
        fillDisk(disk);
    return 0;
}

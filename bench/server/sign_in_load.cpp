// A bounded load generator for pemmo-server's sign-in under abuse, over loopback only. A
// signed-in user writes a small document again and again (one PATCH at a time) while:
// - 64 anonymous loops, each from an address of its own, start sign-ins and bring made-up
//   codes back to /oidc/callback, against a provider whose token endpoint takes 300 ms,
//   and against one that never answers (10 s each);
// - 8 loops, each from an address of its own, only start sign-ins, for 90 s;
// - 64 anonymous loops bring made-up codes back for 30 s against the real provider of the
//   tests (see OpenIdProviderProcess), while a person signs in through it again and again.
// It reports the user's PATCH latency (median, 99th percentile), what the anonymous loops
// were answered, and how much the database grew; beside the real provider, the person's
// sign-in times and the lines the server logged. The server is started as the tests start
// it. With the argument "person", only the last.

#include "tests/server/push_stream_client.h"
#include "tests/support/loopback_server.h"
#include "tests/support/openid_provider_process.h"
#include "tests/support/pemmo_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using pemmo::test::LoopbackServer;
using pemmo::test::PemmoServer;
using pemmo::test::ReceivedRequest;
using pemmo::test::ScriptedReply;

constexpr int callbackLoops = 64;
constexpr auto callbackFloodTime = std::chrono::seconds(10);
constexpr int startLoops = 8;
constexpr auto startFloodTime = std::chrono::seconds(90);
constexpr auto besidePersonTime = std::chrono::seconds(30);
const std::string petAsk = "/o/oauth2/v2/auth?client_id=pemmo-desktop&response_type=code&code_challenge_method=S256"
                           "&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Foauthredirect&code_challenge="
    + std::string(43, 'c');

// One answer as a browser sees it.
struct Answer {
    int status = 0;
    std::string location;
    std::string cookie;
    std::string body;
};

std::string headerOf(const std::string& head, const std::string& name)
{
    const auto at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    const auto start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
}

// One request on a connection of its own from `source` (127.x.y.z), read to its end.
Answer exchange(const std::string& source, int port, const std::string& request)
{
    const int fd = pemmo::test::connectFrom(source.c_str(), port);
    Answer answer;
    std::string received;
    if (fd >= 0 && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[8192];
        for (;;) {
            pollfd waiting { fd, POLLIN, 0 };
            if (::poll(&waiting, 1, 30'000) <= 0)
                break;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(got));
            const auto headEnd = received.find("\r\n\r\n");
            if (headEnd == std::string::npos)
                continue;
            const std::string length = headerOf(received.substr(0, headEnd + 2), "Content-Length");
            if (!length.empty() && received.size() >= headEnd + 4 + std::stoul(length))
                break;
        }
    }
    if (fd >= 0)
        ::close(fd);
    const auto headEnd = received.find("\r\n\r\n");
    if (received.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos)
        return answer;
    const std::string head = received.substr(0, headEnd + 2);
    answer.status = std::stoi(received.substr(9, 3));
    answer.location = headerOf(head, "Location");
    const std::string setCookie = headerOf(head, "Set-Cookie");
    answer.cookie = setCookie.substr(0, setCookie.find(';'));
    answer.body = received.substr(headEnd + 4);
    return answer;
}

std::string get(const std::string& target, const std::string& cookie = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        + (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") + "\r\n";
}

// A sign-in started as a browser starts it, up to the redirect to the provider.
Answer startSignIn(const std::string& source, int port)
{
    const Answer page = exchange(source, port, get(petAsk));
    // A server that hands over at once, without a page that names the program.
    if (page.status != 200)
        return page;
    const auto form = pemmo::test::serverFormOf(page.body);
    if (!form)
        return page;
    return exchange(source, port,
        "POST " + petAsk + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " + page.cookie
            + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(form->body.size())
            + "\r\n\r\n" + form->body);
}

// The answers anonymous loops got, by status.
struct Tally {
    std::mutex mutex;
    std::map<int, int> byStatus;
    void add(int status)
    {
        const std::lock_guard lock(mutex);
        ++byStatus[status];
    }
    std::string text()
    {
        const std::lock_guard lock(mutex);
        std::string out;
        for (const auto& [status, count] : byStatus)
            out += (out.empty() ? "" : ", ") + std::to_string(count) + " x " + std::to_string(status);
        return out.empty() ? "none" : out;
    }
};

// The user's PATCHes, one after another, until told to stop; their latencies in ms.
class UserWrites {
public:
    UserWrites(const std::string& base, const pemmo::test::ServerAccount& user)
        : m_thread([this, base, user] {
            httplib::Client client(base);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(30);
            const std::string path = "/v1/" + PemmoServer::documentsRoot() + "/users/" + user.uid + "/devices/d";
            const httplib::Headers headers { { "Authorization", "Bearer " + user.idToken } };
            for (int i = 0; !m_stop; ++i) {
                const std::string body = nlohmann::json { { "fields", { { "n", { { "integerValue", std::to_string(i) } } } } } }.dump();
                const auto sent = Clock::now();
                const auto reply = client.Patch(path, headers, body, "application/json");
                m_latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                if (!reply || reply->status != 200)
                    ++m_failed;
            }
        })
    {
    }
    // Stops and reports: "p50 x ms, p99 y ms (n writes, f failed)".
    std::string finish()
    {
        m_stop = true;
        m_thread.join();
        std::sort(m_latenciesMs.begin(), m_latenciesMs.end());
        const auto at = [&](double q) { return m_latenciesMs.empty() ? 0.0 : m_latenciesMs[static_cast<std::size_t>(q * (m_latenciesMs.size() - 1))]; };
        char text[160];
        std::snprintf(text, sizeof text, "PATCH p50 %7.2f ms  p99 %8.2f ms  max %8.2f ms  (%zu writes, %d failed)", at(0.5),
            at(0.99), m_latenciesMs.empty() ? 0.0 : m_latenciesMs.back(), m_latenciesMs.size(), m_failed);
        return text;
    }

private:
    std::atomic<bool> m_stop = false;
    std::vector<double> m_latenciesMs;
    int m_failed = 0;
    std::thread m_thread;
};

std::string sourceOf(int loop)
{
    return "127.0." + std::to_string(1 + loop / 250) + "." + std::to_string(2 + loop % 250);
}

// The size of the database file, or of its write-ahead log, in bytes.
std::uintmax_t fileBytes(const QString& dataFolder, const char* file)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size((dataFolder + file).toStdString(), ec);
    return ec ? 0 : size;
}

// How much a file grew since `from`, in MB.
double grownMb(std::uintmax_t from, std::uintmax_t now)
{
    return double(now - std::min(from, now)) / 1e6;
}

// A provider of the bench's own: its discovery answers at once, its token endpoint as asked.
void serveAsProvider(LoopbackServer& provider, std::optional<int> tokenDelayMs)
{
    const std::string base = provider.baseUrl().toString().toStdString();
    provider.setScript([base, tokenDelayMs](const ReceivedRequest& request) {
        if (request.path == "/.well-known/openid-configuration")
            return ScriptedReply::json(nlohmann::json { { "issuer", base }, { "authorization_endpoint", base + "/auth" },
                { "token_endpoint", base + "/token" }, { "jwks_uri", base + "/keys" } }
                                           .dump());
        ScriptedReply reply = ScriptedReply::json(R"({"error":"invalid_grant"})", 400);
        if (tokenDelayMs)
            reply.headDelayMs = *tokenDelayMs;
        else
            reply.neverFinishHead = true;
        return reply;
    });
}

void measure(const char* what, std::optional<int> tokenDelayMs, int loops, std::chrono::seconds lasting, bool bringCodesBack)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    std::ofstream(dir.filePath("secret").toStdString()) << "a-secret\n";
    LoopbackServer provider;
    serveAsProvider(provider, tokenDelayMs);
    std::optional<pemmo::test::ServerAccount> user;
    {
        // The user signs in on a server of the same data, whose key signs the same tokens.
        PemmoServer development({}, data);
        user = pemmo::test::signInOnServer(development.baseText(), "user@example.test");
    }
    PemmoServer server({}, data,
        { "--openid-issuer", provider.baseUrl().toString(), "--openid-client-id", "bench", "--openid-client-secret-file",
            dir.filePath("secret") });
    if (!user || !server.isRunning()) {
        std::printf("%-34s the server did not start: %s\n", what, server.errors().c_str());
        return;
    }
    {
        // The quiet figure first: the user alone.
        UserWrites alone(server.baseText(), *user);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        std::printf("%-34s alone:       %s\n", what, alone.finish().c_str());
    }
    const auto fileFrom = fileBytes(data, "/pemmo.db");
    const auto logFrom = fileBytes(data, "/pemmo.db-wal");
    Tally starts;
    Tally callbacks;
    std::atomic<bool> stop = false;
    UserWrites writes(server.baseText(), *user);
    std::vector<std::thread> anonymous;
    for (int loop = 0; loop < loops; ++loop) {
        anonymous.emplace_back([&, source = sourceOf(loop)] {
            while (!stop) {
                const Answer started = startSignIn(source, server.port());
                starts.add(started.status);
                if (!bringCodesBack || started.status != 302)
                    continue;
                const std::string state = QUrlQuery(QUrl(QString::fromStdString(started.location))).queryItemValue("state").toStdString();
                callbacks.add(exchange(source, server.port(), get("/oidc/callback?code=made-up&state=" + state, started.cookie)).status);
            }
        });
    }
    std::this_thread::sleep_for(lasting);
    const std::string written = writes.finish();
    stop = true;
    provider.stop();
    for (auto& thread : anonymous)
        thread.join();
    std::printf("%-34s under load:  %s\n", what, written.c_str());
    // The user's writes alone grow the log up to its checkpoint, a few MB.
    std::printf("%-34s starts: %s; returns: %s; the database file grew %.1f MB, its log %.1f MB\n", what,
        starts.text().c_str(), callbacks.text().c_str(), grownMb(fileFrom, fileBytes(data, "/pemmo.db")),
        grownMb(logFrom, fileBytes(data, "/pemmo.db-wal")));
}


// A person's sign-ins through the provider, one every two seconds (an address starts 20
// in ten minutes) until told to stop: their times in ms and how many failed.
class PersonSignIns {
public:
    PersonSignIns(const std::string& base, const std::string& issuer)
        : m_thread([this, base, issuer] {
            for (auto next = Clock::now(); !m_stop; next += std::chrono::seconds(2)) {
                std::this_thread::sleep_until(next);
                if (m_stop)
                    break;
                const auto started = Clock::now();
                const bool signedIn = pemmo::test::signInThroughOpenId(base, issuer, "jo").has_value();
                m_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
                m_failed += !signedIn;
            }
        })
    {
    }
    // Stops and reports: "p50 x s, p99 y s (n sign-ins, f failed)".
    std::string finish()
    {
        m_stop = true;
        m_thread.join();
        std::sort(m_ms.begin(), m_ms.end());
        const auto at = [&](double q) { return m_ms.empty() ? 0.0 : m_ms[static_cast<std::size_t>(q * (m_ms.size() - 1))] / 1000; };
        char text[160];
        std::snprintf(text, sizeof text, "sign-in p50 %6.2f s  p99 %6.2f s  (%zu sign-ins, %d failed)", at(0.5), at(0.99), m_ms.size(),
            m_failed);
        return text;
    }

private:
    std::atomic<bool> m_stop = false;
    std::vector<double> m_ms;
    int m_failed = 0;
    std::thread m_thread;
};

void measureBesidePerson()
{
    const char* what = "callbacks x64, real provider";
    pemmo::test::OpenIdProviderProcess provider;
    if (!provider.why().empty()) {
        std::printf("%-34s skipped: %s\n", what, provider.why().c_str());
        return;
    }
    QTemporaryDir dir;
    std::ofstream(dir.filePath("secret").toStdString()) << "a-secret\n";
    PemmoServer server({}, dir.filePath("data"),
        { "--openid-issuer", QString::fromStdString(provider.issuer()), "--openid-client-id", "bench",
            "--openid-client-secret-file", dir.filePath("secret") });
    if (!server.isRunning() || !provider.serve("bench", "a-secret", server.baseText() + "/oidc/callback")) {
        std::printf("%-34s the server or provider did not start: %s %s\n", what, server.errors().c_str(), provider.why().c_str());
        return;
    }
    {
        PersonSignIns alone(server.baseText(), provider.issuer());
        std::this_thread::sleep_for(std::chrono::seconds(5));
        std::printf("%-34s alone:       %s\n", what, alone.finish().c_str());
    }
    (void)server.errors();
    Tally starts;
    Tally callbacks;
    std::atomic<bool> stop = false;
    PersonSignIns person(server.baseText(), provider.issuer());
    std::vector<std::thread> anonymous;
    for (int loop = 0; loop < callbackLoops; ++loop) {
        anonymous.emplace_back([&, source = sourceOf(loop)] {
            while (!stop) {
                const Answer started = startSignIn(source, server.port());
                starts.add(started.status);
                if (started.status != 302) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    continue;
                }
                const std::string state = QUrlQuery(QUrl(QString::fromStdString(started.location))).queryItemValue("state").toStdString();
                callbacks.add(exchange(source, server.port(), get("/oidc/callback?code=made-up&state=" + state, started.cookie)).status);
            }
        });
    }
    std::this_thread::sleep_for(besidePersonTime);
    const std::string signedIn = person.finish();
    stop = true;
    for (auto& thread : anonymous)
        thread.join();
    const std::string log = server.errors();
    std::printf("%-34s under load:  %s\n", what, signedIn.c_str());
    std::printf("%-34s starts: %s; returns: %s; %lld log lines in %lld s\n", what, starts.text().c_str(), callbacks.text().c_str(),
        static_cast<long long>(std::count(log.begin(), log.end(), '\n')), static_cast<long long>(besidePersonTime.count()));
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    // "person": only the loops beside a person signing in through the real provider.
    const bool personOnly = argc > 1 && std::string(argv[1]) == "person";
    std::printf("pemmo-server sign-in under abuse, SQLite, loopback only (PATCH: one signed-in user, one at a time)\n");
    if (!personOnly) {
        measure("callbacks x64, token 300 ms", 300, callbackLoops, callbackFloodTime, true);
        measure("callbacks x64, token never answers", std::nullopt, callbackLoops, callbackFloodTime, true);
        measure("sign-in starts x8, 90 s", 300, startLoops, startFloodTime, false);
    }
    measureBesidePerson();
    return 0;
}

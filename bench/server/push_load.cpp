// A bounded load generator for pemmo-server's push streams, over loopback only: it
// holds 10,000 streams open in one server process (2,000 users with 5 streams each),
// then sends notes at 500 a second for 10 s (each note an inbox write and a nudge, as
// the program sends them) and measures how long each note takes from its send to
// every stream of its receiver. It reports the open streams, the server's memory and
// the latency percentiles, then stops. Arguments: streams, notes per second, seconds.

#include "tests/support/pemmo_server.h"

#include <boost/asio.hpp>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;
using pemmo::test::PemmoServer;
using pemmo::test::ServerAccount;

// Also the lowest stream count main accepts, which keeps the number of users at one or more, so
// that the sums taken modulo `users` never divide by zero.
constexpr int streamsPerUser = 5;
// Must stay below the 256 connections the server takes from one address.
constexpr int streamsPerSource = 200;
// At 500 notes a second each thread has a note every 16/500 s = 32 ms, and must have both its
// requests answered within that time to keep to the schedule.
constexpr int senderThreads = 16;
// Bounds the wait in main, since a stream whose reply head never comes is counted neither as open
// nor as failed.
constexpr auto openLimit = std::chrono::seconds(60);
constexpr auto drainWait = std::chrono::seconds(5);

// The send times of one user's notes, in sending order. Sender threads append while the user's
// streams read by index on the loop thread, so both hold the mutex. Entries are never removed, as
// each stream keeps its own place in the list.
struct Receiver {
    std::mutex mutex;
    std::vector<Clock::time_point> sentAt;
};

// The mutex guards the latencies alone; the two counts are atomic, so main can poll them while the
// streams raise them.
struct Totals {
    std::mutex mutex;
    std::vector<double> latenciesMs;
    std::atomic<int> open = 0;
    std::atomic<int> failed = 0;
};

// One push stream: connects, asks, then reads; every "event: inbox" it sees is matched
// with the receiver's next note not yet seen on this stream.
class Stream : public std::enable_shared_from_this<Stream> {
public:
    // The receiver and the totals are held by reference and must outlive the stream's handlers.
    Stream(asio::io_context& io, asio::ip::address source, tcp::endpoint server, std::string request, Receiver& receiver,
        Totals& totals)
        : m_socket(io)
        , m_source(source)
        , m_server(server)
        , m_request(std::move(request))
        , m_receiver(receiver)
        , m_totals(totals)
    {
    }

    // The stream must already be owned by a shared_ptr, since the handlers keep it alive through
    // shared_from_this(). An error in any step up to the written request counts the stream as
    // failed and ends it there.
    void start()
    {
        boost::system::error_code ec;
        m_socket.open(tcp::v4(), ec);
        // Binding before the connect fixes the address the server sees; port 0 leaves the port to
        // the system.
        if (!ec)
            m_socket.bind(tcp::endpoint(m_source, 0), ec);
        if (ec) {
            ++m_totals.failed;
            return;
        }
        m_socket.async_connect(m_server, [self = shared_from_this()](const boost::system::error_code& ec) {
            if (ec) {
                ++self->m_totals.failed;
                return;
            }
            asio::async_write(self->m_socket, asio::buffer(self->m_request),
                [self](const boost::system::error_code& ec, std::size_t) {
                    if (ec)
                        ++self->m_totals.failed;
                    else
                        self->read();
                });
        });
    }

    // Closing cancels the read in flight, whose handler then gets an error and does not read
    // again. Main posts this to the loop thread, because a socket must not be closed on one thread
    // while another uses it.
    void stop()
    {
        boost::system::error_code ignored;
        m_socket.close(ignored);
    }

private:
    // One read is in flight at a time and the handlers run on one thread, so the buffer and the
    // carry need no lock. An error, the server's close included, ends the chain.
    void read()
    {
        m_socket.async_read_some(asio::buffer(m_buffer), [self = shared_from_this()](const boost::system::error_code& ec, std::size_t got) {
            if (ec)
                return;
            self->take(std::string_view(self->m_buffer.data(), got));
            self->read();
        });
    }

    // The events are matched by order, not by content: with three send times recorded and m_seen
    // at 2, the next event is timed against the third. This relies on pushes arriving in the order
    // the notes were recorded.
    void take(std::string_view text)
    {
        m_carry.append(text);
        if (!m_isOpen && m_carry.find("\r\n\r\n") != std::string::npos) {
            m_isOpen = m_carry.rfind("HTTP/1.1 200", 0) == 0;
            if (m_isOpen)
                ++m_totals.open;
            else
                ++m_totals.failed;
        }
        std::size_t at = 0;
        while ((at = m_carry.find("event: inbox", at)) != std::string::npos) {
            // Taken before the locks, so that waiting for them does not add to the latency.
            const auto now = Clock::now();
            const std::lock_guard lock(m_receiver.mutex);
            // An event beyond the notes recorded so far has no send time and is left out.
            if (m_seen < m_receiver.sentAt.size()) {
                const double ms = std::chrono::duration<double, std::milli>(now - m_receiver.sentAt[m_seen++]).count();
                // The receiver's lock is still held here; no other code takes the two in the
                // opposite order, which would risk a deadlock.
                const std::lock_guard totalsLock(m_totals.mutex);
                m_totals.latenciesMs.push_back(ms);
            }
            // The length of "event: inbox", so that the search goes on behind this match.
            at += 12;
        }
        // Keep only a tail that may hold the start of a line cut by the read.
        m_carry.erase(0, m_carry.size() > 16 ? m_carry.size() - 16 : 0);
    }

    tcp::socket m_socket;
    asio::ip::address m_source;
    tcp::endpoint m_server;
    // Kept in the stream because async_write reads from it until its handler runs.
    std::string m_request;
    Receiver& m_receiver;
    Totals& m_totals;
    std::array<char, 512> m_buffer {};
    std::string m_carry;
    bool m_isOpen = false;
    // The index in sentAt of the next note this stream expects. Each stream has its own, so one
    // note gives a latency for each of its receiver's five streams.
    std::size_t m_seen = 0;
};

// Each stream takes a descriptor in this process, often more than the soft limit allows. Raising
// it to the hard limit needs no privilege. Child processes started later inherit the limit, so the
// call belongs before the server's start.
void allowManyDescriptors()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        (void)setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Returns the rest of the VmRSS line with its leading blanks and its unit, which is why the
// callers print it straight after a colon.
std::string residentMemory(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return line.substr(6);
    }
    return " unknown";
}

// Eight threads draw numbers from one counter, so each account is signed in once and written to a
// slot of its own, without a lock. One failure makes the others stop at their next number, and the
// result is then empty.
std::vector<ServerAccount> signInMany(const std::string& base, int count)
{
    std::vector<ServerAccount> accounts(static_cast<std::size_t>(count));
    std::atomic<int> next = 0;
    std::atomic<bool> failed = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < count && !failed; i = next++) {
                auto account = pemmo::test::signInOnServer(base, "push" + std::to_string(i) + "@example.test");
                if (!account)
                    failed = true;
                else
                    accounts[static_cast<std::size_t>(i)] = *account;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    return failed ? std::vector<ServerAccount> {} : accounts;
}

// A missing argument gives the fallback. Text that is no number reads as 0 and is raised to `low`:
// "abc" as the rate gives 1.
int argument(int argc, char** argv, int index, int fallback, int low, int high)
{
    if (argc <= index)
        return fallback;
    return std::clamp(std::atoi(argv[index]), low, high);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A write to a connection the server has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    allowManyDescriptors();
    const int streams = argument(argc, argv, 1, 10'000, streamsPerUser, 30'000);
    const int rate = argument(argc, argv, 2, 500, 1, 5'000);
    const int seconds = argument(argc, argv, 3, 10, 1, 60);
    const int users = streams / streamsPerUser;
    // At most 5,000 x 60 = 300,000, and five times that in `expected`, so an int holds both.
    const int notes = rate * seconds;
    std::printf("push load: %d streams (%d users x %d), %d notes/s for %d s, loopback only\n", streams, users,
        streamsPerUser, rate, seconds);

    // Every user signs in from this computer's one address, far more often than people behind one do.
    PemmoServer server({}, {}, { "--dev-sign-in", "--limit", "address-writes=1000000" });
    if (!server.isRunning()) {
        std::printf("the server did not start: %s\n", server.errors().c_str());
        return 1;
    }
    const auto signInStart = Clock::now();
    const auto accounts = signInMany(server.baseText(), users);
    if (accounts.empty()) {
        std::printf("sign-in failed\n");
        return 1;
    }
    std::printf("signed in %d users in %.1f s\n", users, std::chrono::duration<double>(Clock::now() - signInStart).count());

    asio::io_context io;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port()));
    // Sized once and never grown: the streams hold references into it, and a Receiver cannot be
    // moved because of its mutex.
    std::vector<Receiver> receivers(static_cast<std::size_t>(users));
    Totals totals;
    std::vector<std::shared_ptr<Stream>> open;
    for (int u = 0; u < users; ++u) {
        const std::string request = "GET /v1/push/live HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
            + accounts[static_cast<std::size_t>(u)].idToken + "\r\n\r\n";
        for (int s = 0; s < streamsPerUser; ++s) {
            // The server takes at most 256 connections from one address, as from one
            // computer: the streams come from many loopback addresses, as from many people.
            const int index = u * streamsPerUser + s;
            const auto source = asio::ip::make_address_v4("127.0.1." + std::to_string(1 + index / streamsPerSource));
            open.push_back(std::make_shared<Stream>(io, source, endpoint, request, receivers[static_cast<std::size_t>(u)], totals));
            open.back()->start();
        }
    }
    // The one thread that runs the handlers. The work guard keeps run() from returning when no
    // stream has anything pending.
    std::thread loop([&io] {
        auto guard = asio::make_work_guard(io);
        io.run();
    });
    const auto openStart = Clock::now();
    while (totals.open + totals.failed < streams && Clock::now() - openStart < openLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::printf("open streams: %d (failed %d) in %.1f s; server memory:%s\n", totals.open.load(), totals.failed.load(),
        std::chrono::duration<double>(Clock::now() - openStart).count(), residentMemory(server.processId()).c_str());

    // Note k goes to user k from the user k/users + 1 after it, both taken round the
    // users, at its own moment of the schedule: a receiver gets a note every users/rate
    // seconds, each round from another stranger, since one stranger has few notes waiting.
    const std::string root = "/v1/" + PemmoServer::documentsRoot();
    // Slightly ahead, so that the sender threads are up before note 0 is due.
    const auto start = Clock::now() + std::chrono::milliseconds(100);
    std::atomic<int> sendFailures = 0;
    std::vector<std::thread> senders;
    for (int t = 0; t < senderThreads; ++t) {
        senders.emplace_back([&, t] {
            httplib::Client client(server.baseText());
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(10);
            for (int k = t; k < notes; k += senderThreads) {
                // Note 5 at 500 a second is due 10,000 µs after the start. The product needs 64
                // bits, as an int overflows from k = 2,148 on. A thread that is late does not
                // sleep and so catches up.
                std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<std::int64_t>(k) * 1'000'000 / rate));
                const auto& to = accounts[static_cast<std::size_t>(k % users)];
                // With 2,000 users, user 0 gets note 0 from user 1 and note 2,000 from user 2.
                const auto& from = accounts[static_cast<std::size_t>((k + k / users + 1) % users)];
                const httplib::Headers headers { { "Authorization", "Bearer " + from.idToken } };
                Receiver& receiver = receivers[static_cast<std::size_t>(k % users)];
                {
                    // Recorded before the request goes out, so that the time is there when the
                    // push arrives. The lock is released before the requests, or the loop thread
                    // would wait on the network in take().
                    const std::lock_guard lock(receiver.mutex);
                    receiver.sentAt.push_back(Clock::now());
                }
                const json note { { "fields", { { "from", { { "stringValue", from.uid } } }, { "kind", { { "stringValue", "hello" } } },
                                                 { "at", { { "integerValue", std::to_string(k) } } } } } };
                const auto written = client.Post(root + "/users/" + to.uid + "/inbox", headers, note.dump(), "application/json");
                const auto nudged = client.Post("/v1/push/nudge", headers, json { { "to", to.uid } }.dump(), "application/json");
                // A result without a response must not be dereferenced, so that is tested first. A
                // note counts as one failure even when both requests fail.
                if (!written || written->status != 200 || !nudged || nudged->status != 200)
                    ++sendFailures;
            }
        });
    }
    for (auto& sender : senders)
        sender.join();
    const double sendSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const int expected = notes * streamsPerUser;
    const auto drainStart = Clock::now();
    // Ends early once every expected push is in. The lock is dropped before each sleep, so that
    // the loop thread can add latencies meanwhile.
    while (Clock::now() - drainStart < drainWait) {
        {
            const std::lock_guard lock(totals.mutex);
            if (static_cast<int>(totals.latenciesMs.size()) >= expected)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("server memory after the notes:%s\n", residentMemory(server.processId()).c_str());
    for (auto& stream : open)
        asio::post(io, [stream] { stream->stop(); });
    // Needed before the join: the work guard would otherwise keep run() going.
    io.stop();
    loop.join();

    std::vector<double> latencies;
    {
        const std::lock_guard lock(totals.mutex);
        latencies = totals.latenciesMs;
    }
    std::sort(latencies.begin(), latencies.end());
    // The rank is cut to a whole index: of 25,000 latencies, p99 is the one at 24,749.
    const auto at = [&](double q) { return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(q * (latencies.size() - 1))]; };
    // Pushes that never came are in no percentile; they show only as the gap between the last two
    // numbers.
    std::printf("sent %d notes in %.1f s (%.0f/s, %d failed); pushes seen %zu of %d\n", notes, sendSeconds,
        notes / sendSeconds, sendFailures.load(), latencies.size(), expected);
    std::printf("note to stream: p50 %.1f ms   p90 %.1f ms   p99 %.1f ms   max %.1f ms\n", at(0.50), at(0.90), at(0.99),
        latencies.empty() ? 0.0 : latencies.back());
    return 0;
}

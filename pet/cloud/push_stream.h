#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pemmo {

class HttpStream;

// How long the push stream waits and listens, in milliseconds; tests shorten them.
struct PushTiming {
    std::int64_t firstWaitMs = 5'000;
    std::int64_t longestWaitMs = 120'000;
    int headLimitMs = 30'000;
    int quietLimitMs = 90'000;

    bool operator==(const PushTiming&) const = default;
};

// The wait before the next connection of the push stream: 5 s after a stream that was
// open, otherwise the last wait doubled, at most 120 s.
[[nodiscard]] std::int64_t nextPushWaitMs(std::int64_t lastWaitMs, bool wasOpen, const PushTiming& timing = {});

// The backend's push stream of the signed-in user, kept open from start() to stop():
// it asks again after every end or failure, with growing waits. It says `opened` when
// a stream opens and `inboxNews` for every read that holds an "event: inbox" line (a
// check under way takes no other). A stream quiet for longer than three keep-alive
// intervals counts as lost (a connection cut without a word, as after a suspend, would
// otherwise hold it for ever); one that brings more than a pet could use is dropped, and
// asked again after a growing wait as after a failure.
class PushStream : public QObject {
    Q_OBJECT
public:
    using TokenDone = std::function<void(const std::optional<std::string>& token)>;
    // Fetches the identity token; nothing when there is none.
    using TokenSource = std::function<void(TokenDone done)>;

    // What a stream may bring in a minute: a keep-alive every half minute and an inbox
    // line for each nudge the backend lets friends send, many times over.
    static constexpr std::int64_t mostBytesPerMinute = 64 * 1024;

    PushStream(QUrl backend, TokenSource token, PushTiming timing = {}, QObject* parent = nullptr);
    ~PushStream() override;

    void start();
    void stop();
    bool isRunning() const { return m_running; }
    // Whether a stream is open now.
    bool isOpen() const { return m_open; }

signals:
    void opened();
    void inboxNews();

private:
    void connectOnce();
    void ended(std::uint64_t run, bool wasOpen);
    void takeLines(std::uint64_t run, const QByteArray& bytes);
    // Whether the stream brought more than it may, with these bytes.
    bool overflows(qsizetype bytes);
    // Ends the stream as lost, as a reply cut off would.
    void lose();

    QUrl m_backend;
    TokenSource m_token;
    PushTiming m_timing;
    std::unique_ptr<HttpStream> m_stream;
    QTimer m_wait;
    QTimer m_quiet;
    QTimer m_head;
    QByteArray m_partial;
    // The minute the stream's bytes are counted in, and the bytes so far.
    QElapsedTimer m_minute;
    std::int64_t m_minuteBytes = 0;
    std::int64_t m_waitMs = 0;
    // Each start makes a new run; what an older run's reply says is ignored.
    std::uint64_t m_run = 0;
    bool m_running = false;
    bool m_open = false;
};

}

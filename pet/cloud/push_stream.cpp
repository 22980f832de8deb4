/*
 * Keeps one long HTTP stream open and turns its lines into signals. connectOnce() fetches a token
 * and opens the stream, and failures and ends lead to ended(), which sets the timer that calls
 * connectOnce() again. The run number ties these asynchronous steps together: stop() raises it, so
 * callbacks from before compare unequal and return. Three single-shot timers cover the wait
 * between attempts, the wait for the reply's head and the silence on an open stream.
 */
#include "pet/cloud/push_stream.h"

#include "pet/services/service_addresses.h"
#include "toolkit/http_request.h"

#include <QPointer>
#include <algorithm>

namespace pemmo {

namespace {

constexpr std::int64_t maxLineBytes = 4096;
constexpr std::int64_t minuteMs = 60'000;

}

// With the default timing, failures in a row wait 5, 10, 20, 40, 80 and then 120 s each time. The
// lower bound keeps a last wait of 0 from doubling to 0 for ever.
std::int64_t nextPushWaitMs(std::int64_t lastWaitMs, bool wasOpen, const PushTiming& timing)
{
    if (wasOpen)
        return timing.firstWaitMs;
    return std::min(timing.longestWaitMs, std::max(timing.firstWaitMs, lastWaitMs * 2));
}

PushStream::PushStream(QUrl backend, TokenSource token, PushTiming timing, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_token(std::move(token))
    , m_timing(timing)
    , m_waitMs(timing.firstWaitMs)
{
    m_wait.setSingleShot(true);
    m_quiet.setSingleShot(true);
    m_head.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &PushStream::connectOnce);
    connect(&m_quiet, &QTimer::timeout, this, &PushStream::lose);
    connect(&m_head, &QTimer::timeout, this, &PushStream::lose);
}

PushStream::~PushStream()
{
    stop();
}

void PushStream::start()
{
    // A second start() drops the current stream and begins afresh, with the wait back at its first
    // value.
    stop();
    if (m_backend.isEmpty()) {
        qInfo("push: no backend is set; friends' notes come with the inbox check alone");
        return;
    }
    m_running = true;
    m_waitMs = m_timing.firstWaitMs;
    connectOnce();
}

void PushStream::stop()
{
    // Raised first, so a token or reply still on its way belongs to an older run.
    ++m_run;
    m_running = false;
    m_open = false;
    m_wait.stop();
    m_quiet.stop();
    m_head.stop();
    m_stream.reset();
}

void PushStream::lose()
{
    if (!m_stream)
        return;
    m_stream.reset();
    ended(m_run, m_open);
}

void PushStream::connectOnce()
{
    if (!m_running)
        return;
    const std::uint64_t run = m_run;
    QPointer<PushStream> self(this);
    m_token([self, run](const std::optional<std::string>& token) {
        // The token may arrive after a stop or a restart; going on then would open a stream nobody
        // asked for.
        if (!self || self->m_run != run || !self->m_running)
            return;
        if (!token) {
            self->ended(run, false);
            return;
        }
        HttpRequest request;
        request.url = serviceUrl(self->m_backend, QStringLiteral("/v1/push/live"));
        request.headers = { { "Authorization", "Bearer " + QByteArray::fromStdString(*token) }, { "Accept", "text/event-stream" } };
        // Half a line left from the last stream must not be joined to the first bytes of this one.
        self->m_partial.clear();
        self->m_minuteBytes = 0;
        self->m_minute.start();
        self->m_head.start(self->m_timing.headLimitMs);
        HttpStreamCalls calls;
        calls.head = [self, run](int status) {
            if (!self || self->m_run != run || self->m_open)
                return;
            // Another status's body is no stream of ours, and is not read: a server may
            // send it without end.
            if (status != 200) {
                qInfo("push: the backend answered %d; asked again later", status);
                self->lose();
                return;
            }
            // From here the quiet timer takes over from the head timer, and each read that is
            // taken starts it again.
            self->m_head.stop();
            self->m_open = true;
            self->m_quiet.start(self->m_timing.quietLimitMs);
            emit self->opened();
        };
        calls.body = [self, run](const QByteArray& bytes) {
            if (self)
                self->takeLines(run, bytes);
        };
        calls.ended = [self, run] {
            if (!self || self->m_run != run)
                return;
            self->m_stream.reset();
            self->ended(run, self->m_open);
        };
        self->m_stream = openHttpStream(request, std::move(calls));
        if (!self->m_stream)
            self->ended(run, false);
    });
}

void PushStream::takeLines(std::uint64_t run, const QByteArray& bytes)
{
    if (m_run != run || !m_stream || !m_open)
        return;
    if (overflows(bytes.size())) {
        qInfo("push: the stream brought more than %lld bytes in a minute; dropped it",
            static_cast<long long>(mostBytesPerMinute));
        m_stream.reset();
        // Passed as not open, though it was, so the wait keeps growing instead of falling back to
        // the first value.
        ended(run, false);
        return;
    }
    m_quiet.start(m_timing.quietLimitMs);
    m_partial += bytes;
    bool isNews = false;
    qsizetype lineStart = 0;
    // A read may end in the middle of a line: "event: in" stays in m_partial until "box" and its
    // newline come. Several inbox lines in one read give one signal, and trimming removes the "\r"
    // of a CRLF ending.
    for (qsizetype newline = 0; (newline = m_partial.indexOf('\n', lineStart)) >= 0; lineStart = newline + 1)
        isNews = isNews || QByteArrayView(m_partial).sliced(lineStart, newline - lineStart).trimmed() == "event: inbox";
    m_partial.remove(0, lineStart);
    // A line without end this long is no line of ours.
    if (m_partial.size() > maxLineBytes)
        m_partial.clear();
    if (isNews)
        emit inboxNews();
}

// Counts in fixed windows, not a sliding one: the first bytes after a full minute open a new
// count. Exactly mostBytesPerMinute still passes.
bool PushStream::overflows(qsizetype bytes)
{
    if (m_minute.hasExpired(minuteMs)) {
        m_minute.start();
        m_minuteBytes = 0;
    }
    m_minuteBytes += bytes;
    return m_minuteBytes > mostBytesPerMinute;
}

void PushStream::ended(std::uint64_t run, bool wasOpen)
{
    if (m_run != run || !m_running)
        return;
    m_open = false;
    m_quiet.stop();
    m_head.stop();
    if (wasOpen)
        m_waitMs = m_timing.firstWaitMs;
    // The timer gets the current wait, and the doubled one is kept for the next end. After an open
    // stream that is 5 s now and 10 s if the next attempt fails.
    m_wait.start(static_cast<int>(m_waitMs));
    m_waitMs = nextPushWaitMs(m_waitMs, false, m_timing);
}

}

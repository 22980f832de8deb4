#include "pet/cloud/push_stream.h"

#include "pet/services/service_addresses.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace pemmo {

namespace {

constexpr std::int64_t maxLineBytes = 4096;

}

std::int64_t nextPushWaitMs(std::int64_t lastWaitMs, bool wasOpen)
{
    if (wasOpen)
        return PushStream::firstWaitMs;
    return std::min(PushStream::longestWaitMs, std::max(PushStream::firstWaitMs, lastWaitMs * 2));
}

PushStream::PushStream(QUrl backend, TokenSource token, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_token(std::move(token))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    m_wait.setSingleShot(true);
    m_quiet.setSingleShot(true);
    m_head.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &PushStream::connectOnce);
    const auto lose = [this] {
        if (m_reply)
            m_reply->abort();
    };
    connect(&m_quiet, &QTimer::timeout, this, lose);
    connect(&m_head, &QTimer::timeout, this, lose);
}

PushStream::~PushStream()
{
    stop();
}

void PushStream::start()
{
    stop();
    if (m_backend.isEmpty()) {
        qInfo("push: no backend is set; friends' notes come with the inbox check alone");
        return;
    }
    m_running = true;
    m_waitMs = firstWaitMs;
    connectOnce();
}

void PushStream::stop()
{
    ++m_run;
    m_running = false;
    m_open = false;
    m_wait.stop();
    m_quiet.stop();
    m_head.stop();
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void PushStream::connectOnce()
{
    if (!m_running)
        return;
    const std::uint64_t run = m_run;
    QPointer<PushStream> self(this);
    m_token([self, run](const std::optional<std::string>& token) {
        if (!self || self->m_run != run || !self->m_running)
            return;
        if (!token) {
            self->ended(run, false);
            return;
        }
        QNetworkRequest request(serviceUrl(self->m_backend, QStringLiteral("/v1/push/live")));
        request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(*token));
        request.setRawHeader("Accept", "text/event-stream");
        request.setTransferTimeout(0);
        self->m_partial.clear();
        QNetworkReply* reply = self->m_network->get(request);
        self->m_reply = reply;
        self->m_head.start(headLimitMs);
        connect(reply, &QNetworkReply::metaDataChanged, self.data(), [self, run, reply] {
            if (self->m_run != run || self->m_open)
                return;
            // Another status ends with its reply (or with the head's time limit).
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                return;
            self->m_head.stop();
            self->m_open = true;
            self->m_quiet.start(quietLimitMs);
            emit self->opened();
        });
        connect(reply, &QNetworkReply::readyRead, self.data(), [self, run] { self->takeLines(run); });
        connect(reply, &QNetworkReply::finished, self.data(), [self, run, reply] {
            reply->deleteLater();
            if (self->m_run != run)
                return;
            self->m_reply = nullptr;
            self->ended(run, self->m_open);
        });
    });
}

void PushStream::takeLines(std::uint64_t run)
{
    if (m_run != run || !m_reply || !m_open)
        return;
    m_quiet.start(quietLimitMs);
    m_partial += m_reply->readAll();
    qsizetype newline = 0;
    while ((newline = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(newline).trimmed();
        m_partial.remove(0, newline + 1);
        if (line == "event: inbox")
            emit inboxNews();
        if (m_run != run)
            return;
    }
    // A line without end this long is no line of ours.
    if (m_partial.size() > maxLineBytes)
        m_partial.clear();
}

void PushStream::ended(std::uint64_t run, bool wasOpen)
{
    if (m_run != run || !m_running)
        return;
    m_open = false;
    m_quiet.stop();
    m_head.stop();
    if (wasOpen)
        m_waitMs = firstWaitMs;
    m_wait.start(static_cast<int>(m_waitMs));
    m_waitMs = nextPushWaitMs(m_waitMs, false);
}

}

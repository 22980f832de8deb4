#include "toolkit/http_request.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace pemmo {

namespace {

// What one exchange keeps between its signals.
struct Exchange {
    HttpDone done;
    QPointer<QObject> owner;
    QPointer<QNetworkReply> reply;
    bool isOver = false;
    bool isHeadIn = false;
    bool isConnected = false; // the request is going out, or is out
};

void finish(const std::shared_ptr<Exchange>& exchange, Result<HttpReply> outcome)
{
    if (exchange->isOver)
        return;
    exchange->isOver = true;
    if (exchange->reply) {
        QObject::disconnect(exchange->reply, nullptr, nullptr, nullptr);
        exchange->reply->abort();
    }
    // The owner holds the manager, the reply and the timers; it cannot go inside
    // one of their own signals.
    if (exchange->owner)
        exchange->owner->deleteLater();
    const HttpDone done = std::move(exchange->done);
    if (done)
        done(std::move(outcome));
}

QNetworkRequest::RedirectPolicy redirectPolicyOf(Redirects redirects)
{
    switch (redirects) {
    case Redirects::follow:
        return QNetworkRequest::NoLessSafeRedirectPolicy;
    case Redirects::sameHost:
        return QNetworkRequest::SameOriginRedirectPolicy;
    case Redirects::answer:
        return QNetworkRequest::ManualRedirectPolicy;
    }
    return QNetworkRequest::ManualRedirectPolicy;
}

// What a stream holds unread at most: the network takes no more from the sender until
// the caller has read it, so a sender faster than the caller is held back rather than
// kept in the memory.
constexpr qint64 streamBufferBytes = 16 * 1024;

// The request on its way. The custom form neither reports when the request has gone out
// nor heeds a bounded read buffer, so the common verbs take their own calls.
QNetworkReply* send(QNetworkAccessManager& manager, const QNetworkRequest& outgoing, const HttpRequest& request)
{
    if (request.method == "GET")
        return manager.get(outgoing);
    if (request.method == "POST")
        return manager.post(outgoing, request.body);
    if (request.method == "PUT")
        return manager.put(outgoing, request.body);
    return manager.sendCustomRequest(outgoing, request.method, request.body);
}

void startTimer(QObject* owner, int ms, std::function<void()> onTimeout)
{
    if (ms <= 0)
        return;
    QTimer::singleShot(ms, owner, std::move(onTimeout));
}

}

// What the pet's HTTP needs of Qt's network library, which a pet that reaches no web
// service then never loads (toolkit/http_request.h).
void sendOverNetwork(HttpRequest request, QObject* context, HttpDone done)
{
    auto* owner = new QObject(context);
    auto exchange = std::make_shared<Exchange>();
    exchange->done = std::move(done);
    exchange->owner = owner;

    if (!request.url.isValid() || request.url.isRelative()
        || (request.url.scheme() != QLatin1String("http") && request.url.scheme() != QLatin1String("https"))) {
        // Reported later like every other outcome, never inside the caller.
        QTimer::singleShot(0, owner, [exchange] {
            finish(exchange, Result<HttpReply>::failed("badUrl", "not an http(s) address"));
        });
        return;
    }

    auto* manager = new QNetworkAccessManager(owner);
    QNetworkRequest outgoing(request.url);
    for (const auto& [name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, redirectPolicyOf(request.redirects));
    QNetworkReply* reply = send(*manager, outgoing, request);
    exchange->reply = reply;
    // Qt's network thread reads a fast endless body for as long as bytes keep coming and
    // only then hands them over, so the check below would never run: a bounded buffer
    // makes it stop reading at the limit.
    if (request.limits.maxBodyBytes > 0)
        reply->setReadBufferSize(request.limits.maxBodyBytes + 1);
    const HttpLimits limits = request.limits;

    QObject::connect(reply, &QNetworkReply::requestSent, owner, [exchange] { exchange->isConnected = true; });
    // A large body still going out is connected, however long it takes.
    QObject::connect(reply, &QNetworkReply::uploadProgress, owner, [exchange](qint64 bytesSent, qint64) {
        if (bytesSent > 0)
            exchange->isConnected = true;
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, owner, [exchange, owner, limits] {
        if (exchange->isHeadIn)
            return;
        exchange->isHeadIn = true;
        startTimer(owner, limits.bodyMs, [exchange] {
            finish(exchange, Result<HttpReply>::failed("timeout", "the reply's body took too long"));
        });
    });
    QObject::connect(reply, &QNetworkReply::readyRead, owner, [exchange, reply, limits] {
        if (limits.maxBodyBytes > 0 && reply->bytesAvailable() > limits.maxBodyBytes)
            finish(exchange, Result<HttpReply>::failed("tooLarge", "the reply's body is too large"));
    });
    QObject::connect(reply, &QNetworkReply::finished, owner, [exchange, reply, limits] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            const bool unreachable = reply->error() == QNetworkReply::ConnectionRefusedError
                || reply->error() == QNetworkReply::HostNotFoundError;
            finish(exchange,
                Result<HttpReply>::failed(unreachable ? "unreachable" : "network", reply->errorString().toStdString()));
            return;
        }
        HttpReply out;
        out.status = status.toInt();
        out.contentType = reply->rawHeader("Content-Type");
        out.body = reply->readAll();
        if (limits.maxBodyBytes > 0 && out.body.size() > limits.maxBodyBytes) {
            finish(exchange, Result<HttpReply>::failed("tooLarge", "the reply's body is too large"));
            return;
        }
        finish(exchange, std::move(out));
    });

    startTimer(owner, limits.connectMs, [exchange] {
        if (!exchange->isConnected && !exchange->isHeadIn)
            finish(exchange, Result<HttpReply>::failed("unreachable", "could not connect in time"));
    });
    startTimer(owner, limits.headMs, [exchange] {
        if (!exchange->isHeadIn)
            finish(exchange, Result<HttpReply>::failed("timeout", "the reply's head took too long"));
    });
}

// A reply read as it comes, on a manager of its own; both go later, so that the stream
// may be dropped inside one of its own calls.
class NetworkStream final : public HttpStream {
public:
    NetworkStream(const HttpRequest& request, HttpStreamCalls calls)
        : m_owner(new QObject)
    {
        auto* manager = new QNetworkAccessManager(m_owner);
        QNetworkRequest outgoing(request.url);
        for (const auto& [name, value] : request.headers)
            outgoing.setRawHeader(name, value);
        // The stream stays open for as long as the server keeps it.
        outgoing.setTransferTimeout(0);
        QNetworkReply* reply = send(*manager, outgoing, request);
        reply->setReadBufferSize(streamBufferBytes);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, m_owner, [reply, head = std::move(calls.head)] {
            if (head)
                head(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        });
        QObject::connect(reply, &QNetworkReply::readyRead, m_owner, [reply, body = std::move(calls.body)] {
            const QByteArray bytes = reply->readAll();
            if (body)
                body(bytes);
        });
        QObject::connect(reply, &QNetworkReply::finished, m_owner, [ended = std::move(calls.ended)] {
            if (ended)
                ended();
        });
    }

    ~NetworkStream() override
    {
        // The reply's calls end here, before its abort could make one; the reply and its
        // manager go once their signal is over.
        for (QNetworkReply* reply : m_owner->findChildren<QNetworkReply*>()) {
            reply->disconnect(m_owner);
            reply->abort();
        }
        m_owner->deleteLater();
    }

    NetworkStream(const NetworkStream&) = delete;
    NetworkStream& operator=(const NetworkStream&) = delete;

private:
    QObject* m_owner;
};

}

// The module's entry points (http_request.h).
extern "C" Q_DECL_EXPORT void pemmoSendHttp(pemmo::HttpRequest request, QObject* context, pemmo::HttpDone done)
{
    pemmo::sendOverNetwork(std::move(request), context, std::move(done));
}

extern "C" Q_DECL_EXPORT pemmo::HttpStream* pemmoOpenHttpStream(const pemmo::HttpRequest& request, pemmo::HttpStreamCalls calls)
{
    return new pemmo::NetworkStream(request, std::move(calls));
}
